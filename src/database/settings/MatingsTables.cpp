/*
 * Builds the column definitions of the matings table and of "matings_nonopt", creates both tables
 * and checks the column types of an existing "matings_nonopt". Both definitions walk MatingsColumn
 * in order. "matings_nonopt" skips the two released marks and the comment, and nonoptColumn maps
 * its positions back the same way, so the definition and the type check agree on which column sits
 * where. Each created column takes the first type its ColumnRules entry accepts, from the same
 * list the check tests against. makeMatTable asks before replacing a table, creates inside a
 * transaction and only then points the settings at the new table.
 */
#include "database/settings/MatingsTables.h"

#include "database/settings/ColumnRules.h"
#include "ui/Prompter.h"

#include <optional>

namespace {

bool inNonopt(MatingsColumn c) {
    return c != MatingsColumn::DamReleased && c != MatingsColumn::SireReleased &&
           c != MatingsColumn::Comments;
}

// The columns of "matings_nonopt" are the matings columns without the released marks and the
// comment, in the same order.
std::optional<MatingsColumn> nonoptColumn(int position) {
    // p advances only on columns that belong to matings_nonopt, so each skipped column shifts
    // every later position back by one; a position past the last one gives nothing.
    int p = 0;
    for (int i = 0; i < matingsColumnCount; ++i) {
        const auto c = MatingsColumn(i);
        if (inNonopt(c) && p++ == position)
            return c;
    }
    return std::nullopt;
}

// A created column gets the first type its column rule accepts: Long Integer, Text, Yes/No,
// Single or Date/Time (both "Date" and "Time" hold a date and time value).
QString createdType(MatingsColumn c) {
    return ColumnRules::acceptedTypes(c).first();
}

} // namespace

QList<ColumnDef> MatingsTables::matingsTableDefinition() {
    QList<ColumnDef> defs;
    for (int i = 0; i < matingsColumnCount; ++i) {
        const auto c = MatingsColumn(i);
        ColumnDef def{DatabaseSettings::createdMatingsColumnName(c), createdType(c)};
        // Yes/No columns are given a default of false.
        if (def.typeName == QLatin1String("Yes/No"))
            def.defaultValue = false; // "No"
        defs << def;
    }
    return defs;
}

QList<ColumnDef> MatingsTables::nonoptTableDefinition() {
    QList<ColumnDef> defs;
    for (int i = 0; i < matingsColumnCount; ++i) {
        const auto c = MatingsColumn(i);
        if (inNonopt(c))
            defs.append({DatabaseSettings::createdMatingsColumnName(c), createdType(c)});
    }
    return defs;
}

QStringList MatingsTables::nonoptAcceptedTypes(int position) {
    const auto c = nonoptColumn(position);
    // A position with no matings_nonopt column yields an empty list, which accepts no type.
    return c ? ColumnRules::acceptedTypes(*c) : QStringList();
}

QString MatingsTables::nonoptWrongTypeMessage(int position, const QString& columnName) {
    QString must;
    if (const auto c = nonoptColumn(position)) {
        const QString type = createdType(*c);
        // The program has always called the relatedness type "long single".
        const QString named =
            type == QLatin1String("Single") ? QStringLiteral("long single") : type.toLower();
        // Without a column at this position, the sentence naming the required type is left out and
        // the message goes straight on to the options.
        must = QStringLiteral("' must be ") + named +
               QStringLiteral(". To resolve this issue, your options are");
    }
    return QStringLiteral("For the 'matings_nonopt' table, the data type for '") + columnName +
           must + QStringLiteral("\n\n1) Rename the table to something besides 'mating_nonopt'") +
           QStringLiteral("\n2) Change the data type of this field in Access") +
           QStringLiteral("\n3) Delete the 'matings_nonopt' table from the Access database");
}

