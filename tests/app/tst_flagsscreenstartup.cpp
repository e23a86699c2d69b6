/*
 * Runs the main window's start-up on the demo database, with the start-up readers wired to one
 * FlagSettings object and one WarningSettingsDialog connected to the window. Each onNextModal
 * handler is armed before the call that opens the screen modally, and it presses the screen's
 * buttons from inside that modal loop. The test takes three passes in order: start-up with no
 * saved thresholds, the menu entry with thresholds saved, and the menu entry after the metric
 * changes. Each pass depends on the files the pass before it saved. Between passes, the scripted
 * prompter's titles show which boxes came up.
 */
#include "app/MainWindow.h"
#include "app/MainWindowFactory.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"
#include "warnings/screens/WarningSettingsDialog.h"

#include "ModalWaiter.h"
#include "ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestFlagsScreenStartup : public QObject {
    Q_OBJECT

private slots:
    void flagSettingsScreenAtStartUpAndFromTheMenu();
};

// The percentile warning is on and no thresholds were saved: start-up opens the Warning Flag
// Settings screen; calculating and saving there makes the main screen ready. The menu entry
// opens the same screen with its values.
void TestFlagsScreenStartup::flagSettingsScreenAtStartUpAndFromTheMenu() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const QString database = dir.filePath("demo.sqlite");
    DemoDatabase::write(database);
    DatabaseSettings settings = DemoDatabase::settingsFor(database);
    // The database settings file only has to exist, because importDbaseSettings is stubbed to
    // succeed without reading it.
    writeFile(folder.filePath(SettingsFolder::dbaseSettingsFile), "present\r\n");
    writeFile(folder.filePath(SettingsFolder::flagSettingsFile),
              "1\r\n95\r\n1\r\n0\r\n0\r\n0\r\n0\r\n");

    ScriptedPrompter prompter;
    FlagSettings flags(settings);
    PopulationThresholds popRelVals;
    StartupReaders readers;
    readers.importDbaseSettings = [] { return true; };
    // These readers use the same flags and popRelVals that the screen edits, so what start-up
    // reads is what the screen shows and saves.
    readers.importFlagSettings = [&] { return flags.importFlagSettings(folder, prompter).ok; };
    readers.importPercSettings = [&] { return flags.importPercSettings(folder, popRelVals).ok; };
    readers.percentileWarningOn = [&] { return flags.percentileWarningOn(); };
    MainWindow window(prompter, settings, folder, readers);
    // The same screen object serves start-up and the menu, so each handler ignores any other
    // WarningSettingsDialog that opens.
    auto* screen = new WarningSettingsDialog(flags, folder, popRelVals, prompter, &window);
    connectFlagSettingsScreen(window, *screen);
    window.setSettingsMenuEnabled(false, true);
    QAction* menuEntry = window.findChild<QAction*>("flagSettings");
    QCOMPARE(menuEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    window.show();

    QStringList seen;
    // Armed before startUp because the screen opens modally inside that call, and seen is only
    // checked once startUp has returned.
    onNextModal<WarningSettingsDialog>([&](WarningSettingsDialog* modal) {
        if (modal != screen)
            return;
        // Read while the screen is still open, this is the main screen's message before any
        // thresholds exist.
        seen << window.findChild<QWidget*>("databaseConnectionLabel")->property("text").toString();
        // Calculating first produces the thresholds that saving then writes to the percentile
        // settings file checked below.
        QTest::mouseClick(screen->findChild<QPushButton*>("calculateValuesButton"), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    });
    window.startUp();
    QCOMPARE(seen, QStringList{"Calculate relatedness values by opening 'Flag Settings' under "
                               "the 'Options' menu"});
    // The quartile notice is the only box; any other prompt raised during start-up would appear in
    // this list.
    QCOMPARE(prompter.titles(), QStringList{"Quartiles Calculated"});
    QVERIFY(!screen->isVisible());
    QCOMPARE(window.readiness(), Readiness::Ready);
    QCOMPARE(popRelVals.size(), 3); // the demo's three populations
    QVERIFY(QFile::exists(folder.filePath(SettingsFolder::percSettingsFile)));

    // From the menu: the screen opens showing the saved percentile; Cancel closes it.
    bool opened = false;
    onNextModal<WarningSettingsDialog>([&](WarningSettingsDialog* modal) {
        opened = modal == screen;
        if (opened)
            QTest::mouseClick(screen->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    menuEntry->trigger();
    QVERIFY(opened);
    QCOMPARE(window.readiness(), Readiness::Ready);

    // Another metric on the main screen: the screen opens saying the saved thresholds do not
    // fit it; calculating and saving there records thresholds for the metric chosen.
    window.findChild<QComboBox*>("metricCombo")->setCurrentText("Wang (2002)");
    // Changing the metric makes the saved thresholds stale, and that shows in the metric settings
    // file before the menu opens the screen again.
    QVERIFY(!MetricSettings::read(folder).thresholdsFitChosen());
    prompter.clear();
    // The queued Yes answers the Overwrite Existing Values question, which comes before the
    // quartile notice.
    prompter.queueAnswer(Prompter::Answer::Yes); // overwrite the saved thresholds
    QString before;
    onNextModal<WarningSettingsDialog>([&](WarningSettingsDialog* modal) {
        if (modal != screen)
            return;
        // Taken before calculating, while the label still names the metric the saved thresholds
        // were made with.
        before = screen->findChild<QLabel*>("thresholdsMetricLabel")->text();
        QTest::mouseClick(screen->findChild<QPushButton*>("calculateValuesButton"), Qt::LeftButton);
        QTest::mouseClick(screen->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
    });
    menuEntry->trigger();
    QVERIFY2(before.startsWith("These thresholds were calculated with \"Proportion of Shared "
                               "Alleles\""),
             qPrintable(before));
    QCOMPARE(prompter.titles(), (QStringList{"Overwrite Existing Values", "Quartiles Calculated"}));
    const MetricSettings saved = MetricSettings::read(folder);
    QCOMPARE(saved.chosen, RelatednessMetric::Wang);
    QVERIFY(saved.thresholdsFitChosen());
}

QTEST_MAIN(TestFlagsScreenStartup)
#include "tst_flagsscreenstartup.moc"
