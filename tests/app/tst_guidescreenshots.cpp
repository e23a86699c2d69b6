#include "app/cli/CliCommands.h"
#include "database/DatabaseSettingsFile.h"
#include "database/screens/DataSpecScreen.h"
#include "database/screens/FileChooser.h"
#include "entry/screens/AddIndividualDialogs.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"
#include "warnings/screens/FlagsScreen.h"
#include "warnings/screens/RelatednessValuesDialog.h"

#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Renders the settings screens and dialogs of the user guide from the real screens on the demo
// database. With PAIRLOOM_SCREENSHOT_DIR naming a folder it saves each picture there
// (scripts/screenshots.sh does so under Xvfb for docs/images); otherwise it only renders them.
class TestGuideScreenshots : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;
    DatabaseScreenState m_state;
    MatingDatabase m_screenDb;

    static void save(QWidget& screen, const char* name) {
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QPixmap picture = screen.grab();
        QVERIFY(!picture.isNull());
        const QString folder = qEnvironmentVariable("PAIRLOOM_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            QVERIFY(picture.save(folder + "/" + QString::fromLatin1(name) + ".png", "PNG"));
        screen.hide();
    }

private slots:
    void initTestCase() {
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(runDemoDatabaseCommand(
                     {m_dir.filePath("demo.sqlite"), "--settings-dir", m_dir.path()}, o, e),
                 0);
        QVERIFY(importDbaseSettings(SettingsFolder(m_dir.path()), m_settings, m_state, m_screenDb,
                                    m_prompter)
                    .ok);
    }

    void databaseSettingsScreen() {
        ScriptedChooser chooser;
        frmDataSpec screen(m_settings, m_state, m_screenDb, m_prompter, chooser,
                           SettingsFolder(m_dir.path()));
        screen.formShow();
        save(screen, "database-settings");
    }

    void warningFlagSettingsAndThresholds() {
        const SettingsFolder folder(m_dir.path());
        FlagSettings flags(m_settings);
        QVERIFY(flags.importFlagSettings(folder, m_prompter).ok);
        PopulationThresholds popRelVals;
        frmFlags screen(flags, folder, popRelVals, m_prompter);
        screen.refresh();
        // The relatedness warning at the 90th percentile, calculated over the demo populations.
        QCheckBox* percentile = screen.findChild<QCheckBox*>("chkUppQuart");
        QVERIFY(percentile);
        if (!percentile->isChecked())
            QTest::mouseClick(percentile, Qt::LeftButton);
        QLineEdit* maxPerc = screen.findChild<QLineEdit*>("txtMaxPerc");
        maxPerc->clear();
        QTest::keyClicks(maxPerc, "90");
        QLineEdit* yearsBack = screen.findChild<QLineEdit*>("txtYearsBack");
        QVERIFY(yearsBack);
        yearsBack->clear();
        QTest::keyClicks(yearsBack, "4");
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        const auto distribution =
            flags.calcRelVals(folder, RelatednessMetric::SharedAlleles, m_prompter);
        QVERIFY(distribution);
        screen.refresh();
        save(screen, "warning-flag-settings");

        RelatednessValuesDialog values(*distribution);
        values.resize(900, 520);
        save(values, "relatedness-thresholds");
    }

    void addIndividual() {
        MatingDatabase db;
        db.open(m_settings.databasePath);
        frmAddTag dialog(db, m_settings, m_prompter, "985.0000099999");
        save(dialog, "add-individual");
    }
};

QTEST_MAIN(TestGuideScreenshots)
#include "tst_guidescreenshots.moc"
