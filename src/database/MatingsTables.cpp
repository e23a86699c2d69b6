/*
 * Builds and checks the two matings tables: the matings table named by the operator, created empty
 * with every matings column, and the nonopt table, which leaves out the two released flags and the
 * comments. Both tables take their column types from typeOf. makeMatTable validates the name, asks
 * before replacing a table, and drops and creates inside one transaction. It then points the
 * settings at the new table and its columns. checkMatingsNonopt creates the nonopt table when it
 * is absent; otherwise it compares each column's type, by position, with the types that position's
 * group accepts.
 */
#include "database/MatingsTables.h"

#include "ui/Prompter.h"

namespace {

// Maps each matings column to the type name it is created with. A column not listed here, Comments
// among them, falls through to Text.
QString typeOf(MatingsColumn c) {
    switch (c) {
    case MatingsColumn::Batch:
    case MatingsColumn::DamCohort:
    case MatingsColumn::DamLoci:
    case MatingsColumn::SireCohort:
    case MatingsColumn::SireLoci:
        return QStringLiteral("Long Integer");
    case MatingsColumn::DamReleased:
    case MatingsColumn::SireReleased:
        return QStringLiteral("Yes/No");
    case MatingsColumn::Relatedness:
        return QStringLiteral("Single");
    case MatingsColumn::Date:
    case MatingsColumn::Time:
        // Both hold a date and time value; the screens show the date or the time part.
        return QStringLiteral("Date/Time");
    default:
        return QStringLiteral("Text");
    }
}

// Kinds of type a nonopt column may hold; None means no type is accepted.
enum class NonoptGroup { Number, Text, Relatedness, DateTime, None };

// Positions 0 to 15 each belong to a group. Any other position, negative or above 15, is None.
NonoptGroup nonoptGroup(int position) {
    switch (position) {
    case 0:
    case 4:
    case 5:
    case 8:
    case 9:
        return NonoptGroup::Number;
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 10:
    case 12:
    case 13:
        return NonoptGroup::Text;
    // Position 11 alone accepts only fractional types, so a Long Integer column there is rejected.
    case 11:
        return NonoptGroup::Relatedness;
    case 14:
    case 15:
        return NonoptGroup::DateTime;
    default:
        return NonoptGroup::None;
    }
}

// The nonopt table keeps every matings column except DamReleased, SireReleased and Comments.
bool inNonopt(MatingsColumn c) {
    return c != MatingsColumn::DamReleased && c != MatingsColumn::SireReleased &&
           c != MatingsColumn::Comments;
}

} // namespace

// One definition per matings column, in enum order from 0 to matingsColumnCount - 1, named by the
// settings.
QList<ColumnDef> MatingsTables::matingsTableDefinition() {
    QList<ColumnDef> defs;
    for (int i = 0; i < matingsColumnCount; ++i) {
        const auto c = MatingsColumn(i);
        ColumnDef def{DatabaseSettings::createdMatingsColumnName(c), typeOf(c)};
        // By typeOf only DamReleased and SireReleased are Yes/No, so they are the only columns
        // with a default; the nonopt definition sets no defaults.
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
            defs.append({DatabaseSettings::createdMatingsColumnName(c), typeOf(c)});
    }
    return defs;
}

// The Number group also takes fractional and decimal types. A None position returns an empty list,
// so no type passes there.
QStringList MatingsTables::nonoptAcceptedTypes(int position) {
    switch (nonoptGroup(position)) {
    case NonoptGroup::Number:
        return {QStringLiteral("Long Integer"), QStringLiteral("Single"), QStringLiteral("Double"),
                QStringLiteral("Decimal")};
    case NonoptGroup::Text:
        return {QStringLiteral("Text"), QStringLiteral("Text (fixed width)")};
    case NonoptGroup::Relatedness:
        return {QStringLiteral("Single"), QStringLiteral("Double"), QStringLiteral("Decimal")};
    case NonoptGroup::DateTime:
        return {QStringLiteral("Date/Time")};
    case NonoptGroup::None:
        break;
    }
    return {};
}

