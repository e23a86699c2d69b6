/*
 * Carries out the database settings screen's actions on the shared DatabaseSettings and
 * DatabaseScreenState, using the screen's MatingDatabase and reporting through the Prompter. Table
 * and column picks go through the ColumnRules member, which works on the same settings, state and
 * prompter, so its changes are what the screen shows next. Most actions open the database, list
 * tables or select, and catch DatabaseError to report it, keeping whatever was done before the
 * error. A mapping that waits for its database is loaded by loadAwaitedMapping from openDatabase,
 * refreshTables, save and discardChanges, and save writes nothing while it still waits.
 */
#include "database/settings/DatabaseSettingsEditor.h"

#include "database/engine/MatingDatabase.h"
#include "database/imports/GenotypeImport.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "files/NumberText.h"
#include "ui/Prompter.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

DatabaseSettingsEditor::DatabaseSettingsEditor(DatabaseSettings& settings,
                                               DatabaseScreenState& state, MatingDatabase& db,
                                               Prompter& prompter, SettingsFolder folder,
                                               LociWarningLink* flags)
    : m_settings(settings)
    , m_state(state)
    , m_db(db)
    , m_prompter(prompter)
    , m_folder(std::move(folder))
    , m_flags(flags)
    , m_rules(settings, state, prompter) {}

namespace {

// Shows the engine's description of the error, where the "Error" messages elsewhere show
// e.report().
void reportNotOpened(Prompter& prompter, const QString& location, const DatabaseError& e) {
    prompter.inform(u"Database Not Opened"_s, u"The database '%1' could not be opened:\n\n%2"_s.arg(
                                                  location, e.description()));
}

} // namespace

// An empty path does nothing; a DatabaseError from the open or from the awaited load is reported,
// and the lists stay as they were.
void DatabaseSettingsEditor::openDatabase() {
    if (m_settings.databasePath.isEmpty())
        return;
    try {
        m_db.open(m_settings.databasePath);
        loadAwaitedMapping();
    } catch (const DatabaseError& e) {
        reportNotOpened(m_prompter, m_settings.databasePath, e);
    }
}

void DatabaseSettingsEditor::loadAwaitedMapping() {
    // Does nothing unless a mapping waits and the database is open; the load reads the saved copy,
    // not fields the operator may have edited.
    if (!m_state.mappingAwaitsDatabase || !m_db.isOpen())
        return;
    // The saved copy holds the file's names; loading them picks each through the rules.
    const Result loaded = importDbaseValues(DbaseFileValues::fromSettings(m_settings.saved()),
                                            m_settings, m_state, m_db, m_prompter, &m_folder);
    // Reopens after a complete load so the screen can keep querying; this open may throw, which
    // every caller catches.
    if (!m_db.isOpen()) // a complete load closes the screen's database
        m_db.open(m_settings.databasePath);
    if (!loaded)
        m_prompter.inform(u"Database Settings"_s, loaded.error);
    // Overwritten on each load, so a later failed load resets it; takeLateLoad reads and clears
    // it.
    m_loadedLate = loaded.ok;
}

void DatabaseSettingsEditor::closeDatabase() {
    m_db.close();
}

// Empties both table choices, both column lists and every column pick and the loci count, and
// switches population, cohort and flag off through the rules so their choices are disabled too.
void DatabaseSettingsEditor::clearTableLists() {
    m_state.tableNames.clear();
    m_state.tableChoicesEnabled = false;
    m_settings.geneticsTable.clear();
    m_settings.matingsTable.clear();
    // Both sides refresh to empty lists and disabled groups.
    m_state.geneticsColumns.clear();
    m_state.matingsColumns.clear();
    // Counts from 0 to Flag, the last GeneticsChoice, so each of the seven genetics choices is
    // cleared.
    for (int c = 0; c <= int(GeneticsChoice::Flag); ++c)
        m_rules.geneticsColumn(GeneticsChoice(c)).clear();
    for (ColumnRef& ref : m_settings.matingsColumns)
        ref.clear();
    m_settings.lociCount.clear();
    m_rules.togglePop(false);
    m_rules.toggleCohort(false);
    m_rules.toggleFlag(false);
    m_state.geneticsSideEnabled = false;
    m_state.matingsSideEnabled = false;
}

