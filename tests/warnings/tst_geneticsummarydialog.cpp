/*
 * Drives the Genetic Summary dialog on a demo database built by the command-line demo command. It
 * checks that the dialog's table and charts hold what the command-line commands print, and that
 * its export equals their combined output. The members are shared by all slots: initTestCase fills
 * m_dir and m_settings once. m_prompter keeps every message shown, so each failure test compares
 * its count before and after. A ScriptedChooser stands in for the file dialog by handing out
 * queued paths.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/GeneticSummary.h"
#include "warnings/screens/GeneticSummaryDialog.h"

#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"

#include <QChart>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// The Genetic Summary screen on the demo database: it shows what GeneticSummary works out,
// draws its charts, and exports both tables.
class TestGeneticSummaryDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // It collects messages across all slots, so the tests compare counts with `before` instead of
    // absolute numbers.
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;

private slots:
    // The demo command must succeed (exit code 0) before importDbaseSettings can read the settings
    // it wrote into the same folder and fill m_settings.
    void initTestCase() {
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(runDemoDatabaseCommand(
                     {m_dir.filePath("demo.sqlite"), "--settings-dir", m_dir.path()}, o, e),
                 0);
        DatabaseScreenState state;
        MatingDatabase db;
        QVERIFY(importDbaseSettings(SettingsFolder(m_dir.path()), m_settings, state, db, m_prompter)
                    .ok);
    }

    // The table has one row per group, and its last row carries "all" in the cohort column. Each
    // of the four charts must have at least one series.
    void showsAndExportsTheSummary() {
        ScriptedChooser chooser;
        GeneticSummaryDialog dialog(m_settings, RelatednessMetric::SharedAlleles, m_prompter,
                                    chooser);
        QVERIFY(dialog.calculate());
        auto* table = dialog.findChild<QTableWidget*>("summaryTable");
        QVERIFY(table);
        QCOMPARE(table->rowCount(), dialog.groups().rows.size());
        QCOMPARE(table->item(table->rowCount() - 1, 1)->text(), QString("all"));
        QVERIFY(!dialog.heterozygosityChart()->series().isEmpty());
        QVERIFY(!dialog.relatednessChart()->series().isEmpty());
        QVERIFY(!dialog.seasonsChart()->series().isEmpty());
        QVERIFY(!dialog.effectiveSizeChart()->series().isEmpty());
        // Ne(LD) and its interval beside each group, as pairloom-cli effective-size gives them.
        QString sizes, sizesErr;
        QTextStream z(&sizes), ze(&sizesErr);
        QCOMPARE(runEffectiveSizeCommand({"--settings-dir", m_dir.path()}, z, ze), 0);
        z.flush();
        const QStringList first = sizes.split('\n').at(1).split(',');
        QCOMPARE(table->item(0, table->columnCount() - 2)->text(), first[7]);
        QCOMPARE(table->item(0, table->columnCount() - 1)->text(), first[8] + " to " + first[9]);

        // The export is what the three commands print, the groups first.
        const QString path = m_dir.filePath("summary.csv");
        // The dialog takes its save path from this queue instead of asking the user.
        chooser.answers.enqueue(path);
        QTest::mouseClick(dialog.findChild<QPushButton*>("exportCsvButton"), Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString summary, seasons, err;
        QTextStream s(&summary), m(&seasons), e(&err);
        QCOMPARE(runSummaryCommand({"--settings-dir", m_dir.path(), "--metric", "shared"}, s, e),
                 0);
        QCOMPARE(runSummaryCommand({"--settings-dir", m_dir.path(), "--matings"}, m, e), 0);
        s.flush();
        m.flush();
        // The export joins the summary, seasons and effective-size outputs, with a newline between
        // each.
        QCOMPARE(QString::fromUtf8(file.readAll()), summary + '\n' + seasons + '\n' + sizes);
    }

    // A path in a folder that does not exist cannot be opened. The dialog must show exactly one
    // message that says so, not fail silently.
    void aFailedExportIsShown() {
        ScriptedChooser chooser;
        GeneticSummaryDialog dialog(m_settings, RelatednessMetric::SharedAlleles, m_prompter,
                                    chooser);
        QVERIFY(dialog.calculate());
        chooser.answers.enqueue(m_dir.filePath("no-such-folder/summary.csv"));
        const auto before = m_prompter.shown().size();
        dialog.exportCsv();
        QCOMPARE(m_prompter.shown().size(), before + 1);
        QVERIFY2(m_prompter.last().text.contains("could not be written"),
                 qPrintable(m_prompter.last().text));
    }

    // A genetics table that does not exist makes calculate return false, with one message naming
    // the table.
    void aDatabaseFailureIsShown() {
        DatabaseSettings broken = m_settings;
        broken.geneticsTable = "no_such_table";
        ScriptedChooser chooser;
        GeneticSummaryDialog dialog(broken, RelatednessMetric::SharedAlleles, m_prompter, chooser);
        const auto before = m_prompter.shown().size();
        QVERIFY(!dialog.calculate());
        QCOMPARE(m_prompter.shown().size(), before + 1);
        QVERIFY(m_prompter.last().text.contains("no_such_table"));
    }
};

QTEST_MAIN(TestGeneticSummaryDialog)
#include "tst_geneticsummarydialog.moc"
