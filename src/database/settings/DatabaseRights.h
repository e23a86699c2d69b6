#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class MatingDatabase;
struct DatabaseSettingsFields;

// The rights a workstation's PostgreSQL role needs on the tables the settings name: SELECT and
// INSERT on both matings tables; SELECT on the genetics table, INSERT on the columns Add
// Individual fills and UPDATE on those the Update buttons and removal reasons change. A SQLite
// file has no rights of its own (the folder's decide), so nothing is missing there.
namespace DatabaseRights {

enum class Use {
    Recording,   // the two matings tables only
    Workstation, // everything a mating workstation does
};

// Each missing right, e.g. `INSERT on table "matings"` or `UPDATE of column "Sex" in table
// "genetics"`; tables that do not exist are left to the checks that look for them. Throws
// DatabaseError.
QStringList missing(MatingDatabase& db, const DatabaseSettingsFields& settings, Use use);

// The message naming what the role lacks ("The database role "x" lacks ..."); nothing when it
// lacks nothing. Throws DatabaseError.
std::optional<QString> missingText(MatingDatabase& db, const DatabaseSettingsFields& settings,
                                   Use use);

} // namespace DatabaseRights
