/*
 * Tests that a column mapping made through ColumnRules is saved to dbase_settings.plf by saveDbase
 * and read back by importDbaseSettings or loadDbaseSettings, on every engine from testEngines.
 * Fixture builds the genetics and matings tables in a scratch database, maps them as the screen
 * would and leaves the database open, so each test closes that connection before a Loaded imports
 * the folder's file into fresh settings. The loading rows plant edited values through
 * DbaseFileValues and writeFile, bypassing the save checks, to show which faults fail the load,
 * which only drop a column and which prompt. Other tests cover checkDbase, the loci warning link,
 * failed and incomplete saves, a created matings table and damaged or missing files.
 */
#include "database/engine/MatingDatabase.h"
#include "database/settings/ColumnRules.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/LociWarningLink.h"
#include "database/settings/MatingsTables.h"
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"

#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Genetics layout the fixture maps: ID at position 0, the sex column at 1, two loci as pairs at 2
// to 5, then Comments, Pop, Year and Flag at 6 to 9. Year is the only Long Integer column; the
// loading row that maps the cohort to Pop, a Text column, expects the load to fail.
const QList<ColumnDef> geneticsColumns{
    {"ID", "Text"},           {"Sex", "Text"},  {"L1a", "Text"},      {"L1b", "Text"},
    {"L2a", "Text"},          {"L2b", "Text"},  {"Comments", "Text"}, {"Pop", "Text"},
    {"Year", "Long Integer"}, {"Flag", "Text"},
};

// Table and column names the fixture builds and maps; roundTrip replaces the genetics table and
// sex column names to check that commas, quotes and blanks survive the file.
struct Names {
    QString genetics = "Genetics";
    QString matings = "Matings";
    QString sex = "Sex";
};

// Copies the shared layout and renames its second column, so the sex column that mapAll picks by
// names.sex exists under that name.
void buildTables(MatingDatabase& db, const Names& names) {
    QList<ColumnDef> genetics = geneticsColumns;
    genetics[1].name = names.sex;
    db.createTable(names.genetics, genetics);
    db.createTable(names.matings, MatingsTables::matingsTableDefinition());
}

// Maps everything the way an operator does on the screen.
void mapAll(MatingDatabase& db, DatabaseSettings& settings, DatabaseScreenState& state,
            Prompter& prompter, const Names& names, bool pop, bool cohort, bool flag) {
    // ColumnRules edits the same settings, state and prompter that the fixture later saves.
    ColumnRules rules(settings, state, prompter);
    // Tables are listed before one is selected, as the screen does.
    rules.listTables(db);
    rules.selectGeneticsTable(db, names.genetics);
    // Looks a column up by name in the state's column list and selects it; a QVERIFY failure
    // inside the lambda returns only from the lambda, so it is recorded but mapAll goes on.
    auto pick = [&](GeneticsChoice c, const QString& name) {
        QVERIFY(
            rules.selectGeneticsColumn(c, ColumnRules::positionOf(state.geneticsColumns, name)));
    };
    pick(GeneticsChoice::UniqueId, "ID");
    pick(GeneticsChoice::Sex, names.sex);
    // Two loci, matching L1a to L2b; the count is accepted before the first locus column is
    // picked.
    rules.acceptLociText("2");
    pick(GeneticsChoice::FirstLocus, "L1a");
    pick(GeneticsChoice::GenComments, "Comments");
    // Each optional column is switched on before it is picked and stays unpicked when its switch
    // is off.
    rules.togglePop(pop);
    if (pop)
        pick(GeneticsChoice::Population, "Pop");
    rules.toggleCohort(cohort);
    if (cohort)
        pick(GeneticsChoice::Cohort, "Year");
    rules.toggleFlag(flag);
    if (flag)
        pick(GeneticsChoice::Flag, "Flag");
    rules.selectMatingsTable(db, names.matings);
    // Each matings field is mapped to the column at the same position in the table built from
    // matingsTableDefinition.
    for (int i = 0; i < matingsColumnCount; ++i)
        QVERIFY(rules.selectMatingsColumn(MatingsColumn(i), i));
}

// Reads the saved settings file back as its list of lines, so tests can check single values by
// index.
QStringList fileLines(const SettingsFolder& folder) {
    return LineFile::readValues(folder.filePath("dbase_settings.plf")).lines;
}

