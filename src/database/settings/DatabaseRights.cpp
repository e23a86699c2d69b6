/*
 * Checks, on a PostgreSQL connection only, which table and column privileges the current role
 * lacks on the tables the settings name, and turns them into one message for the operator. missing
 * collects one line per lacking right through two local lambdas, which ask the server one
 * privilege at a time through has_table_privilege and has_column_privilege. missingText calls
 * missing and, when something is listed, names the role taken from current_user. Table names that
 * are empty, or tables the database does not have, are skipped rather than reported.
 */
#include "database/settings/DatabaseRights.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

using namespace Qt::StringLiterals;

namespace {

// Runs a one-value query and reads its first column as a boolean; an empty result counts as not
// granted.
bool granted(MatingDatabase& db, const QString& sql, const QVariantList& values) {
    const QList<DbRow> rows = db.query(sql, values);
    return !rows.isEmpty() && rows.first().value(0).toBool();
}

// has_table_privilege parses its table argument as SQL, so the name goes in quoted; the column
// argument of has_column_privilege is taken as it is.
bool tableRight(MatingDatabase& db, const QString& table, const QString& right) {
    return granted(db, u"SELECT has_table_privilege(?, ?)"_s, {db.quoteName(table), right});
}

bool columnRight(MatingDatabase& db, const QString& table, const QString& column,
                 const QString& right) {
    return granted(db, u"SELECT has_column_privilege(?, ?, ?)"_s,
                   {db.quoteName(table), column, right});
}

} // namespace

QStringList DatabaseRights::missing(MatingDatabase& db, const DatabaseSettingsFields& s, Use use) {
    QStringList result;
    // Any other engine gets an empty list at once, so a SQLite file never reports a missing right.
    if (db.engine() != MatingDatabase::Engine::Postgres)
        return result;
    const auto needTable = [&](const QString& table, const QStringList& rights) {
        if (table.isEmpty() || !db.hasTable(table))
            return;
        for (const QString& right : rights) {
            if (!tableRight(db, table, right))
                result << u"%1 on table \"%2\""_s.arg(right, table);
        }
    };
    const auto needColumns = [&](const QString& table, const QString& right,
                                 const QStringList& columns) {
        if (table.isEmpty() || !db.hasTable(table))
            return;
        QStringList lacking;
        for (const QString& column : columns) {
            // Empty names (unset columns) are skipped, and a column named twice is asked and
            // listed once: if sex and comments both map to "Notes", only one "Notes" appears.
            if (!column.isEmpty() && !lacking.contains(u"\"%1\""_s.arg(column)) &&
                !columnRight(db, table, column, right))
                lacking << u"\"%1\""_s.arg(column);
        }
        // All lacking columns of one table and right share a line, e.g. `UPDATE of columns "Sex",
        // "Pop" in table "genetics"`.
        if (!lacking.isEmpty())
            result << u"%1 of %2 %3 in table \"%4\""_s.arg(
                right, lacking.size() == 1 ? u"column"_s : u"columns"_s, lacking.join(u", "_s),
                table);
    };

    needTable(s.matingsTable, {u"SELECT"_s, u"INSERT"_s});
    needTable(s.matingsNonoptTable, {u"SELECT"_s, u"INSERT"_s});
    // Recording needs only the two matings tables, so the genetics checks are left out.
    if (use == Use::Recording)
        return result;

    needTable(s.geneticsTable, {u"SELECT"_s});
    // What the Update buttons and removal reasons change, and Add Individual also fills the ID.
    QStringList changed{s.sexColumn.name};
    if (s.usePopulation)
        changed << s.populationColumn.name;
    if (s.useCohort)
        changed << s.cohortColumn.name;
    changed << s.genCommentsColumn.name;
    // INSERT covers the unique ID plus the changed columns; UPDATE below covers only the changed
    // ones.
    needColumns(s.geneticsTable, u"INSERT"_s, QStringList{s.uniqueIdColumn.name} + changed);
    needColumns(s.geneticsTable, u"UPDATE"_s, changed);
    return result;
}

std::optional<QString>
DatabaseRights::missingText(MatingDatabase& db, const DatabaseSettingsFields& settings, Use use) {
    const QStringList lacking = missing(db, settings, use);
    if (lacking.isEmpty())
        return std::nullopt;
    const QList<DbRow> role = db.query(u"SELECT current_user"_s);
    // When current_user returns no row, the role name in the message stays empty.
    const QString name = role.isEmpty() ? QString() : role.first().value(0).toString();
    return u"The database role \"%1\" lacks rights this workstation needs:\n\n%2\n\nAsk the "
           "database administrator to grant them."_s.arg(name, lacking.join(u"\n"_s));
}