void DatabaseSettingsEditor::setDatabasePath(const QString& location) {
    const QString path = location.trimmed();
    // Compares the trimmed text, so " a.sqlite" after "a.sqlite" returns early without reopening
    // or clearing anything.
    if (path == m_settings.databasePath)
        return;
    m_settings.databasePath = path;
    m_state.mappingAwaitsDatabase = false; // the operator's choice replaces the file's
    // Closed before the open, so a location that fails leaves the database closed and the lists
    // cleared.
    m_db.close();
    if (path.isEmpty()) {
        clearTableLists();
        return;
    }
    try {
        m_db.open(path);
    } catch (const DatabaseError& e) {
        clearTableLists();
        reportNotOpened(m_prompter, path, e);
        return;
    }
    try {
        // A failure while listing is reported but the database stays open.
        m_rules.listTables(m_db);
    } catch (const DatabaseError& e) {
        // The reload ends here, leaving what was done so far.
        m_prompter.inform(u"Error"_s, e.report());
    }
}

void DatabaseSettingsEditor::refreshTables() {
    if (m_settings.databasePath.isEmpty())
        return;
    try {
        // Opens first when the database was closed, e.g. after closeDatabase; a waiting mapping
        // then replaces the plain table listing.
        if (!m_db.isOpen())
            m_db.open(m_settings.databasePath);
        if (m_state.mappingAwaitsDatabase)
            loadAwaitedMapping();
        else
            m_rules.listTables(m_db);
    } catch (const DatabaseError& e) {
        reportNotOpened(m_prompter, m_settings.databasePath, e);
    }
}

void DatabaseSettingsEditor::pickGeneticsTable(const QString& name) {
    try {
        m_rules.selectGeneticsTable(m_db, name);
        m_rules.fillGeneticsColumnsByName();
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Error"_s, e.report());
    }
}

void DatabaseSettingsEditor::pickMatingsTable(const QString& name) {
    try {
        m_rules.selectMatingsTable(m_db, name);
        m_rules.fillMatingsColumnsByName();
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Error"_s, e.report());
    }
}

void DatabaseSettingsEditor::setMatingsTableMode(MatingsTableMode mode) {
    m_settings.matingsTableMode = mode;
    if (mode == MatingsTableMode::CreateNew) {
        m_state.newTableEntryShown = true;
        m_state.matingsSideEnabled = false;
        // A focus request is made only while the screen is shown, since loading and Cancel run
        // with it hidden.
        if (m_state.visible)
            m_state.focusRequest = DatabaseField{DatabaseField::Kind::NewMatingsTable};
    } else {
        m_state.newTableEntryShown = false;
        // The matings side is enabled even with no table chosen; discardChanges corrects this
        // afterwards when no table is set.
        m_state.matingsSideEnabled = true;
    }
}

void DatabaseSettingsEditor::clearGenetics(bool all) {
    for (int c = 0; c <= int(GeneticsChoice::Flag); ++c)
        m_rules.geneticsColumn(GeneticsChoice(c)).clear();
    m_settings.lociCount.clear();
    // Without `all`, the column lists stay so the operator can pick again from them.
    if (all)
        m_state.geneticsColumns.clear();
}

void DatabaseSettingsEditor::clearMatings(bool all) {
    for (ColumnRef& ref : m_settings.matingsColumns)
        ref.clear();
    if (all)
        m_state.matingsColumns.clear();
}

Outcome DatabaseSettingsEditor::save() {
    if (m_state.mappingAwaitsDatabase) {
        // Never write the file from names that no database has confirmed.
        try {
            if (!m_db.isOpen())
                m_db.open(m_settings.databasePath);
            loadAwaitedMapping();
        } catch (const DatabaseError& e) {
            reportNotOpened(m_prompter, m_settings.databasePath, e);
            return Outcome::NotDone;
        }
        // The load ran but the mapping still waits, so the screen stays open.
        if (m_state.mappingAwaitsDatabase)
            return Outcome::NotDone;
    }
    // The busy state covers only the writing, not the reopening and loading above.
    const BusyGuard busy(m_prompter);
    return saveDbase(m_folder, m_settings, m_state, m_db, m_prompter, m_flags);
}

