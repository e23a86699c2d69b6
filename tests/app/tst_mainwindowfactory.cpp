#include "app/MainWindow.h"
#include "app/MainWindowFactory.h"
#include "app/cli/CliCommands.h"
#include "database/screens/DatabaseSettingsDialog.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/DemoDatabase.h"
#include "files/LineFile.h"
#include "warnings/FlagSettings.h"
#include "warnings/screens/GeneticSummaryDialog.h"

#include "ModalWaiter.h"
#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"
#include "WorkstationTables.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// The main screen and the database settings screen assembled as the program does, with
// scripted dialogs and the warning settings read at start-up. The Warning Flag Settings screen
// is stood in for by a step that writes its settings file and reports its Save.
struct Program {
    QTemporaryDir dir;
    SettingsFolder folder{dir.path()};
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    DatabaseSettings settings;
    DatabaseScreenState state;
    MatingDatabase screenDb;
    FlagSettings flags{settings};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DatabaseSettingsDialog> screen;
    int flagScreenOpened = 0;

    void start() {
        StartupReaders readers;
        readers.importDbaseSettings = [this] {
            return readDatabaseSettingsAtStartup(folder, settings, state, screenDb,
                                                 window->database(), prompter);
        };
        readers.importFlagSettings = [this] {
            return flags.importFlagSettings(folder, prompter).ok;
        };
        window = std::make_unique<MainWindow>(prompter, settings, folder, readers);
        screen = std::make_unique<DatabaseSettingsDialog>(settings, state, screenDb, prompter,
                                                          chooser, folder, &flags);
        connectDatabaseSettingsScreen(*window, *screen, prompter);
        QObject::connect(window.get(), &MainWindow::flagSettingsRequested, window.get(), [this] {
            ++flagScreenOpened;
            LineFile::writeValues(folder.filePath(SettingsFolder::flagSettingsFile), {"0"});
            window->flagSettingsSaved();
        });
        window->setSettingsMenuEnabled(true, true);
        window->show();
        window->startUp();
    }
    QString status() const { return window->findChild<QLabel*>("databaseConnectionLabel")->text(); }
};

// Runs `action` on the database settings screen once start-up has opened it modally;
// closes it afterwards if the action left it open, so that a failing step cannot hang the test.
void onDatabaseSettingsScreen(std::function<void(DatabaseSettingsDialog*)> action) {
    onNextModal<DatabaseSettingsDialog>([action](DatabaseSettingsDialog* screen) {
        action(screen);
        if (screen->isVisible())
            screen->close();
    });
}

template <class T>
T* child(QWidget* parent, const QString& name) {
    T* w = parent->findChild<T*>(name);
    if (!w)
        qFatal("no widget %s", qPrintable(name));
    return w;
}

void pick(QWidget* screen, const QString& name, const QString& text) {
    auto* c = child<QComboBox>(screen, name);
    c->setCurrentIndex(c->findText(text));
}