// LociWarningLink double that records what a save asks of it: lowerMinLoci stores the new minimum
// even when writeFails makes it report a failure, and setCohortsBackEnabled counts its calls and
// keeps the last value.
class FakeFlags : public LociWarningLink {
public:
    bool minOn = false;
    QString minimum;
    bool percOn = false;
    int cohortsBackCalls = 0;
    bool cohortsBack = false;
    bool minLociWarningOn() const override { return minOn; }
    QString minLoci() const override { return minimum; }
    bool writeFails = false;
    Result lowerMinLoci(const QString& loci, const SettingsFolder&) override {
        minimum = loci;
        if (writeFails)
            return Result::failed(QStringLiteral("disk full"));
        return Result::done();
    }
    void recheckMinLoci(NoticeSink&) override {}
    bool percentileWarningOn() const override { return percOn; }
    void setCohortsBackEnabled(bool on) override {
        ++cohortsBackCalls;
        cohortsBack = on;
    }
};

// A database with both tables, a settings folder and a full mapping saved in it.
struct Fixture {
    // Members are built in declaration order, so dir must stay declared before folder, which takes
    // dir.path() in the initializer list. The database is left open with both tables and the full
    // mapping; tests close it before loading the file.
    explicit Fixture(const QString& engine, const Names& n = Names(), bool pop = false,
                     bool cohort = false, bool flag = false)
        : scratch(engine)
        , folder(dir.path())
        , names(n) {
        db.open(scratch.location());
        buildTables(db, names);
        settings.databasePath = scratch.location();
        // Marks the screen as shown, unlike the hidden screen Loaded starts from.
        state.visible = true;
        mapAll(db, settings, state, prompter, names, pop, cohort, flag);
    }
    // A null flags pointer saves without any loci warning link.
    Outcome save(LociWarningLink* flags = nullptr) {
        return saveDbase(folder, settings, state, db, prompter, flags);
    }
    // Writes values straight to the file without saveDbase, so a test can plant settings a save
    // would refuse.
    void writeFile(const DbaseFileValues& values) {
        QVERIFY(
            LineFile::writeValues(folder.filePath("dbase_settings.plf"), values.toFileValues()));
    }

    ScratchDatabase scratch;
    QTemporaryDir dir;
    SettingsFolder folder;
    Names names;
    MatingDatabase db;
    DatabaseSettings settings;
    DatabaseScreenState state;
    ScriptedPrompter prompter;
};

// Loads the folder's settings file as start-up does: fresh settings, hidden screen.
struct Loaded {
    DatabaseSettings settings;
    DatabaseScreenState state;
    MatingDatabase db;
    ScriptedPrompter prompter;
    bool ok = false;
    QString error; // why the load failed
    // Only ok and error are kept from the result; settings, state, db and prompter show what the
    // import left behind.
    explicit Loaded(const SettingsFolder& folder) {
        const Result result = importDbaseSettings(folder, settings, state, db, prompter);
        ok = result.ok;
        error = result.error;
    }
};

using Edit = std::function<void(DbaseFileValues&, Fixture&)>;

} // namespace

// Registers Edit so a std::function can be a QTest data column in loading_data.
Q_DECLARE_METATYPE(Edit)

class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void loading_data();
    void loading();
    void wrongTypedNonoptFailsLoading_data();
    void wrongTypedNonoptFailsLoading();
    void incompleteSaveWritesNothing_data();
    void incompleteSaveWritesNothing();
    void checkDbaseReasons();
    void saveLowersMinimumAndEnablesCohortsBack_data();
    void saveLowersMinimumAndEnablesCohortsBack();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void createNewMapsAllColumns_data();
    void createNewMapsAllColumns();
    void damagedFileChangesNothing();
    void commandLoadsOnItsOwnConnection_data();
    void commandLoadsOnItsOwnConnection();
};

// The file has 31 lines with no optional column and one more for each optional column used:
// population alone gives 32, population with flag 33 and all three 34.
void TestSettingsFile::roundTrip_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("pop");
    QTest::addColumn<bool>("cohort");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("genetics");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("lines");
    for (const QString& engine : testEngines()) {
        const QByteArray e = engine.toUtf8();
        QTest::addRow("%s: no optional columns", e.data())
            << engine << false << false << false << "Genetics"
            << "Sex" << 31;
        QTest::addRow("%s: population only", e.data())
            << engine << true << false << false << "Genetics"
            << "Sex" << 32;
        QTest::addRow("%s: all three", e.data()) << engine << true << true << true << "Genetics"
                                                 << "Sex" << 34;
        // Commas, quotes and leading and trailing blanks in the table and column names must come
        // back unchanged.
        QTest::addRow("%s: commas, quotes, blanks in names", e.data())
            << engine << true << false << true << "Gen, \"x\""
            << " Sex " << 33;
    }
}