void DatabaseSettingsEditor::discardChanges() {
    // Hidden first, so the rules show no type messages and request no focus while the copy is put
    // back.
    m_state.visible = false;
    if (m_state.mappingAwaitsDatabase) {
        // Nothing was picked from a database: the file's names stay, loaded if it opens now.
        m_settings.restoreSaved();
        try {
            m_db.open(m_settings.databasePath);
            loadAwaitedMapping();
        } catch (const DatabaseError& e) {
            // Still away: the names keep waiting, and the operator learns why.
            reportNotOpened(m_prompter, m_settings.databasePath, e);
        }
        // Closed whether the load succeeded or not, as the screen is hidden.
        m_db.close();
        return;
    }
    // Works from a copy of the saved fields while m_settings is rebuilt pick by pick below.
    const DatabaseSettingsFields saved = m_settings.saved();
    try {
        // The saved location, its tables listed again.
        m_settings.databasePath = saved.databasePath;
        m_db.close();
        if (saved.databasePath.isEmpty()) {
            clearTableLists();
        } else {
            m_db.open(saved.databasePath);
            m_rules.listTables(m_db);
        }

        // The genetics side, each switch followed by its column.
        if (!saved.geneticsTable.isEmpty() && m_state.tableNames.contains(saved.geneticsTable)) {
            m_rules.selectGeneticsTable(m_db, saved.geneticsTable);
            auto pick = [this](GeneticsChoice choice, const ColumnRef& ref) {
                // Each column is found by its saved name in the freshly listed columns, not by its
                // saved position, so a column that moved in the table is still found.
                m_rules.selectGeneticsColumn(
                    choice, ColumnRules::positionOf(m_state.geneticsColumns, ref.name));
            };
            pick(GeneticsChoice::UniqueId, saved.uniqueIdColumn);
            pick(GeneticsChoice::Sex, saved.sexColumn);
            const auto number = NumberText::parse(saved.lociCount);
            const auto whole = number ? NumberText::roundToInt(*number) : std::nullopt;
            // A negative or unparsable saved count becomes empty, e.g. "-3" or "abc" gives "".
            m_settings.lociCount = whole && *whole >= 0 ? QString::number(*whole) : QString();
            pick(GeneticsChoice::FirstLocus, saved.firstLocusColumn);
            pick(GeneticsChoice::GenComments, saved.genCommentsColumn);
            m_rules.togglePop(saved.usePopulation);
            pick(GeneticsChoice::Population, saved.populationColumn);
            m_rules.toggleCohort(saved.useCohort);
            pick(GeneticsChoice::Cohort, saved.cohortColumn);
            m_rules.toggleFlag(saved.useFlag);
            pick(GeneticsChoice::Flag, saved.flagColumn);
        }

        // The mode "Open Existing", the matings table and its 19 columns.
        setMatingsTableMode(MatingsTableMode::OpenExisting);
        if (!saved.matingsTable.isEmpty() && m_state.tableNames.contains(saved.matingsTable)) {
            m_rules.selectMatingsTable(m_db, saved.matingsTable);
            for (int i = 0; i < matingsColumnCount; ++i)
                m_rules.selectMatingsColumn(
                    MatingsColumn(i),
                    ColumnRules::positionOf(m_state.matingsColumns,
                                            saved.matingsColumns[size_t(i)].name));
        } else {
            // With no saved matings table to pick, the side is enabled only if a matings table is
            // still set.
            m_state.matingsSideEnabled = !m_settings.matingsTable.isEmpty();
        }
    } catch (const DatabaseError& e) {
        // What could be put back stays; the database is closed below all the same.
        m_prompter.inform(u"Error"_s, e.report());
    }
    // Closed even after an error, as the screen is hidden.
    m_db.close();
}

bool DatabaseSettingsEditor::isAccessFile(const QString& path) {
    // The suffix is lowered first, so "birds.MDB" counts too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"mdb" || suffix == u"accdb";
}

QString DatabaseSettingsEditor::accessImportTarget(const QString& accessPath) {
    const QFileInfo access(accessPath);
    // completeBaseName keeps inner dots: "/d/a.b.mdb" gives "/d/a.b.sqlite", then "/d/a.b
    // (2).sqlite", "(3)" and so on until the name is free.
    const QString base = access.absolutePath() + u'/' + access.completeBaseName();
    QString target = base + u".sqlite"_s;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u" (%1).sqlite"_s.arg(n);
    return target;
}

