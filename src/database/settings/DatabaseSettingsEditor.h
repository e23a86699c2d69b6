#pragma once

#include "database/imports/AccessImport.h"
#include "database/settings/ColumnRules.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/SettingsFolder.h"
#include "ui/Outcome.h"

#include <QString>

#include <utility>

class LociWarningLink;
class MatingDatabase;
class Prompter;

// What the buttons and choices of the database settings screen do, without the widgets: the
// screen forwards each action here and then shows `settings` and `state` again. The pick rules
// themselves are ColumnRules; loading and saving are DatabaseSettingsFile.
class DatabaseSettingsEditor {
public:
    DatabaseSettingsEditor(DatabaseSettings& settings, DatabaseScreenState& state,
                           MatingDatabase& db, Prompter& prompter, SettingsFolder folder,
                           LociWarningLink* flags = nullptr);

    DatabaseSettings& settings() { return m_settings; }
    DatabaseScreenState& state() { return m_state; }
    ColumnRules& rules() { return m_rules; }
    LociWarningLink* flags() const { return m_flags; }
    void setFlags(LociWarningLink* flags) { m_flags = flags; }

    // Before the screen shows: opens databasePath in the screen's database when it is set, and
    // loads a mapping that waited for it. A database that cannot be opened is reported.
    void openDatabase();
    // When the screen hides: closes the screen's database.
    void closeDatabase();

    // A new location from the file chooser or the shared-database entry. Any change of the
    // location (also a file of the same name in another folder) reopens the database and lists
    // its tables, which clears every table and column choice; a location that cannot be opened
    // is reported and lists nothing.
    void setDatabasePath(const QString& location);
    // The refresh picture: lists the tables of the open database again (loading a mapping that
    // waited for it).
    void refreshTables();

    void pickGeneticsTable(const QString& name);
    void pickMatingsTable(const QString& name);
    void setMatingsTableMode(MatingsTableMode mode);

    // The "Clear Fields" buttons: `all` also empties the lists; otherwise only the selections
    // (and for the genetics side the number of loci) are cleared.
    void clearGenetics(bool all);
    void clearMatings(bool all);
    // Start-up shows the screen after a failed load with the side of a table not chosen disabled.
    void disableGeneticsSide() { m_state.geneticsSideEnabled = false; }
    void disableMatingsSide() { m_state.matingsSideEnabled = false; }

    // True once after the mapping that waited for its database at start-up was loaded whole:
    // the other screens may then connect as after Save.
    bool takeLateLoad() { return std::exchange(m_loadedLate, false); }

    // Save: Done or Confirmed when the settings were written, NotDone when the screen stays open
    // (also while a mapping waits for a database that still cannot be opened).
    Outcome save();
    // Cancel: everything back to the saved copy, through the pick rules, with the screen hidden;
    // the screen's database is closed afterwards.
    void discardChanges();

    // An Access file chosen as the database: asks whether to copy it into a new SQLite file
    // beside it and, when the copy succeeds, uses that file. False when nothing changed.
    static bool isAccessFile(const QString& path);
    static QString accessImportTarget(const QString& accessPath);
    bool importAccess(const QString& accessPath, const AccessImport::Progress& progress = {});

    // "Shared database...": a postgresql:// location without a password. A location that holds
    // a password is refused; one that cannot be reached is reported with the server's words.
    // True when the location was taken.
    bool useSharedDatabase(const QString& location);

    // "New...": creates an empty SQLite file at `path` (".sqlite" added when the name has no
    // suffix) and makes it the database. An existing file is refused, never overwritten.
    bool createDatabase(const QString& path);

    // "Import genotypes...": creates `tableName` in the open database from a GenePop file, a
    // GenAlEx sheet or a CSV file, its format guessed from the content, lists it in both table
    // lists and picks it as the genetics table. Failures are reported.
    bool importGenotypes(const QString& path, const QString& tableName);

private:
    void clearTableLists();
    // After a start-up that could not open the database: once it is open, the mapping the
    // settings file names is loaded (DatabaseScreenState::mappingAwaitsDatabase).
    void loadAwaitedMapping();

    DatabaseSettings& m_settings;
    DatabaseScreenState& m_state;
    MatingDatabase& m_db;
    Prompter& m_prompter;
    SettingsFolder m_folder;
    LociWarningLink* m_flags;
    ColumnRules m_rules;
    bool m_loadedLate = false;
};