void TestSettingsFile::roundTrip() {
    QFETCH(QString, engine);
    QFETCH(bool, pop);
    QFETCH(bool, cohort);
    QFETCH(bool, flag);
    QFETCH(QString, genetics);
    QFETCH(QString, sex);
    QFETCH(int, lines);
    Names names;
    names.genetics = genetics;
    names.sex = sex;
    Fixture f(engine, names, pop, cohort, flag);
    // A clean save makes the saved copy equal the current fields and shows no prompt.
    QCOMPARE(f.save(), Outcome::Done);
    QCOMPARE(f.settings.saved(), f.settings.fields());
    const QStringList written = fileLines(f.folder);
    QCOMPARE(written.size(), lines);
    // Index 0 of the file holds the database path, index 2 the genetics table, index 4 the sex
    // column and index 8 the population switch as 1 or 0; the last entry is Comments.
    QCOMPARE(written[0], f.scratch.location());
    QCOMPARE(written[2], genetics);
    QCOMPARE(written[4], sex);
    QCOMPARE(written[8], pop ? "1" : "0");
    QCOMPARE(written.last(), QString("Comments"));
    QVERIFY(f.prompter.shown().isEmpty());
    // Closed so the import opens the database on its own connection.
    f.db.close();

    Loaded in(f.folder);
    QVERIFY(in.ok);
    QCOMPARE(in.settings.fields(), f.settings.fields());
    QCOMPARE(in.settings.saved(), f.settings.fields());
    // A successful import leaves its connection closed, and the loaded fields also become the
    // saved copy.
    QVERIFY(!in.db.isOpen());
    QVERIFY(in.prompter.shown().isEmpty());
    // The screen switches follow the optional columns that were loaded.
    QCOMPARE(in.state.popChoiceEnabled, pop);
    QCOMPARE(in.state.cohortChoiceEnabled, cohort);
    QVERIFY(in.state.geneticsSideEnabled);
    QVERIFY(in.state.matingsSideEnabled);
}

void TestSettingsFile::loading_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("lociCount");
    // Each row edits the file of a full mapping before it is loaded.
    for (const QString& engine : testEngines()) {
        const QByteArray e = engine.toUtf8();
        // The table has room for four loci from L1a on: Comments, Pop, Year and Flag follow.
        QTest::addRow("%s: loci 4.0 loads as 4", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) { v.lociCount = "4.0"; }) << true
            << QStringList{} << "4";
        // Five loci from L1a need positions 2 to 11, past the last column at 9: the load fails
        // without a prompt and keeps the count as read.
        QTest::addRow("%s: more loci than the table has columns", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) { v.lociCount = "5"; }) << false
            << QStringList{} << "5";
        // Letters in the loci count prompt Input Error and leave the count empty.
        QTest::addRow("%s: loci letters", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) { v.lociCount = "abc"; }) << false
            << QStringList{"Input Error"} << "";
        // Table names are matched with their case: GENETICS does not find Genetics, the load fails
        // and the loci count stays empty.
        QTest::addRow("%s: genetics table in other case", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) { v.geneticsTable = "GENETICS"; })
            << false << QStringList{} << "";
        // A unique ID column in another case fails the load and leaves uniqueIdColumn unset, while
        // the loci count of 2 is kept.
        QTest::addRow("%s: unique ID column in other case", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) { v.uniqueIdColumn = "id"; })
            << false << QStringList{} << "2";
        // Empty matings columns still load, with each field left unset.
        QTest::addRow("%s: matings columns all empty", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) {
                   for (QString& c : v.matingsColumns)
                       c.clear();
               })
            << true << QStringList{} << "2";
        // A matings column of a refused type or absent from the table is dropped while the rest of
        // the mapping loads.
        QTest::addRow("%s: matings column missing or of a refused type", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) {
                   v.matingsColumns[0] = "Family"; // Batch on a text column
                   v.matingsColumns[1] = "Nowhere";
               })
            << true << QStringList{} << "2";
        // Naming Dam a second time prompts Column Already Being Used; the check in loading shows
        // Dam kept on DamId and SireId left unset.
        QTest::addRow("%s: duplicate matings column", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) { v.matingsColumns[7] = "Dam"; })
            << true << QStringList{"Column Already Being Used"} << "2";
        // A matings table that no longer exists fails the load and switches the mode to CreateNew.
        QTest::addRow("%s: matings table missing", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) { v.matingsTable = "Gone"; })
            << false << QStringList{} << "2";
        QTest::addRow("%s: database file missing", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) {
                   // A database that cannot be found loads nothing: every field stays at its
                   // default.
                   v.databasePath = "/nonexistent/folder/mates.sqlite";
               })
            << false << QStringList{} << "";
        QTest::addRow("%s: cohort column of text type", e.data())
            << engine << Edit([](DbaseFileValues& v, Fixture&) {
                   // Pop is a Text column, so using it as the cohort fails the load.
                   v.useCohort = true;
                   v.cohortColumn = "Pop";
               })
            << false << QStringList{} << "2";
    }
}

