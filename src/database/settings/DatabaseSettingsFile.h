#pragma once

#include "database/settings/DatabaseSettings.h"
#include "database/settings/MatingsTables.h"
#include "files/Result.h"
#include "ui/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

class LociWarningLink;
class MatingDatabase;
class NoticeSink;
class Prompter;
class SettingsFolder;
struct DatabaseScreenState;

// Why the completeness check runs: Save of the database settings screen, loading at
// start-up, the Warning Flag Settings screen before it enables the relatedness calculation.
enum class DbaseCheck { Save, Check, Quart };

// The completeness check: done when the mapping is complete, failed when it is not. The matings
// table and its 19 columns are required only for Save in the mode "Open Existing"; a switched-on
// population, cohort or flag needs its column.
Result checkDbase(const DatabaseSettingsFields& settings, DbaseCheck tmpType);

// The lines of "dbase_settings.plf" (31 to 34), before any name is matched against a database:
// path, file name, genetics table, unique ID, sex, number of loci, first locus, comments, then
// each of population, cohort and flag as a switch line ("1" followed by the column, or "0"
// alone), the matings table and its 19 columns. Unset choices are empty lines.
struct DbaseFileValues {
    QString databasePath;
    QString databaseFileName;
    QString geneticsTable;
    QString uniqueIdColumn;
    QString sexColumn;
    QString lociCount;
    QString firstLocusColumn;
    QString genCommentsColumn;
    bool usePopulation = false;
    QString populationColumn;
    bool useCohort = false;
    QString cohortColumn;
    bool useFlag = false;
    QString flagColumn;
    QString matingsTable;
    std::array<QString, matingsColumnCount> matingsColumns;

    static DbaseFileValues fromSettings(const DatabaseSettingsFields& settings);
    QStringList toFileValues() const;
    // False, and `out` untouched, when the file ends before its last matings column line. Lines
    // after it are ignored. A switch line is on only when it reads "1" (blanks around it allowed).
    static bool fromFileValues(const QStringList& values, DbaseFileValues* out);
    static bool fromFileBytes(const QByteArray& bytes, DbaseFileValues* out);

    friend bool operator==(const DbaseFileValues&, const DbaseFileValues&) = default;
};

// Reads "dbase_settings.plf" without matching it against a database: its values, or in `result`
// why the file could not be read (missing, unreadable or damaged).
struct DbaseFileRead {
    DbaseFileValues values;
    Result result;
};
DbaseFileRead readDbaseFile(const SettingsFolder& folder);

// The database settings for a task without a screen: the file read and matched against `db`
// by the same rules as at start-up. `db` is the task's own connection: it is left open when
// the load succeeds. `settings` holds what was loaded even when `result` failed (a task that
// needs only the genetics side may go on); `notices` holds what the rules found on the way.
// A task that only reads leaves a missing "matings_nonopt" missing.
struct DbaseSettingsLoad {
    DatabaseSettings settings;
    Result result;
    bool geneticsLoaded = false; // the genetics side passed every check, whatever came after
};
DbaseSettingsLoad
loadDbaseSettings(const SettingsFolder& folder, MatingDatabase& db, NoticeSink& notices,
                  MatingsTables::WhenMissing nonopt = MatingsTables::WhenMissing::Create);

// Loads the database settings at start-up (called only when "dbase_settings.plf" exists).
// The number of loci must fit the genetics table's columns from the first locus on, and the
// allele columns must be those kept when the mapping was saved (LocusColumns).
// `db` is the database settings screen's own engine instance, `state` that screen's
// state (hidden while loading). Every table and column name is matched exactly against the
// database and every pick passes the column rules; "matings_nonopt" is verified or created.
//
// Done when the settings were loaded: the screen's database is closed again and the caller
// connects its other screens with setDBase(). Failed when the file is missing or damaged
// (nothing changes), when the database file is missing (only the file was read), when the
// mapping is incomplete, the matings table is missing (the mode becomes "Create New"),
// "matings_nonopt" has a wrong type, or the engine fails (the result says which): what was loaded
// until then stays, as saved, and the database stays open, so that the screen starts from it. A
// database that cannot be opened (a server away) keeps the file's names in the settings and sets
// DatabaseScreenState::mappingAwaitsDatabase, so that the mapping is loaded once it opens. Never
// throws.
Result importDbaseSettings(const SettingsFolder& folder, DatabaseSettings& settings,
                           DatabaseScreenState& state, MatingDatabase& db, NoticeSink& notices);
// `folder`, when given, holds the names of the allele columns that were mapped.
Result importDbaseValues(const DbaseFileValues& values, DatabaseSettings& settings,
                         DatabaseScreenState& state, MatingDatabase& db, NoticeSink& notices,
                         const SettingsFolder* folder = nullptr);

// Save of the database settings screen: 7 with "Please fill in all fields" when the
// mapping is incomplete. Otherwise, in the mode "Create New", creates the matings table (which
// selects it and its 19 columns), verifies or creates "matings_nonopt", and only when all of
// that succeeded writes the whole file and keeps every field as saved. Returns Done, Confirmed
// when a table was replaced by the new matings table, or NotDone when nothing was written: the
// mapping is incomplete, the new table was not created, "matings_nonopt" has a wrong type, the
// PostgreSQL role lacks a right the workstation needs (DatabaseRights; each with its message) or
// the file could not be written (reported). The old file and the saved
// copies then stay as they were. `flags` (may be null) is lowered to the number of loci when its
// minimum is larger and then checked against it again, and its "Cohorts to go Back" enabled as
// the cohort switch says.
Outcome saveDbase(const SettingsFolder& folder, DatabaseSettings& settings,
                  DatabaseScreenState& state, MatingDatabase& db, Prompter& prompter,
                  LociWarningLink* flags);