MatingsTables::MakeResult
MatingsTables::makeMatTable(MatingDatabase& db, DatabaseSettings& settings, Prompter& prompter) {
    MakeResult result;
    const QString name = settings.newMatingsTableName;
    // An empty name stops before the database is touched: the result stays NotDone and asks for
    // the focus on the name entry.
    if (name.isEmpty()) {
        prompter.inform(QStringLiteral("Missing Table Name"),
                        QStringLiteral("You must enter a name for the matings table"));
        result.focusNewTableEntry = true;
        return result;
    }
    bool replace = false;
    try {
        // The name must match an existing table exactly, letter case included, to count as a
        // replacement.
        replace = db.tableNames().contains(name);
        // The operator's animals and the pairs recorded as entered are never given up for an
        // empty matings table.
        if (replace && (name == settings.geneticsTable || name == settings.matingsNonoptTable)) {
            prompter.inform(QStringLiteral("Delete Existing Table"),
                            QStringLiteral("The table '") + name +
                                QStringLiteral("' holds data Pairloom needs and cannot be "
                                               "replaced by a matings table."));
            return result;
        }
        // Declining leaves the result NotDone and the settings untouched.
        if (replace &&
            !prompter.askYesNo(QStringLiteral("Delete Existing Table"),
                               QStringLiteral("The table '") + name +
                                   QStringLiteral("' already exists, do you want to replace "
                                                  "it with a new, empty table?"),
                               Prompter::Answer::No))
            return result;
        // Replacing and creating succeed or fail together, so a failed creation keeps the old
        // table.
        DatabaseTransaction transaction(db);
        // The drop has to come before the creation, since both use the same name.
        if (replace)
            db.dropTable(name);
        db.createTable(name, matingsTableDefinition());
        transaction.commit();
        // The columns are read back from the engine after the commit, so the mapping uses the
        // names and positions the engine reports.
        result.columns = db.columns(name);
    } catch (const DatabaseError& e) {
        prompter.inform(QStringLiteral("Error"), e.report());
        return result;
    }

    // A replaced table is already in the table lists, so only a new name is appended to them.
    result.code = replace ? Outcome::Confirmed : Outcome::Done;
    result.appendToTableLists = !replace;
    result.tableName = name;
    settings.matingsTableMode = MatingsTableMode::OpenExisting;
    settings.matingsTable = name;
    settings.newMatingsTableName.clear();
    // Column i of the created table maps matings column i; if the engine reports fewer columns,
    // the remaining ones are left unmapped.
    for (int i = 0; i < matingsColumnCount; ++i)
        settings.matingsColumns[size_t(i)] =
            i < result.columns.size()
                ? ColumnRef{result.columns[i].name, result.columns[i].position}
                : ColumnRef{};
    return result;
}

void MatingsTables::makeMatNonoptTable(MatingDatabase& db, const DatabaseSettings& settings) {
    // Engine failures propagate from here; checkMatingsNonopt catches them.
    db.createTable(settings.matingsNonoptTable, nonoptTableDefinition());
}

bool MatingsTables::checkTable(const MatingDatabase& db, const DatabaseSettings& settings) {
    return db.tableExists(settings.matingsNonoptTable);
}

bool MatingsTables::checkMatingsNonopt(MatingDatabase& db, const DatabaseSettings& settings,
                                       NoticeSink& notices, WhenMissing whenMissing) {
    try {
        if (!checkTable(db, settings)) {
            // With Leave, a missing table still counts as passing.
            if (whenMissing == WhenMissing::Create)
                makeMatNonoptTable(db, settings);
            return true;
        }
        const QList<ColumnInfo> cols = db.columns(settings.matingsNonoptTable);
        for (const ColumnInfo& c : cols) {
            // Columns past position 15 are not checked.
            if (c.position > 15)
                break;
            // The first column whose type is not accepted ends the check with its message; later
            // columns are not looked at.
            if (!nonoptAcceptedTypes(c.position).contains(c.typeName)) {
                notices.inform(QStringLiteral("Wrong Data Type"),
                               nonoptWrongTypeMessage(c.position, c.name));
                return false;
            }
        }
        return true;
    } catch (const DatabaseError& e) {
        notices.inform(QStringLiteral("Error"), e.report());
        return false;
    }
}
