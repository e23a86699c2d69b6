#include "database/engine/MatingDatabase.h"
#include "database/screens/DatabaseSettingsDialog.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/MatingsTables.h"
#include "files/LineFile.h"

#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One database settings screen on a settings folder of its own.
struct Screen {
    QTemporaryDir dir;
    SettingsFolder folder{dir.path()};
    DatabaseSettings settings;
    DatabaseScreenState state;
    MatingDatabase db;
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    std::unique_ptr<DatabaseSettingsDialog> screen;

    Screen() { make(); }
    void make() {
        screen = std::make_unique<DatabaseSettingsDialog>(settings, state, db, prompter, chooser,
                                                          folder);
    }
    // A demo database in a folder of its own.
    QString demo(const QString& subfolder = "data") {
        QDir(dir.path()).mkpath(subfolder);
        const QString path = dir.filePath(subfolder + "/demo.sqlite");
        DemoDatabase::write(path);
        return path;
    }
    // Start-up with a settings file for `path`, as the program loads it.
    bool load(const QString& path) {
        const DatabaseSettings mapped = DemoDatabase::settingsFor(path);
        LineFile::writeValues(folder.filePath("dbase_settings.plf"),
                              DemoDatabase::databaseSettingsLines(mapped));
        return importDbaseSettings(folder, settings, state, db, prompter).ok;
    }
    void open() {
        screen->prepare();
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    template <class T>
    T* w(const QString& name) {
        T* widget = screen->findChild<T*>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    QComboBox* combo(const QString& name) { return w<QComboBox>(name); }
    // The operator picks an item of a list by its text ("" for none).
    void pick(const QString& name, const QString& text) {
        QComboBox* c = combo(name);
        const int index = text.isEmpty() ? -1 : c->findText(text);
        QVERIFY2(text.isEmpty() || index >= 0, qPrintable(name + ": " + text));
        c->setCurrentIndex(index);
    }
    void click(const QString& name) {
        QWidget* widget = w<QWidget>(name);
        QVERIFY2(widget->isEnabled(), qPrintable(name));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void chooseFile(const QString& path) {
        chooser.answers.enqueue(path);
        click("chooseDatabaseButton");
    }
    void type(const QString& name, const QString& text) {
        auto* edit = w<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Maps the demo's genetics table on the screen.
    void mapGenetics() {
        pick("geneticsTableCombo", "genetics");
        pick("uniqueIdColumnCombo", "ID");
        pick("sexColumnCombo", "Sex");
        type("lociEdit", "12");
        pick("firstLocusColumnCombo", "L01_1");
        pick("geneticsCommentsColumnCombo", "Comments");
        if (!w<QCheckBox>("populationColumnCheck")
                 ->isChecked()) // a table with Pairloom's names switches it on
            click("populationColumnCheck");
        pick("populationColumnCombo", "Population");
    }
    QStringList settingsLines() {
        return LineFile::readValues(folder.filePath("dbase_settings.plf")).lines;
    }
};

} // namespace

class TestDatabaseSettingsDialog : public QObject {
    Q_OBJECT

private slots:
    void firstRun();
    void chooseMapCreateAndSave();
    void failedSaveKeepsFileAndCancelRestores();
    void pickRules();
    void refusalFocusesItsField_data();
    void refusalFocusesItsField();
    void accessFileIsImportedAndMapped();
    void sharedDatabase_data();
    void sharedDatabase();
    void importGenotypes();
    void newDatabaseImportAndCreateNew();
};

// Without settings everything but the file button, the refresh picture, the mode options,
// Cancel and Save is disabled, and Save asks for the missing fields.
void TestDatabaseSettingsDialog::firstRun() {
    Screen s;
    s.open();
    QCOMPARE(s.screen->windowTitle(), QString("Database Specifications"));
    for (const char* on : {"chooseDatabaseButton", "newDatabaseButton", "sharedDatabaseButton",
                           "refreshTablesButton", "matingsTableOption_0", "matingsTableOption_1",
                           "cancelButton", "saveButton"})
        QVERIFY2(s.w<QWidget>(on)->isEnabled(), on);
    for (const char* off : {"geneticsTableCombo", "matingsTableCombo", "geneticsFrame",
                            "matingsFrame", "uniqueIdColumnCombo", "batchColumnCombo",
                            "populationColumnCombo", "importGenotypesButton"})
        QVERIFY2(!s.w<QWidget>(off)->isEnabled(), off);
    QVERIFY(s.w<QRadioButton>("matingsTableOption_0")->isChecked());
    QVERIFY(!s.w<QWidget>("newMatingsTableEdit")->isVisible());
    QVERIFY(!s.w<QWidget>("nonoptTableEdit")->isVisible());
    for (int i = 0; i < matingsColumnCount; ++i) {
        const QString name =
            DatabaseSettingsDialog::widgetName(DatabaseField::of(MatingsColumn(i)));
        QCOMPARE(s.screen->findChildren<QComboBox*>(name).size(), 1);
    }

    QSignalSpy saved(s.screen.get(), &DatabaseSettingsDialog::saved);
    s.click("saveButton");
    QCOMPARE(s.prompter.titles(), QStringList{"Missing Data"});
    QVERIFY(s.screen->isVisible());
    QCOMPARE(saved.count(), 0);
    QVERIFY(!s.folder.fileExists("dbase_settings.plf"));
}

// The operator's first configuration: the demo file, its genetics columns, a new matings table.
void TestDatabaseSettingsDialog::chooseMapCreateAndSave() {
    Screen s;
    const QString path = s.demo();
    s.open();
    s.chooseFile(path);
    QCOMPARE(s.chooser.calls.size(), 1);
    const ScriptedChooser::Call& call = s.chooser.calls[0];
    QCOMPARE(call.title, QString("Select Mating Database"));
    QVERIFY(call.folder.isEmpty());
    QCOMPARE(call.filters.size(), 3);
    QCOMPARE(call.selectedFilter, call.filters[0]);
    QVERIFY(call.filters[0].startsWith("SQLite Databases ("));
    QCOMPARE(call.filters[1], QString("Access Databases (*.mdb *.accdb)"));
    QCOMPARE(call.filters[2], QString("All Files (*)"));

    QCOMPARE(s.w<QLineEdit>("databaseFileEdit")->text(), QString("demo.sqlite"));
    QCOMPARE(s.w<QLineEdit>("databaseFileEdit")->toolTip(), path);
    QCOMPARE(s.combo("geneticsTableCombo")->count(), 3); // the marker table is not listed
    QVERIFY(s.w<QWidget>("geneticsTableCombo")->isEnabled());

    s.mapGenetics();
    QVERIFY(s.w<QWidget>("geneticsFrame")->isEnabled());
    QVERIFY(s.w<QWidget>("populationColumnCombo")->isEnabled());
    QVERIFY(!s.w<QWidget>("cohortColumnCombo")->isEnabled());
    s.click("matingsTableOption_1");
    QVERIFY(s.w<QWidget>("newMatingsTableEdit")->isVisible());
    QVERIFY(!s.w<QWidget>("matingsTableCombo")->isVisible());
    QVERIFY(!s.w<QWidget>("matingsFrame")->isEnabled());
    s.type("newMatingsTableEdit", "Recorded");

    QSignalSpy saved(s.screen.get(), &DatabaseSettingsDialog::saved);
    s.click("saveButton");
    QCOMPARE(s.prompter.shown().size(), 0);
    QCOMPARE(saved.count(), 1);
    QVERIFY(!s.screen->isVisible());
    QVERIFY(!s.db.isOpen());
    const QStringList lines = s.settingsLines();
    QCOMPARE(lines.size(), 32);
    QCOMPARE(lines.mid(0, 9), (QStringList{path, "demo.sqlite", "genetics", "ID", "Sex", "12",
                                           "L01_1", "Comments", "1"}));
    QCOMPARE(lines.mid(9, 4), (QStringList{"Population", "0", "0", "Recorded"}));
    QCOMPARE(lines.last(), QString("Comments"));
    QCOMPARE(s.combo("matingsTableCombo")->currentText(), QString("Recorded"));
    QCOMPARE(s.combo("designColumnCombo")->currentText(), QString("Mating_Design"));
    QVERIFY(s.w<QRadioButton>("matingsTableOption_0")->isChecked());

    // Opening again starts the chooser in the database's folder.
    s.open();
    s.click("chooseDatabaseButton");
    QCOMPARE(s.chooser.calls.last().folder, QFileInfo(path).absolutePath());
}

// A Save whose "matings_nonopt" check fails leaves the old settings file byte for byte, and
// Cancel then puts back every choice, the database file included.
void TestDatabaseSettingsDialog::failedSaveKeepsFileAndCancelRestores() {
    Screen s;
    const QString path = s.demo();
    QVERIFY(s.load(path));
    const QByteArray before = fileBytes(s.folder.filePath("dbase_settings.plf"));
    const DatabaseSettingsFields saved = s.settings.saved();
    {
        MatingDatabase other;
        other.open(path);
        other.dropTable("matings_nonopt");
        QList<ColumnDef> defs = MatingsTables::nonoptTableDefinition();
        defs[11].typeName = "Long Integer"; // Relatedness
        other.createTable("matings_nonopt", defs);
    }
    s.open();
    QCOMPARE(s.combo("designColumnCombo")->currentText(), QString("Mating_Design"));
    s.pick("sexColumnCombo", "Population");
    s.type("lociEdit", "10");
    s.click("flagColumnCheck");
    s.pick("designColumnCombo", "");
    s.pick("designColumnCombo", "Comments"); // a duplicate: refused
    s.pick("commentsColumnCombo", "");
    s.pick("designColumnCombo", "Comments");
    s.pick("commentsColumnCombo", "Mating_Design"); // the two swapped
    s.prompter.clear();

    s.click("saveButton");
    QCOMPARE(s.prompter.titles(), QStringList{"Wrong Data Type"});
    QVERIFY(s.prompter.last().text.startsWith(
        "For the 'matings_nonopt' table, the data type for 'Relatedness' must be long single."));
    QVERIFY(s.screen->isVisible());
    QCOMPARE(fileBytes(s.folder.filePath("dbase_settings.plf")), before);
    QCOMPARE(s.settings.saved(), saved);

    // Another file of the same name elsewhere reloads the lists, which clears every choice.
    s.chooseFile(s.demo("elsewhere"));
    QCOMPARE(s.settings.databasePath, s.dir.filePath("elsewhere/demo.sqlite"));
    QCOMPARE(s.combo("designColumnCombo")->currentIndex(), -1);
    QCOMPARE(s.combo("geneticsTableCombo")->currentIndex(), -1);
    QVERIFY(!s.w<QWidget>("geneticsFrame")->isEnabled());

    s.click("cancelButton");
    QVERIFY(!s.screen->isVisible());
    QVERIFY(!s.db.isOpen());
    DatabaseSettingsFields restored = s.settings.fields();
    QCOMPARE(restored, saved);
    QCOMPARE(s.w<QLineEdit>("databaseFileEdit")->toolTip(), path);
    QCOMPARE(s.combo("sexColumnCombo")->currentText(), QString("Sex"));
    QCOMPARE(s.w<QLineEdit>("lociEdit")->text(), QString("12"));
    QCOMPARE(s.combo("designColumnCombo")->currentText(), QString("Mating_Design"));
    QCOMPARE(s.combo("commentsColumnCombo")->currentText(), QString("Comments"));
    QVERIFY(s.w<QCheckBox>("flagColumnCheck")->isChecked());

    // The close box cancels as well.
    s.open();
    s.pick("uniqueIdColumnCombo", "Flag");
    QVERIFY(s.screen->close());
    QCOMPARE(s.settings.fields(), saved);
}

// The pick rules as the operator meets them on the screen.
void TestDatabaseSettingsDialog::pickRules() {
    Screen s;
    QVERIFY(s.load(s.demo()));
    s.open();

    s.pick("sireIdColumnCombo", "Dam");
    QCOMPARE(s.prompter.titles(), QStringList{"Column Already Being Used"});
    QCOMPARE(s.prompter.last().text,
             QString("Cannot select a column that is already selected for another field"));
    QCOMPARE(s.combo("sireIdColumnCombo")->currentIndex(), -1);
    QCOMPARE(s.combo("damIdColumnCombo")->currentText(), QString("Dam"));

    // Wrong type and a duplicate: only the type message.
    s.prompter.clear();
    s.pick("isOptimizedColumnCombo", "Dam_Released");
    QCOMPARE(s.prompter.titles(), QStringList{"Wrong Data Type"});
    QCOMPARE(s.combo("isOptimizedColumnCombo")->currentIndex(), -1);

    s.prompter.clear();
    s.pick("matingsTableCombo", "genetics");
    QCOMPARE(s.prompter.titles(), QStringList{"Table Already Selected"});
    QCOMPARE(s.prompter.last().text,
             QString("The table selected for the matings output needs to be different than the "
                     "table selected for genetics input"));
    QCOMPARE(s.combo("matingsTableCombo")->currentIndex(), -1);
    QVERIFY(!s.w<QWidget>("matingsFrame")->isEnabled());

    // The loci entry is checked at every keystroke.
    s.prompter.clear();
    s.type("lociEdit", "-");
    QCOMPARE(s.prompter.titles(), QStringList{"Input Error"});
    QCOMPARE(s.w<QLineEdit>("lociEdit")->text(), QString());
    s.type("lociEdit", "1.");
    QCOMPARE(s.w<QLineEdit>("lociEdit")->text(), QString("1"));

    // Clear Fields keeps the lists and switches; the refresh picture drops every choice.
    s.click("clearGeneticsButton");
    QCOMPARE(s.combo("uniqueIdColumnCombo")->currentIndex(), -1);
    QVERIFY(s.combo("uniqueIdColumnCombo")->count() > 0);
    QVERIFY(s.w<QCheckBox>("populationColumnCheck")->isChecked());
    s.click("refreshTablesButton");
    QCOMPARE(s.combo("geneticsTableCombo")->currentIndex(), -1);
    QCOMPARE(s.combo("geneticsTableCombo")->count(), 3);
    QVERIFY(!s.w<QWidget>("geneticsFrame")->isEnabled());
}

// An Access file chosen in the dialog is copied into a new SQLite file beside it, which becomes
// the database; the Access file is left as it was.
// The rules name a field; the screen hands the focus to that field's widget, wherever it was.
void TestDatabaseSettingsDialog::refusalFocusesItsField_data() {
    QTest::addColumn<QString>("control"); // a list picked from, or a button clicked
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("focused");
    QTest::newRow("duplicate matings column") << "sireIdColumnCombo"
                                              << "Dam"
                                              << "sireIdColumnCombo";
    QTest::newRow("wrong matings type") << "isOptimizedColumnCombo"
                                        << "Dam_Released"
                                        << "isOptimizedColumnCombo";
    QTest::newRow("wrong cohort type") << "cohortColumnCombo"
                                       << "Sex"
                                       << "cohortColumnCombo";
    QTest::newRow("same table twice") << "matingsTableCombo"
                                      << "genetics"
                                      << "matingsTableCombo";
    QTest::newRow("create new") << "matingsTableOption_1"
                                << ""
                                << "newMatingsTableEdit";
}

void TestDatabaseSettingsDialog::refusalFocusesItsField() {
    QFETCH(QString, control);
    QFETCH(QString, item);
    QFETCH(QString, focused);
    Screen s;
    QVERIFY(s.load(s.demo()));
    s.open();
    if (control == "cohortColumnCombo" && !s.w<QCheckBox>("cohortColumnCheck")->isChecked())
        s.click("cohortColumnCheck");
    s.w<QWidget>("databaseFileEdit")->setFocus();
    if (item.isEmpty())
        s.click(control);
    else
        s.pick(control, item);
    QCOMPARE(s.screen->focusWidget(), s.w<QWidget>(focused));
}

void TestDatabaseSettingsDialog::accessFileIsImportedAndMapped() {
    Screen s;
    const QString fixture =
        qEnvironmentVariable("PAIRLOOM_SHARED_DIR") + "/fixtures/access/testV1997.mdb";
    if (!QFile::exists(fixture))
        QSKIP("the Access fixtures are not on this machine");
    const QString access = s.dir.filePath("hatchery.mdb");
    QVERIFY(QFile::copy(fixture, access));
    const QByteArray accessBytes = fileBytes(access);
    s.open();
    s.prompter.queueAnswer(Prompter::Answer::Yes);
    s.chooseFile(access);
    QCOMPARE(s.prompter.titles(), QStringList{"Import Access Database"});
    QVERIFY(s.prompter.last().text.contains("hatchery.sqlite"));
    QCOMPARE(s.settings.databasePath, s.dir.filePath("hatchery.sqlite"));
    QCOMPARE(s.w<QLineEdit>("databaseFileEdit")->text(), QString("hatchery.sqlite"));
    QCOMPARE(s.combo("geneticsTableCombo")->count(), 4);
    s.pick("geneticsTableCombo", "Table1");
    s.pick("uniqueIdColumnCombo", "A");
    QCOMPARE(s.settings.uniqueIdColumn, (ColumnRef{"A", 0}));
    QCOMPARE(fileBytes(access), accessBytes);

    // Declining the copy changes nothing.
    s.prompter.queueAnswer(Prompter::Answer::No);
    s.chooseFile(access);
    QCOMPARE(s.settings.databasePath, s.dir.filePath("hatchery.sqlite"));
    QVERIFY(!QFile::exists(s.dir.filePath("hatchery (2).sqlite")));
}

void TestDatabaseSettingsDialog::sharedDatabase_data() {
    QTest::addColumn<QString>("location"); // "server": a new database on the test server
    QTest::addColumn<QString>("refusal");  // empty when accepted
    if (!qEnvironmentVariableIsEmpty("PAIRLOOM_TEST_PG_URI"))
        QTest::newRow("test server") << "server"
                                     << "";
    QTest::newRow("password") << "postgresql://op:secret@127.0.0.1:5432/fish"
                              << "must not hold a password";
    QTest::newRow("no server") << "postgresql://op@127.0.0.1:1/fish"
                               << "Could not connect";
    QTest::newRow("not a location") << "fish.sqlite"
                                    << "is not a PostgreSQL location";
    // A password is never shown back, not even from a location that is not a valid URI.
    QTest::newRow("password in a malformed location")
        << "postgresql://op:s3cr/t@127.0.0.1:99999x/fish"
        << "'postgresql://op:***@127.0.0.1:99999x/fish' is not a PostgreSQL location";
    QTest::newRow("password option") << "postgresql://op@127.0.0.1:1/fish?password=s3cr"
                                     << "must not hold a password";
}

void TestDatabaseSettingsDialog::sharedDatabase() {
    QFETCH(QString, location);
    QFETCH(QString, refusal);
    std::unique_ptr<ScratchDatabase> scratch;
    if (location == "server") {
        scratch = std::make_unique<ScratchDatabase>("postgres");
        location = scratch->location();
        MatingDatabase db;
        db.open(location);
        db.createTable("Fish", {{"ID", "Text"}});
    }
    Screen s;
    s.open();
    s.prompter.queueText(location);
    s.click("sharedDatabaseButton");
    if (refusal.isEmpty()) {
        QCOMPARE(s.prompter.shown().size(), 1); // the prompt only
        QCOMPARE(s.settings.databasePath, location);
        const QUrl url(location);
        QCOMPARE(s.w<QLineEdit>("databaseFileEdit")->text(), url.path().mid(1) + "@" + url.host());
        QCOMPARE(s.combo("geneticsTableCombo")->findText("Fish"), 0);
    } else {
        QCOMPARE(s.prompter.titles(), (QStringList{"Shared Database", "Shared Database"}));
        QVERIFY2(s.prompter.last().text.contains(refusal), qPrintable(s.prompter.last().text));
        QVERIFY(!s.prompter.last().text.contains("s3cr"));
        if (refusal == "Could not connect") // the server's own words follow
            QVERIFY(s.prompter.last().text.section("\n\n", 1).size() > 0);
        QVERIFY(s.settings.databasePath.isEmpty());
    }
}

// A spreadsheet becomes a new genetics table, which the operator then maps.
void TestDatabaseSettingsDialog::importGenotypes() {
    Screen s;
    QVERIFY(s.load(s.demo()));
    const QString csv = s.dir.filePath("spring.csv");
    QFile f(csv);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("ID,Sex,L1a,L1b\n3D9.1,F,120,122\n3D9.2,M,118,\n");
    f.close();
    s.open();
    QCOMPARE(s.w<QPushButton>("importGenotypesButton")->text(), QString("Import genotypes..."));
    s.chooser.answers.enqueue(csv);
    s.prompter.queueText("Spring");
    s.click("importGenotypesButton");
    const ScriptedChooser::Call& call = s.chooser.calls.last();
    QCOMPARE(call.title, QString("Import Genotypes"));
    QCOMPARE(call.filters, (QStringList{"GenePop Files (*.gen *.txt)", "GenAlEx Files (*.csv)",
                                        "CSV Files (*.csv)", "All Files (*)"}));
    QCOMPARE(call.selectedFilter, call.filters[0]);
    QCOMPARE(s.prompter.shown().size(), 1);
    QCOMPARE(s.prompter.last().text, QString("Name of the new genetics table:"));
    QCOMPARE(s.combo("geneticsTableCombo")->currentText(), QString("Spring"));
    QCOMPARE(s.combo("matingsTableCombo")->findText("Spring"), 3);
    QCOMPARE(s.combo("uniqueIdColumnCombo")->count(), 4);
    s.pick("firstLocusColumnCombo", "L1a");
    QCOMPARE(s.settings.firstLocusColumn.position, 2);

    // The same name again is refused and the table stays as imported.
    s.prompter.clear();
    s.chooser.answers.enqueue(csv);
    s.prompter.queueText("Spring");
    s.click("importGenotypesButton");
    QCOMPARE(s.prompter.titles(), (QStringList{"Import Genotypes", "Import Genotypes"}));
    QVERIFY(s.prompter.last().text.contains("already has a table named \"Spring\""));
    QCOMPARE(s.combo("geneticsTableCombo")->count(), 4);

    // A malformed GenAlEx sheet is refused with its line; nothing is created.
    const QString sheet = s.dir.filePath("autumn.csv");
    QFile bad(sheet);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("1,2,1,2\nAutumn,,,North\nID,Pop,L1,\nA1,North,120,122\n");
    bad.close();
    s.prompter.clear();
    s.chooser.answers.enqueue(sheet);
    s.prompter.queueText("Autumn");
    s.click("importGenotypesButton");
    QCOMPARE(s.prompter.titles(), (QStringList{"Import Genotypes", "Import Genotypes"}));
    QVERIFY2(s.prompter.last().text.endsWith(
                 sheet + " line 1: the first row gives 2 as the number of samples, the file "
                         "holds 1"),
             qPrintable(s.prompter.last().text));
    QCOMPARE(s.combo("geneticsTableCombo")->findText("Autumn"), -1);
}

// "New..." makes an empty SQLite file the database; genotypes are imported into it, mapped,
// and a new matings table is created beside them on Save.
void TestDatabaseSettingsDialog::newDatabaseImportAndCreateNew() {
    Screen s;
    s.open();
    const QString chosen = s.dir.filePath("hatchery"); // typed without a suffix
    s.chooser.answers.enqueue(chosen);
    s.click("newDatabaseButton");
    const ScriptedChooser::Call& call = s.chooser.calls.last();
    QVERIFY(call.save);
    QCOMPARE(call.title, QString("Create Mating Database"));
    QCOMPARE(call.filters.size(), 1);
    QVERIFY(call.filters[0].startsWith("SQLite Databases ("));
    const QString path = chosen + ".sqlite";
    QCOMPARE(s.settings.databasePath, path);
    QCOMPARE(s.w<QLineEdit>("databaseFileEdit")->text(), QString("hatchery.sqlite"));
    QCOMPARE(fileBytes(path).left(16), QByteArray("SQLite format 3\0", 16));
    QCOMPARE(s.prompter.shown().size(), 0);

    s.chooser.answers.enqueue(qEnvironmentVariable("PAIRLOOM_TEST_DATA") +
                              "/database/fixtures/trout.gen");
    s.prompter.queueText("Trout");
    s.click("importGenotypesButton");
    QCOMPARE(s.prompter.shown().size(), 1); // the name prompt only
    QCOMPARE(s.combo("geneticsTableCombo")->currentText(), QString("Trout"));
    s.pick("uniqueIdColumnCombo", "ID");
    s.pick("sexColumnCombo", "Sex");
    s.type("lociEdit", "3");
    s.pick("firstLocusColumnCombo", "Omy77_1");
    s.pick("geneticsCommentsColumnCombo", "Comments");
    s.click("populationColumnCheck");
    s.pick("populationColumnCombo", "Population");
    s.click("cohortColumnCheck");
    s.pick("cohortColumnCombo", "Cohort");
    s.click("matingsTableOption_1");
    s.type("newMatingsTableEdit", "Matings");
    QSignalSpy saved(s.screen.get(), &DatabaseSettingsDialog::saved);
    s.click("saveButton");
    QCOMPARE(s.prompter.shown().size(), 1);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(s.settingsLines().mid(0, 7),
             (QStringList{path, "hatchery.sqlite", "Trout", "ID", "Sex", "3", "Omy77_1"}));
    MatingDatabase db;
    db.open(path);
    QCOMPARE(db.tableNames(), (QStringList{"Trout", "Matings", "matings_nonopt"}));

    // An existing file is never replaced: the database stays the one chosen before.
    s.open();
    const QByteArray before = fileBytes(path);
    s.prompter.clear();
    s.chooser.answers.enqueue(path);
    s.click("newDatabaseButton");
    QCOMPARE(s.prompter.titles(), QStringList{"Create Mating Database"});
    QVERIFY(s.prompter.last().text.contains("already exists"));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(s.settings.databasePath, path);
    QCOMPARE(s.combo("geneticsTableCombo")->currentText(), QString("Trout"));
}

QTEST_MAIN(TestDatabaseSettingsDialog)
#include "tst_databasesettingsdialog.moc"