void TestSettingsFile::loading() {
    QFETCH(QString, engine);
    QFETCH(Edit, edit);
    QFETCH(bool, ok);
    QFETCH(QStringList, titles);
    QFETCH(QString, lociCount);
    Fixture f(engine);
    // Starts from the values a full mapping would write, then applies the row's edit.
    DbaseFileValues values = DbaseFileValues::fromSettings(f.settings);
    edit(values, f);
    f.writeFile(values);
    // Closed so only the import's own connection reaches the database.
    f.db.close();

    Loaded in(f.folder);
    QCOMPARE(in.ok, ok);
    QCOMPARE(in.prompter.titles(), titles);
    QCOMPARE(in.settings.lociCount, lociCount);
    // Whatever was loaded is also the saved copy, so Cancel on the screen keeps it.
    QCOMPARE(in.settings.saved(), in.settings.fields());
    // With the database path changed nothing was loaded, so only the defaults are checked.
    if (values.databasePath != f.scratch.location()) {
        QCOMPARE(in.settings.fields(), DatabaseSettingsFields());
        return;
    }
    QCOMPARE(in.settings.databasePath, f.scratch.location());
    // A failed load keeps its connection open; a successful one closes it.
    QCOMPARE(in.db.isOpen(), !ok);
    // Data tags start with the engine, so rows are told apart by how the tag ends.
    const QString dataTest = QTest::currentDataTag();
    if (dataTest.endsWith("matings table missing"))
        QCOMPARE(in.settings.matingsTableMode, MatingsTableMode::CreateNew);
    if (dataTest.endsWith("all empty")) {
        for (const ColumnRef& c : in.settings.matingsColumns)
            QVERIFY(!c.isSet());
    }
    if (dataTest.endsWith("refused type")) {
        QVERIFY(!in.settings.batchColumn().isSet());
        QVERIFY(!in.settings.matingsColumn(MatingsColumn::FamilyId).isSet());
        QCOMPARE(in.settings.matingsColumn(MatingsColumn::DamId).name, QString("Dam"));
    }
    if (dataTest.endsWith("duplicate matings column")) {
        QCOMPARE(in.settings.matingsColumn(MatingsColumn::DamId).name, QString("Dam"));
        QVERIFY(!in.settings.matingsColumn(MatingsColumn::SireId).isSet());
    }
    if (dataTest.endsWith("in other case"))
        QVERIFY(!in.settings.uniqueIdColumn.isSet());
}

void TestSettingsFile::wrongTypedNonoptFailsLoading_data() {
    addEngineColumn();
}

void TestSettingsFile::wrongTypedNonoptFailsLoading() {
    QFETCH(QString, engine);
    Fixture f(engine);
    QCOMPARE(f.save(), Outcome::Done);
    f.db.dropTable("matings_nonopt");
    // The matings_nonopt table is rebuilt with its first column typed Integer; the expected prompt
    // names that column Batch and asks for long integer.
    QList<ColumnDef> nonopt = MatingsTables::nonoptTableDefinition();
    nonopt[0].typeName = "Integer";
    f.db.createTable("matings_nonopt", nonopt);
    f.db.close();
    Loaded in(f.folder);
    QVERIFY(!in.ok);
    QCOMPARE(in.error, QStringLiteral("The table 'matings_nonopt' cannot be used."));
    QCOMPARE(in.prompter.titles(), QStringList{"Wrong Data Type"});
    QVERIFY(in.prompter.last().text.startsWith(
        "For the 'matings_nonopt' table, the data type for 'Batch' must be long integer."));
}