bool DatabaseSettingsEditor::importAccess(const QString& accessPath,
                                          const AccessImport::Progress& progress) {
    const QString target = accessImportTarget(accessPath);
    const QString name = QFileInfo(accessPath).fileName();
    if (!m_prompter.askYesNo(
            u"Import Access Database"_s,
            u"Pairloom does not write into Access files. Copy '%1' into the new SQLite database "
            "'%2' beside it and use that file?"_s.arg(name, QFileInfo(target).fileName()),
            Prompter::Answer::Yes))
        return false;
    AccessImport::Result result;
    {
        // The busy state is scoped to the copy, so the prompts that follow appear without it.
        const BusyGuard busy(m_prompter);
        result = AccessImport::import(accessPath, target, progress);
    }
    if (!result.ok) {
        m_prompter.inform(u"Import Failed"_s,
                          u"'%1' could not be imported:\n\n%2"_s.arg(name, result.message));
        return false;
    }
    // setDatabasePath opens the new file and lists its tables like any chosen location.
    setDatabasePath(target);
    return true;
}

bool DatabaseSettingsEditor::useSharedDatabase(const QString& input) {
    const QString location = input.trimmed();
    const QUrl url(location, QUrl::StrictMode);
    // Needs a PostgreSQL location that parses strictly, names a host and has a path of at least
    // "/x", i.e. a database name of one or more characters.
    if (!MatingDatabase::isPostgresLocation(location) || !url.isValid() || url.host().isEmpty() ||
        url.path().size() < 2) {
        m_prompter.inform(u"Shared Database"_s, u"'%1' is not a PostgreSQL location. Enter it as "
                                                "postgresql://user@host:port/dbname"_s.arg(
                                                    MatingDatabase::shownLocation(location)));
        return false;
    }
    // A password is refused both in the user part of the location and as a "password" query item.
    if (!url.password().isEmpty() || QUrlQuery(url).hasQueryItem(u"password"_s)) {
        m_prompter.inform(u"Shared Database"_s,
                          u"The location must not hold a password: Pairloom would keep it in "
                          "its settings file. Enter the location without it and put the "
                          "password into ~/.pgpass or a PostgreSQL service file."_s);
        return false;
    }
    try {
        // The connection is tried on a separate MatingDatabase, so the screen's own database is
        // untouched until the location is known to work.
        MatingDatabase probe;
        probe.open(location);
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Shared Database"_s,
                          u"Could not connect to '%1':\n\n%2"_s.arg(
                              MatingDatabase::shownLocation(location), e.description()));
        return false;
    }
    setDatabasePath(location);
    return true;
}

bool DatabaseSettingsEditor::createDatabase(const QString& chosen) {
    QString path = chosen.trimmed();
    if (path.isEmpty())
        return false;
    // "birds" becomes "birds.sqlite"; "birds.db" keeps its suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".sqlite"_s;
    try {
        MatingDatabase::createSqliteFile(path);
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Create Mating Database"_s,
                          u"The database was not created:\n\n%1"_s.arg(e.description()));
        return false;
    }
    setDatabasePath(path);
    return true;
}

bool DatabaseSettingsEditor::importGenotypes(const QString& path, const QString& tableName) {
    const QString name = tableName.trimmed();
    if (!m_db.isOpen()) {
        m_prompter.inform(u"Import Genotypes"_s, u"Choose the database to import into first."_s);
        return false;
    }
    TableImport::Result result;
    {
        const BusyGuard busy(m_prompter);
        result = GenotypeImport::import(m_db, path, name);
    }
    if (!result.ok) {
        m_prompter.inform(u"Import Genotypes"_s,
                          u"The table was not created:\n\n%1"_s.arg(result.message));
        return false;
    }
    // Listed once even when a table of that name was already listed.
    if (!m_state.tableNames.contains(name))
        m_state.tableNames.append(name);
    m_state.tableChoicesEnabled = true;
    // pickGeneticsTable reports its own errors, so true is returned once the table was created.
    pickGeneticsTable(name);
    return true;
}