// The text names the column and the kind it must be, then lists three ways out. For a None
// position the middle part is empty.
QString MatingsTables::nonoptWrongTypeMessage(int position, const QString& columnName) {
    QString must;
    switch (nonoptGroup(position)) {
    case NonoptGroup::Number:
        must = QStringLiteral("' must be long integer. To resolve this issue, your options are");
        break;
    case NonoptGroup::Text:
        must = QStringLiteral("' must be text. To resolve this issue, your options are");
        break;
    case NonoptGroup::Relatedness:
        must = QStringLiteral("' must be long single. To resolve this issue, your options are");
        break;
    case NonoptGroup::DateTime:
        must = QStringLiteral("' must be date/time. To resolve this issue, your options are");
        break;
    case NonoptGroup::None:
        break;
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
    // An empty name stops here before the database is touched, and the caller is told to focus the
    // name entry.
    if (name.isEmpty()) {
        prompter.inform(QStringLiteral("Missing Table Name"),
                        QStringLiteral("You must enter a name for the matings table"));
        result.focusNewTableEntry = true;
        return result;
    }
    // Declared outside the try because the result code and the table-list flag below depend on it.
    bool replace = false;
    try {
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
        // Answering No, or closing the prompt with the No default, leaves the existing table
        // untouched and returns the empty result.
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
        if (replace)
            db.dropTable(name);
        db.createTable(name, matingsTableDefinition());
        transaction.commit();
        // Read back after the commit, so the result and the settings reflect the columns as the
        // database reports them.
        result.columns = db.columns(name);
    } catch (const DatabaseError& e) {
        prompter.inform(QStringLiteral("Error"), e.report());
        return result;
    }

    // The code is 6 after a replacement and 0 for a new table. Every early return keeps the value
    // the default result was constructed with.
    result.code = replace ? 6 : 0;
    // A replaced name is already a table, so only a new name is appended to the lists.
    result.appendToTableLists = !replace;
    result.tableName = name;
    settings.matingsTableMode = MatingsTableMode::OpenExisting;
    settings.matingsTable = name;
    settings.newMatingsTableName.clear();
    // Each settings column ref takes the column at the same index in the read-back list. If the
    // table reports fewer than matingsColumnCount columns, the remaining refs are reset to empty.
    for (int i = 0; i < matingsColumnCount; ++i)
        settings.matingsColumns[size_t(i)] =
            i < result.columns.size()
                ? ColumnRef{result.columns[i].name, result.columns[i].position}
                : ColumnRef{};
    return result;
}

// A DatabaseError from createTable propagates to the caller. The return value is always 0.
int MatingsTables::makeMatNonoptTable(MatingDatabase& db, const DatabaseSettings& settings) {
    db.createTable(settings.matingsNonoptTable, nonoptTableDefinition());
    return 0;
}

// Checks only that the table exists, not its columns or their types.
bool MatingsTables::checkTable(const MatingDatabase& db, const DatabaseSettings& settings) {
    return db.tableExists(settings.matingsNonoptTable);
}

bool MatingsTables::checkMatingsNonopt(MatingDatabase& db, const DatabaseSettings& settings,
                                       Prompter& prompter) {
    try {
        if (!checkTable(db, settings)) {
            // A table that was just created has the expected types, so the column check is
            // skipped.
            makeMatNonoptTable(db, settings);
            return true;
        }
        const QList<ColumnInfo> cols = db.columns(settings.matingsNonoptTable);
        for (const ColumnInfo& c : cols) {
            // nonoptGroup has no group above 15, so a later column would find no accepted type;
            // the check stops at the first such position.
            if (c.position > 15)
                break;
            // The first column whose type is not accepted shows its message and fails the whole
            // check.
            if (!nonoptAcceptedTypes(c.position).contains(checkField(c))) {
                prompter.inform(QStringLiteral("Wrong Data Type"),
                                nonoptWrongTypeMessage(c.position, c.name));
                return false;
            }
        }
        return true;
    } catch (const DatabaseError& e) {
        prompter.inform(QStringLiteral("Error"), e.report());
        return false;
    }
}