void TestSettingsFile::incompleteSaveWritesNothing_data() {
    addEngineColumn();
}

void TestSettingsFile::incompleteSaveWritesNothing() {
    QFETCH(QString, engine);
    Fixture f(engine);
    ColumnRules rules(f.settings, f.state, f.prompter);
    // Selecting position -1 leaves the mating design unmapped, which the save's completeness check
    // catches.
    rules.selectMatingsColumn(MatingsColumn::MatingDesign, -1);
    // The save stops before writing, and the saved copy stays at the defaults because nothing was
    // saved earlier.
    QCOMPARE(f.save(), Outcome::NotDone);
    QCOMPARE(f.prompter.titles(), QStringList{"Missing Data"});
    QCOMPARE(f.prompter.last().text, QString("Please fill in all fields"));
    QVERIFY(!f.folder.fileExists("dbase_settings.plf"));
    QCOMPARE(f.settings.saved(), DatabaseSettingsFields());
}

void TestSettingsFile::checkDbaseReasons() {
    DatabaseSettings s;
    s.geneticsTable = "G";
    s.uniqueIdColumn = {"ID", 0};
    s.sexColumn = {"Sex", 1};
    s.firstLocusColumn = {"L1a", 2};
    s.genCommentsColumn = {"C", 3};
    QVERIFY(!checkDbase(s, DbaseCheck::Quart)); // no loci count
    // Zero still counts as a given loci count.
    s.lociCount = "0";
    QVERIFY(checkDbase(s, DbaseCheck::Quart));
    // Quart and Check accept the genetics fields alone; Save also needs the matings side.
    QVERIFY(checkDbase(s, DbaseCheck::Check));
    QVERIFY(!checkDbase(s, DbaseCheck::Save)); // matings required for Save
    s.matingsTableMode = MatingsTableMode::CreateNew;
    // CreateNew alone satisfies the matings side, without a table or columns.
    QVERIFY(checkDbase(s, DbaseCheck::Save));
    s.usePopulation = true;
    // Switching population on without its column fails Check.
    QVERIFY(!checkDbase(s, DbaseCheck::Check));
    s.populationColumn = {"Pop", 4};
    QVERIFY(checkDbase(s, DbaseCheck::Check));
    s.matingsTableMode = MatingsTableMode::OpenExisting;
    s.matingsTable = "M";
    // OpenExisting needs the table name and every matings column.
    for (int i = 0; i < matingsColumnCount; ++i)
        s.matingsColumns[size_t(i)] = {"c", i};
    QVERIFY(checkDbase(s, DbaseCheck::Save));
    s.useFlag = true;
    // The flag switch without a flag column fails Save.
    QVERIFY(!checkDbase(s, DbaseCheck::Save));
}

void TestSettingsFile::saveLowersMinimumAndEnablesCohortsBack_data() {
    addEngineColumn();
}

void TestSettingsFile::saveLowersMinimumAndEnablesCohortsBack() {
    QFETCH(QString, engine);
    Fixture f(engine, Names(), false, true, false);
    ColumnRules rules(f.settings, f.state, f.prompter);
    // Four loci against a minimum of 10 with the minimum warning on: the save lowers the minimum
    // to 4.
    rules.acceptLociText("4");
    FakeFlags flags;
    flags.minOn = true;
    flags.minimum = "10";
    // With the percentile warning on and a cohort column used, the save enables cohorts back
    // exactly once.
    flags.percOn = true;
    QCOMPARE(f.save(&flags), Outcome::Done);
    QCOMPARE(flags.minimum, QString("4"));
    QCOMPARE(flags.cohortsBackCalls, 1);
    QVERIFY(flags.cohortsBack);

    // A flag file that cannot be rewritten is reported; the database settings are saved.
    FakeFlags failing;
    failing.minOn = true;
    failing.minimum = "10";
    failing.writeFails = true;
    f.prompter.clear();
    // The database settings are still saved, so the outcome stays Done while the prompt names the
    // flag file and the write error.
    QCOMPARE(f.save(&failing), Outcome::Done);
    QCOMPARE(f.prompter.titles(), QStringList{"Settings Not Saved"});
    QVERIFY(f.prompter.last().text.contains("flag_settings.plf"));
    QVERIFY(f.prompter.last().text.contains("disk full"));
    f.prompter.clear();

    FakeFlags off;
    off.minimum = "10";
    // With minOn false the minimum is left at 10, and with the cohort now off the save is checked
    // again.
    rules.toggleCohort(false);
    QCOMPARE(f.save(&off), Outcome::Done);
    QCOMPARE(off.minimum, QString("10"));
    QCOMPARE(off.cohortsBackCalls, 0); // percentile warning off: left alone
    flags.percOn = true;
    // With the percentile warning on but no cohort column, the save turns cohorts back off.
    QCOMPARE(f.save(&flags), Outcome::Done);
    QVERIFY(!flags.cohortsBack);
}

