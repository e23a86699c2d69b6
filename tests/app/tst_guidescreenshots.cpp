/*
 * Each slot builds one real screen or dialog on the demo database, fills it the way the guide
 * shows it, and passes it to save or saveBoth. initTestCase has to run first, because it writes
 * the demo database and loads m_settings, m_state and m_screenDb, which the slots then share.
 * m_prompter is shared as well, so a slot that leaves answers or titles in it clears them for the
 * slots after it. savePicture always checks that a picture was rendered, even when no folder is
 * named.
 */
#include "app/MainWindow.h"
#include "app/MainWindowFactory.h"
#include "app/cli/CliCommands.h"
#include "database/screens/DatabaseSettingsDialog.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "entry/TagReader.h"
#include "entry/TagRouter.h"
#include "entry/screens/AddIndividualDialogs.h"
#include "entry/screens/IndividualInputDialog.h"
#include "ui/FileChooser.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"
#include "warnings/screens/GeneticSummaryDialog.h"
#include "warnings/screens/ParentageDialog.h"
#include "warnings/screens/RelatednessValuesDialog.h"
#include "warnings/screens/WarningSettingsDialog.h"

#include "DemoOffspring.h"
#include "PtyPair.h"
#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Renders the settings screens and dialogs of the user guide from the real screens on the demo
// database. With PAIRLOOM_SCREENSHOT_DIR naming a folder it saves each picture there
// (scripts/screenshots.sh does so under Xvfb for docs/images); otherwise it only renders them.
class TestGuideScreenshots : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by every slot, and filled once by initTestCase.
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;
    DatabaseScreenState m_state;
    MatingDatabase m_screenDb;

    // The wait for exposure makes grab render a window that is laid out and mapped, and hiding it
    // afterwards means a screen reused later starts out hidden.
    static void save(QWidget& screen, const char* name) {
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        savePicture(screen.grab(), name);
        screen.hide();
    }
    static void savePicture(const QPixmap& picture, const char* name) {
        // Checked before the folder test, so an empty grab fails even when no picture is being
        // saved.
        QVERIFY(!picture.isNull());
        const QString folder = qEnvironmentVariable("PAIRLOOM_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            QVERIFY(picture.save(folder + "/" + QString::fromLatin1(name) + ".png", "PNG"));
    }
    // The main screen with the Individual Input screen under it, as one picture.
    static void saveBoth(QWidget& main, QWidget& input, const char* name) {
        // The canvas is as wide as the wider grab and as tall as both plus the gap; an 800x600
        // main screen over a 700x500 input screen gives 800x1112. The grey fill shows in the gap
        // and beside the narrower grab.
        const QPixmap top = main.grab();
        const QPixmap bottom = input.grab();
        constexpr int gap = 12;
        QPixmap both(qMax(top.width(), bottom.width()), top.height() + gap + bottom.height());
        both.fill(QColor(96, 96, 96));
        QPainter painter(&both);
        painter.drawPixmap(0, 0, top);
        painter.drawPixmap(0, top.height() + gap, bottom);
        painter.end();
        savePicture(both, name);
    }

private slots:
    void initTestCase() {
        QString out, err;
        QTextStream o(&out), e(&err);
        // The same command-line command writes the demo database and its settings files into the
        // temporary folder, with its output caught in strings; 0 is success.
        QCOMPARE(runDemoDatabaseCommand(
                     {m_dir.filePath("demo.sqlite"), "--settings-dir", m_dir.path()}, o, e),
                 0);
        // The database settings are read back the way the program reads them, filling the shared
        // members the other slots use.
        QVERIFY(importDbaseSettings(SettingsFolder(m_dir.path()), m_settings, m_state, m_screenDb,
                                    m_prompter)
                    .ok);
    }

    void databaseSettingsScreen() {
        ScriptedChooser chooser;
        DatabaseSettingsDialog screen(m_settings, m_state, m_screenDb, m_prompter, chooser,
                                      SettingsFolder(m_dir.path()));
        screen.prepare();
        save(screen, "database-settings");
    }

    void warningFlagSettingsAndThresholds() {
        const SettingsFolder folder(m_dir.path());
        FlagSettings flags(m_settings);
        QVERIFY(flags.importFlagSettings(folder, m_prompter).ok);
        PopulationThresholds popRelVals;
        WarningSettingsDialog screen(flags, folder, popRelVals, m_prompter);
        screen.refresh();
        // The relatedness warning at the 90th percentile, calculated over the demo populations.
        QCheckBox* percentile = screen.findChild<QCheckBox*>("percentileWarningCheck");
        QVERIFY(percentile);
        // A click toggles the box, so it is clicked only when unchecked; clicking a checked box
        // would turn the warning off.
        if (!percentile->isChecked())
            QTest::mouseClick(percentile, Qt::LeftButton);
        QLineEdit* maxPerc = screen.findChild<QLineEdit*>("maxPercentileEdit");
        // Cleared first so the typed value replaces the old one instead of being added to it.
        maxPerc->clear();
        QTest::keyClicks(maxPerc, "90");
        QLineEdit* cohortsBack = screen.findChild<QLineEdit*>("cohortsBackEdit");
        QVERIFY(cohortsBack);
        cohortsBack->clear();
        QTest::keyClicks(cohortsBack, "4");
        // Calculated directly through flags with the inputs typed above, instead of through the
        // screen's buttons, so the distribution is at hand for the values dialog.
        QVERIFY(flags.checkCalculationInputs(m_prompter));
        const auto distribution =
            flags.calculateThresholds(RelatednessMetric::SharedAlleles, m_prompter);
        QVERIFY(distribution);
        // Refreshed again so the picture shows the thresholds just calculated.
        screen.refresh();
        save(screen, "warning-flag-settings");

        RelatednessValuesDialog values(*distribution);
        values.resize(900, 520);
        save(values, "relatedness-thresholds");
    }

    void geneticSummary() {
        ScriptedChooser chooser;
        GeneticSummaryDialog summary(m_settings, RelatednessMetric::SharedAlleles, m_prompter,
                                     chooser);
        QVERIFY(summary.calculate());
        summary.resize(1270, 600);
        save(summary, "genetic-summary");
        auto* charts = summary.findChild<QTabWidget*>("summaryChartTabs");
        QVERIFY(charts);
        // The second picture shows another chart tab, with the table scrolled, from the same
        // calculation.
        charts->setCurrentWidget(summary.findChild<QWidget*>("chartEffectiveSize"));
        // The table scrolled to its Ne(LD) columns.
        auto* table = summary.findChild<QTableWidget*>("summaryTable");
        QVERIFY(table);
        // Scrolled to the maximum, so the rightmost columns are in view.
        table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
        save(summary, "effective-size");
    }

    // Offspring of six recorded crosses, every female x male considered.
    void parentage() {
        const QString offspring = m_dir.filePath("offspring.csv");
        // One offspring row is written for each of the six crosses; a different count would change
        // the picture.
        QCOMPARE(writeDemoOffspring(m_settings.databasePath, offspring).size(), 6);
        ScriptedChooser chooser;
        ParentageDialog dialog(m_settings, m_prompter, chooser);
        dialog.findChild<QLineEdit*>("offspringFileEdit")->setText(offspring);
        dialog.findChild<QCheckBox*>("allParentsCheck")->setChecked(true);
        QVERIFY(dialog.runCheck());
        dialog.resize(1100, 720);
        save(dialog, "parentage");
    }

    // A reader unplugged and plugged in again while the Individual Input screen covers the main
    // screen: both say it is lost, both say it is back, and its tags are looked up again.
    void readerLostAndBack() {
        // The pseudo-terminal gives the reader a port that the test can stop and start, standing
        // for the reader being unplugged and plugged in again.
        PtyPair pty;
        QVERIFY(pty.isReady());
        const SettingsFolder folder(m_dir.path());
        FlagSettings flags(m_settings);
        QVERIFY(flags.importFlagSettings(folder, m_prompter).ok);
        PopulationThresholds popRelVals;
        TagRouter router;
        TagReader reader;
        QVERIFY(reader.openForProgram(pty.portPath()));
        reader.keepLooking(true);
        MainWindow window(m_prompter, m_settings, folder, StartupReaders{});
        // setDBase gives back nothing on success, hence the negation.
        QVERIFY(!setDBase(window.database(), m_settings));
        connectTagReader(reader, router, window);
        connectInputScreen(window, m_prompter, m_settings, folder,
                           {flags, popRelVals, &router, &reader});
        window.show();
        window.startUp();
        // Readiness is set to Ready so that the button below opens the Individual Input screen.
        window.setReadiness(Readiness::Ready);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* mainStatus = window.statusBar()->findChild<QLabel*>("tagReaderLabel");
        QVERIFY(mainStatus);

        const QString inUse = "Tag reader in use on " + pty.portPath();
        const QString lost =
            "Tag reader on " + pty.portPath() + " lost, trying again: type the IDs meanwhile";
        constexpr int patience = 20000; // looked for every two seconds, on a busy machine
        bool ran = false;
        // Runs inside the modal loop started by the click below, because that click returns only
        // when the input screen closes.
        QTimer::singleShot(0, [&] {
            auto* input = qobject_cast<IndividualInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(input);
            // The guard rejects the input screen on every way out of the lambda, including a
            // failed check, so the click returns and the slot cannot hang.
            const auto close = qScopeGuard([input] { input->reject(); });
            QVERIFY(QTest::qWaitForWindowExposed(input));
            auto* status = input->findChild<QLabel*>("tagReaderLabel");
            QVERIFY(status && status->isVisible());
            QCOMPARE(status->text(), inUse);

            // Stopping the pseudo-terminal takes the port away; the reader notices on its next
            // look, so the status change is waited for up to the patience.
            pty.stop();
            QTRY_COMPARE_WITH_TIMEOUT(status->text(), lost, patience);
            QCOMPARE(mainStatus->text(), lost);
            saveBoth(window, *input, "reader-lost");

            QVERIFY(pty.start());
            QTRY_COMPARE_WITH_TIMEOUT(status->text(), inUse, patience);
            QCOMPARE(mainStatus->text(), inUse);
            // A female of the demo database, scanned on the screen that is shown.
            QVERIFY(pty.send(" LOOKING\r\n999.0000014620\r\n"));
            auto* current = input->findChild<QLineEdit*>("individualIdEdit");
            QTRY_COMPARE_WITH_TIMEOUT(current->text(), QString("999.0000014620"), patience);
            QTRY_VERIFY_WITH_TIMEOUT(!input->findChild<QLineEdit*>("sexEdit")->text().isEmpty(),
                                     patience);
            saveBoth(window, *input, "reader-back");
            ran = true;
        });
        QTest::mouseClick(window.findChild<QPushButton*>("addMatingIndividualsButton"),
                          Qt::LeftButton);
        // ran stays false if any check inside the lambda failed and returned early.
        QVERIFY(ran);
        window.setQuitAction({});
        // m_prompter is shared with the slots after this one, so its record is emptied here.
        m_prompter.clear();
    }

    void addIndividual() {
        MatingDatabase db;
        db.open(m_settings.databasePath);
        // Opens its own connection to the demo database file instead of using m_screenDb.
        AddIndividualDialog dialog(db, m_settings, m_prompter, "985.0000099999");
        save(dialog, "add-individual");
    }
};

QTEST_MAIN(TestGuideScreenshots)
#include "tst_guidescreenshots.moc"