void click(QWidget* screen, const QString& name) {
    QWidget* w = child<QWidget>(screen, name);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

class TestMainWindowFactory : public QObject {
    Q_OBJECT

private slots:
    void firstRunLeadsToReadyMainScreen();
    void failedLoadOpensScreenWithSidesDisabled();
    void minimumLociWarningOutlastsAFailedLoad();
    void missingRightsAtStartupOpenTheScreen();
    void geneticSummaryFromTheMenu();
};

// An empty settings folder: the database settings screen opens; choosing the demo file,
// mapping it with a new matings table and saving leads on to the warning settings and then to
// a main screen ready to add mating individuals.
void TestMainWindowFactory::firstRunLeadsToReadyMainScreen() {
    Program p;
    const QString demo = p.dir.filePath("demo.sqlite");
    DemoDatabase::write(demo);
    bool screenOpened = false;
    onDatabaseSettingsScreen([&](DatabaseSettingsDialog* s) {
        screenOpened = true;
        QCOMPARE(p.status(), QString("Specify 'Database Settings' under the 'Options' menu"));
        QVERIFY(!child<QWidget>(s, "geneticsFrame")->isEnabled());
        QVERIFY(!child<QWidget>(s, "matingsFrame")->isEnabled());
        p.chooser.answers.enqueue(demo);
        click(s, "chooseDatabaseButton");
        pick(s, "geneticsTableCombo", "genetics");
        pick(s, "uniqueIdColumnCombo", "ID");
        pick(s, "sexColumnCombo", "Sex");
        auto* loci = child<QLineEdit>(s, "lociEdit");
        loci->setFocus();
        loci->clear(); // the demo's table maps its own number of loci
        QTest::keyClicks(loci, "12");
        pick(s, "firstLocusColumnCombo", "L01_1");
        pick(s, "geneticsCommentsColumnCombo", "Comments");
        click(s, "matingsTableOption_1");
        QTest::keyClicks(child<QLineEdit>(s, "newMatingsTableEdit"), "Spawning2025");
        click(s, "saveButton");
        QVERIFY(!s->isVisible());
    });
    p.start();
    QVERIFY(screenOpened);
    QVERIFY(p.prompter.shown().isEmpty());
    QCOMPARE(p.flagScreenOpened, 1);
    QCOMPARE(p.window->readiness(), Readiness::Ready);
    QVERIFY(p.window->findChild<QPushButton*>("addMatingIndividualsButton")->isEnabled());
    QVERIFY(p.window->findChild<QAction*>("databaseSettings")->isEnabled());
    QVERIFY(p.window->database().isOpen());
    QCOMPARE(p.window->database().location(), demo);
    QVERIFY(p.window->database().hasTable("Spawning2025"));
    QVERIFY(!p.screenDb.isOpen());
    QVERIFY(p.folder.fileExists(SettingsFolder::dbaseSettingsFile));
}

// Settings whose database file has gone: the screen opens with both sides disabled, and Cancel
// leaves the main screen asking for the database settings.
void TestMainWindowFactory::failedLoadOpensScreenWithSidesDisabled() {
    Program p;
    DatabaseSettings gone = DemoDatabase::settingsFor(p.dir.filePath("gone.sqlite"));
    QVERIFY(LineFile::writeValues(p.folder.filePath(SettingsFolder::dbaseSettingsFile),
                                  DemoDatabase::databaseSettingsLines(gone)));
    bool screenOpened = false;
    onDatabaseSettingsScreen([&](DatabaseSettingsDialog* s) {
        screenOpened = true;
        QVERIFY(!child<QWidget>(s, "geneticsFrame")->isEnabled());
        QVERIFY(!child<QWidget>(s, "matingsFrame")->isEnabled());
        QVERIFY(child<QWidget>(s, "chooseDatabaseButton")->isEnabled());
        click(s, "cancelButton");
    });
    p.start();
    QVERIFY(screenOpened);
    QCOMPARE(p.window->readiness(), Readiness::DatabaseSettingsMissing);
    QCOMPARE(p.flagScreenOpened, 0);
    QVERIFY(!p.window->findChild<QPushButton*>("addMatingIndividualsButton")->isEnabled());
}

// The database could not be opened at start-up, so the number of loci is unknown: the saved
// minimum-loci warning stays in force. Saving the database settings with fewer loci than its
// minimum checks it again, lowers it to their number and writes it back.
void TestMainWindowFactory::minimumLociWarningOutlastsAFailedLoad() {
    Program p;
    const QString demo = p.dir.filePath("demo.sqlite");
    QVERIFY(LineFile::writeValues(
        p.folder.filePath(SettingsFolder::dbaseSettingsFile),
        DemoDatabase::databaseSettingsLines(DemoDatabase::settingsFor(demo))));
    // Minimum-loci warning on with 10; previously mated on.
    const QString flagFile = p.folder.filePath(SettingsFolder::flagSettingsFile);
    QVERIFY(LineFile::writeValues(flagFile, {"0", "1", "10", "1", "0", "0"}));
    bool screenOpened = false;
    onDatabaseSettingsScreen([&](DatabaseSettingsDialog* s) {
        screenOpened = true;
        QCOMPARE(p.prompter.titles(), QStringList());
        QVERIFY(p.flags.values().minLociWarning);
        QCOMPARE(p.flags.values().minLoci, QString("10"));
        DemoDatabase::write(demo); // the database is back
        p.chooser.answers.enqueue(demo);
        click(s, "chooseDatabaseButton");
        pick(s, "geneticsTableCombo", "genetics");
        pick(s, "uniqueIdColumnCombo", "ID");
        pick(s, "sexColumnCombo", "Sex");
        auto* loci = child<QLineEdit>(s, "lociEdit");
        loci->setFocus();
        loci->selectAll(); // the demo's names fill in its 20 loci
        QTest::keyClicks(loci, "8");
        pick(s, "firstLocusColumnCombo", "L01_1");
        pick(s, "geneticsCommentsColumnCombo", "Comments");
        click(s, "matingsTableOption_1");
        QTest::keyClicks(child<QLineEdit>(s, "newMatingsTableEdit"), "Spawning2025");
        click(s, "saveButton");
        QVERIFY(!s->isVisible());
    });
    p.start();
    QVERIFY(screenOpened);
    QCOMPARE(p.window->readiness(), Readiness::Ready);
    QVERIFY(p.flags.values().minLociWarning);
    QCOMPARE(p.flags.values().minLoci, QString("8"));
    QVERIFY(p.flags.minLociEnabled());
    QCOMPARE(LineFile::readValues(flagFile).lines, (QStringList{"0", "1", "8", "1", "0", "0"}));
}

// A shared database whose workstation role may not append to "matings_nonopt": start-up names
// the missing right before any animal is mated, and the database settings screen opens.
void TestMainWindowFactory::missingRightsAtStartupOpenTheScreen() {
    if (qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty())
        QSKIP("PAIRLOOM_TEST_PG_URI is not set");
    ScratchDatabase scratch(QStringLiteral("postgres"));
    MatingDatabase owner;
    owner.open(scratch.location());
    DatabaseSettings mapped = createWorkstationTables(owner, scratch.location());
    const StationRole role(owner, scratch.location(),
                           {"GRANT SELECT, INSERT ON matings TO %1",
                            "GRANT SELECT ON matings_nonopt TO %1",
                            "GRANT SELECT, INSERT, UPDATE ON genetics TO %1"});
    mapped.databasePath = role.location();
    Program p;
    QVERIFY(LineFile::writeValues(p.folder.filePath(SettingsFolder::dbaseSettingsFile),
                                  DemoDatabase::databaseSettingsLines(mapped)));
    bool screenOpened = false;
    onDatabaseSettingsScreen([&](DatabaseSettingsDialog* s) {
        screenOpened = true;
        click(s, "cancelButton");
    });
    p.start();
    QVERIFY(screenOpened);
    QCOMPARE(p.prompter.titles(), QStringList{"Missing Database Rights"});
    QVERIFY2(p.prompter.last().text.contains("INSERT on table \"matings_nonopt\""),
             qPrintable(p.prompter.last().text));
    QCOMPARE(p.window->readiness(), Readiness::DatabaseSettingsMissing);
    p.window->database().close();
}

// Options > Genetic Summary: without a genetics table it says what to set up; with one it opens
// the summary under the metric chosen on the main screen.
void TestMainWindowFactory::geneticSummaryFromTheMenu() {
    Program p;
    p.window = std::make_unique<MainWindow>(p.prompter, p.settings, p.folder, StartupReaders{});
    connectGeneticSummary(*p.window, p.settings, p.prompter, p.chooser);
    QAction* entry = p.window->findChild<QAction*>("geneticSummary");
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(p.prompter.last().text,
             QString("Specify the genetics table in the Database Settings first."));

    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(runDemoDatabaseCommand({p.dir.filePath("demo.sqlite"), "--settings-dir", p.dir.path()},
                                    o, e),
             0);
    QVERIFY(importDbaseSettings(p.folder, p.settings, p.state, p.screenDb, p.prompter).ok);
    auto* metric = p.window->findChild<QComboBox*>("metricCombo");
    metric->setCurrentText(RelatednessMetrics::displayName(RelatednessMetric::Ritland));
    QString shown;
    int rows = 0;
    onNextModal<GeneticSummaryDialog>([&](GeneticSummaryDialog* dialog) {
        shown = dialog->findChild<QLabel*>("summaryMetricLabel")->text();
        rows = int(dialog->groups().rows.size());
        dialog->reject();
    });
    entry->trigger();
    QCOMPARE(shown,
             "Mean relatedness: " + RelatednessMetrics::displayName(RelatednessMetric::Ritland));
    QVERIFY(rows > 0);
}

QTEST_MAIN(TestMainWindowFactory)
#include "tst_mainwindowfactory.moc"