void TestSettingsFile::failedSaveKeepsOldFile_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("failure");
    for (const QString& engine : testEngines()) {
        // Each of the three failures runs on every engine.
        for (const char* failure : {"no table name", "replacement refused", "nonopt wrong type"})
            QTest::addRow("%s, %s", qPrintable(engine), failure) << engine << QString(failure);
    }
}

// A Save that fails after the completeness check writes nothing: the old file stays byte for
// byte and the saved copies stay, so Cancel can still put them back.
void TestSettingsFile::failedSaveKeepsOldFile() {
    QFETCH(QString, engine);
    QFETCH(QString, failure);
    Fixture f(engine);
    QCOMPARE(f.save(), Outcome::Done);
    const QString path = f.folder.filePath("dbase_settings.plf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's bytes before the failing save, compared after it.
    const QByteArray before = file.readAll();
    file.close();
    const DatabaseSettingsFields saved = f.settings.saved();

    ColumnRules rules(f.settings, f.state, f.prompter);
    // Changes the loci count so that a saved copy updated by the failing save would show it.
    rules.acceptLociText("1");
    QString title;
    if (failure == "nonopt wrong type") {
        f.db.dropTable("matings_nonopt");
        QList<ColumnDef> defs = MatingsTables::nonoptTableDefinition();
        defs[0].typeName = "Integer";
        f.db.createTable("matings_nonopt", defs);
        title = "Wrong Data Type";
    } else {
        // CreateNew without a name prompts Missing Table Name; with Matings, a table that exists,
        // the save asks to delete it.
        f.settings.matingsTableMode = MatingsTableMode::CreateNew;
        f.settings.newMatingsTableName = failure == "no table name" ? QString() : "Matings";
        title = failure == "no table name" ? "Missing Table Name" : "Delete Existing Table";
    }
    f.prompter.clear();
    if (failure == "replacement refused")
        f.prompter.queueAnswer(Prompter::Answer::No);
    QCOMPARE(f.save(), Outcome::NotDone);
    QCOMPARE(f.prompter.titles(), QStringList{title});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(f.settings.saved(), saved);
    // restoreSaved brings back the loci count of the last good save.
    f.settings.restoreSaved();
    QCOMPARE(f.settings.lociCount, QString("2"));
}

void TestSettingsFile::createNewMapsAllColumns_data() {
    addEngineColumn();
}

void TestSettingsFile::createNewMapsAllColumns() {
    QFETCH(QString, engine);
    Fixture f(engine);
    ColumnRules rules(f.settings, f.state, f.prompter);
    // Selects no matings table before the mode is switched to CreateNew.
    rules.selectMatingsTable(f.db, QString());
    f.settings.matingsTableMode = MatingsTableMode::CreateNew;
    f.settings.newMatingsTableName = "Recorded";
    // A successful CreateNew switches the mode to OpenExisting on the new table, clears the new
    // name and maps each field to the column at its own position, named by
    // createdMatingsColumnName.
    QCOMPARE(f.save(), Outcome::Done);
    QCOMPARE(f.settings.matingsTableMode, MatingsTableMode::OpenExisting);
    QCOMPARE(f.settings.matingsTable, QString("Recorded"));
    QVERIFY(f.settings.newMatingsTableName.isEmpty());
    for (int i = 0; i < matingsColumnCount; ++i) {
        const ColumnRef& c = f.settings.matingsColumns[size_t(i)];
        QCOMPARE(c.position, i);
        QCOMPARE(c.name, DatabaseSettings::createdMatingsColumnName(MatingsColumn(i)));
    }
    // The new table is added once to the listed table names.
    QCOMPARE(f.state.tableNames.count("Recorded"), 1);
    QVERIFY(f.prompter.shown().isEmpty());
    // Index 11 of the file holds the matings table name.
    QCOMPARE(fileLines(f.folder)[11], QString("Recorded"));

    // Again with the same name: the replacement is asked for, and the table listed once.
    f.settings.matingsTableMode = MatingsTableMode::CreateNew;
    f.settings.newMatingsTableName = "Recorded";
    // Yes confirms deleting the existing table, so the outcome is Confirmed rather than Done.
    f.prompter.queueAnswer(Prompter::Answer::Yes);
    QCOMPARE(f.save(), Outcome::Confirmed);
    QCOMPARE(f.prompter.titles(), QStringList{"Delete Existing Table"});
    QCOMPARE(f.state.tableNames.count("Recorded"), 1);
    QCOMPARE(f.settings.matingsColumn(MatingsColumn::Comments).name, QString("Comments"));
}

void TestSettingsFile::damagedFileChangesNothing() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    // Four damages: too few lines, a NUL byte, a quote that is never closed, and a line longer
    // than LineFile::maxLineLength, the last two padded with 40 newlines.
    const QList<QByteArray> damaged{
        QByteArray("only\r\nthree\r\nlines\r\n"),
        QByteArray("a\0b\r\n", 5),
        QByteArray("\"unterminated\r\n") + QByteArray(40, '\n'),
        QByteArray(LineFile::maxLineLength + 10, 'p') + QByteArray(40, '\n'),
    };
    for (const QByteArray& bytes : damaged) {
        QFile file(folder.filePath("dbase_settings.plf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        Loaded in(folder);
        // Each is reported as damaged and leaves the settings at their defaults, no connection
        // open and no prompt shown.
        QVERIFY(!in.ok);
        QVERIFY2(in.error.contains(QStringLiteral("dbase_settings.plf is damaged")),
                 qPrintable(in.error));
        QCOMPARE(in.settings.fields(), DatabaseSettingsFields());
        QVERIFY(!in.db.isOpen());
        QVERIFY(in.prompter.shown().isEmpty());
    }
    // No file at all.
    QFile::remove(folder.filePath("dbase_settings.plf"));
    // A missing file gives its own reason, ending with is missing.
    Loaded none(folder);
    QVERIFY(!none.ok);
    QVERIFY2(none.error.endsWith(QStringLiteral("dbase_settings.plf is missing.")),
             qPrintable(none.error));
}

void TestSettingsFile::commandLoadsOnItsOwnConnection_data() {
    QTest::addColumn<QString>("engine");
    for (const QString& engine : testEngines())
        QTest::newRow(engine.toUtf8().constData()) << engine;
}

// A command gets the mapping that was saved, on the one connection it hands in, which stays
// open for its own queries; a file it cannot read gives the reason and opens nothing.
void TestSettingsFile::commandLoadsOnItsOwnConnection() {
    QFETCH(QString, engine);
    Fixture f(engine, Names(), true, true, true);
    QCOMPARE(f.save(), Outcome::Done);
    f.db.close();
    // A fresh connection and prompter, handed in as a command would.
    MatingDatabase db;
    ScriptedPrompter prompter;
    // Unlike importDbaseSettings, loadDbaseSettings returns the settings and leaves the handed-in
    // connection open for later queries.
    const DbaseSettingsLoad load = loadDbaseSettings(f.folder, db, prompter);
    QVERIFY2(load.result.ok, qPrintable(load.result.error));
    QCOMPARE(load.settings.fields(), f.settings.fields());
    QVERIFY(db.isOpen());
    QVERIFY(prompter.shown().isEmpty());

    QFile::remove(f.folder.filePath("dbase_settings.plf"));
    MatingDatabase unused;
    // A missing file fails before the handed-in connection is opened.
    const DbaseSettingsLoad missing = loadDbaseSettings(f.folder, unused, prompter);
    QVERIFY(!missing.result.ok);
    QVERIFY2(missing.result.error.endsWith(QStringLiteral("dbase_settings.plf is missing.")),
             qPrintable(missing.result.error));
    QVERIFY(!unused.isOpen());
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
