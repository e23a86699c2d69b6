/*
 * Tests the Plan the Spawn Day screen against a demo database that is built once for the whole
 * run. initTestCase writes the database and its settings into a temporary folder through the
 * command-line demo command, then loads those settings. Each test builds its own dialog from fresh
 * prompter, chooser, flags, thresholds and board objects. It finds the widgets by object name and
 * drives them with selections and mouse clicks. One test picks animals, plans the pairs and sends
 * them to the board; the other feeds tags through a TagRouter and checks which ID list or status
 * line receives each one.
 */
#include "app/cli/CliCommands.h"
#include "board/MatingBoard.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "entry/TagRouter.h"
#include "entry/screens/SpawnDayPlanDialog.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The Plan the Spawn Day screen on the demo database: pick, plan, send to the board.
class tst_SpawnDayPlanDialog : public QObject {
    Q_OBJECT
private slots:
    // Runs once before both tests; the m_dir and m_settings it fills are shared by them, so the
    // demo database must exist before either test runs.
    void initTestCase();
    void planFromPickedAnimalsAndSendToBoard();
    void scannedTagsJoinTheirSide();

private:
    // Holds the demo database and its settings files for the whole run; the folder goes away with
    // the test object.
    QTemporaryDir m_dir;
    DatabaseSettings m_settings;
};

void tst_SpawnDayPlanDialog::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    // The command gets the database path and a settings folder; its output and errors go into out
    // and err, and 0 is its success exit code.
    QCOMPARE(runDemoDatabaseCommand(
                 {m_dir.filePath(u"demo.sqlite"_s), u"--settings-dir"_s, m_dir.path()}, o, e),
             0);
    ScriptedPrompter prompter;
    MatingDatabase db;
    // The MatingDatabase is only a parameter for loading; a non-empty genetics table name shows
    // that settings were found in the folder.
    m_settings = loadDbaseSettings(SettingsFolder(m_dir.path()), db, prompter).settings;
    QVERIFY(!m_settings.geneticsTable.isEmpty());
}

void tst_SpawnDayPlanDialog::planFromPickedAnimalsAndSendToBoard() {
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    FlagSettings flags(m_settings);
    PopulationThresholds thresholds;
    MatingBoard board;
    SpawnDayPlanDialog dialog({m_settings, flags, thresholds, RelatednessMetric::SharedAlleles,
                               RelatednessMetric::SharedAlleles, board, prompter, chooser});
    QVERIFY(dialog.load());

    // Twelve females and twelve males of the first population, picked from the table.
    auto* table = dialog.findChild<QTableWidget*>(u"candidateTable"_s);
    auto* sex = dialog.findChild<QComboBox*>(u"sexFilter"_s);
    auto* population = dialog.findChild<QComboBox*>(u"populationFilter"_s);
    QVERIFY(table && sex && population);
    population->setCurrentIndex(1);
    // Each pair is a sex filter index and the button that moves the selected rows into that side's
    // list: index 1 for females, 2 for males.
    for (const auto& [sexIndex, button] :
         {std::pair{1, u"addFemalesButton"_s}, std::pair{2, u"addMalesButton"_s}}) {
        sex->setCurrentIndex(sexIndex);
        // Twelve candidates of this sex must exist, or the line counts checked below could not
        // come out right.
        QVERIFY(table->rowCount() >= 12);
        // Clearing first keeps rows picked for the females from being added again on the males'
        // turn.
        table->clearSelection();
        // Select | Rows adds each whole row to the selection instead of replacing it, so rows 0 to
        // 11 end up selected together.
        for (int r = 0; r < 12; ++r)
            table->selectionModel()->select(table->model()->index(r, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Twelve IDs, one per line with no trailing line break, give eleven line breaks.
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(u"femaleIdsEdit"_s)->toPlainText().count(u'\n'), 11);
    QCOMPARE(dialog.findChild<QPlainTextEdit*>(u"maleIdsEdit"_s)->toPlainText().count(u'\n'), 11);

    QTest::mouseClick(dialog.findChild<QPushButton*>(u"planButton"_s), Qt::LeftButton);
    auto* plan = dialog.findChild<QTableWidget*>(u"planTable"_s);
    // One plan row for each pair: twelve females with twelve males give twelve rows.
    QCOMPARE(plan->rowCount(), 12);
    QVERIFY(dialog.currentPlan() && dialog.currentPlan()->provenOptimal);

    // Ten pairs go to the board, two stay in the plan.
    const BoardPair first = dialog.currentPlan()->pairs.at(0).pair;
    const BoardPair tenth = dialog.currentPlan()->pairs.at(9).pair;
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"sendToBoardButton"_s), Qt::LeftButton);
    // Ten rows go to the board and two stay; the design is set to one-to-one.
    QCOMPARE(board.rowsInUse(), 10);
    QCOMPARE(board.matingDesign(), u"1 to 1"_s);
    QCOMPARE(plan->rowCount(), 2);
    // The plan order is kept on the board: plan pair 0 lands in board row 0 and pair 9 in row 9.
    QCOMPARE(board.row(0).shown, first);
    QCOMPARE(board.row(9).shown, tenth);
    // A mated row not yet recorded stops the next sending.
    board.setMated(0, true);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"sendToBoardButton"_s), Qt::LeftButton);
    // The refusal comes as a prompter message titled Send to Board, and the two plan rows stay
    // unsent.
    QCOMPARE(prompter.last().title, u"Send to Board"_s);
    QCOMPARE(plan->rowCount(), 2);
}

// Tags come through the router while the screen is shown: the genetics table's sex decides the
// list; an unknown tag or one scanned twice is said on the status line, never in a box.
void tst_SpawnDayPlanDialog::scannedTagsJoinTheirSide() {
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    FlagSettings flags(m_settings);
    PopulationThresholds thresholds;
    MatingBoard board;
    TagRouter router;
    // Read by the callback given to setTagRouter on each tag, so changing it later changes how the
    // next tag is read.
    bool withPrefix = true;
    {
        // Built in its own scope so that it is destroyed before the final route call.
        SpawnDayPlanDialog dialog({m_settings, flags, thresholds, RelatednessMetric::SharedAlleles,
                                   RelatednessMetric::SharedAlleles, board, prompter, chooser});
        QVERIFY(dialog.load());
        // Registers the screen with the router; the callback tells it whether scanned tags carry
        // the prefix.
        dialog.setTagRouter(&router, [&] { return withPrefix; });
        auto* table = dialog.findChild<QTableWidget*>(u"candidateTable"_s);
        auto* sex = dialog.findChild<QComboBox*>(u"sexFilter"_s);
        auto* females = dialog.findChild<QPlainTextEdit*>(u"femaleIdsEdit"_s);
        auto* males = dialog.findChild<QPlainTextEdit*>(u"maleIdsEdit"_s);
        auto* status = dialog.findChild<QLabel*>(u"statusLabel"_s);
        QVERIFY(status);
        sex->setCurrentIndex(1);
        // The first row of each filtered list gives one real female ID and one real male ID to
        // scan.
        const QString female = table->item(0, 0)->text();
        sex->setCurrentIndex(2);
        const QString male = table->item(0, 0)->text();

        // Not shown: the router does not take the tag.
        QVERIFY(!router.route(female));
        // Only once the screen is exposed does the router find it shown and take tags.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // A lower-case scan still lands in the male list, written as the table has it, so the
        // lookup ignores case.
        QVERIFY(router.route(male.toLower()));
        // QTRY waits because the router hands the tag over on a later event-loop turn.
        QTRY_COMPARE(males->toPlainText(), male);
        QVERIFY(router.route(female));
        QTRY_COMPARE(females->toPlainText(), female);
        // The second scan of the same female is still taken by the router; the dialog only reports
        // it on the status line.
        QVERIFY(router.route(female));
        QTRY_VERIFY(status->text().contains(u"already"_s));
        QCOMPARE(females->toPlainText(), female);

        // Without the prefix only the tag's last ten characters are the ID.
        withPrefix = false;
        // With the prefix off, only the last ten characters, "0000000000", are looked up, and the
        // status message quotes exactly that.
        QVERIFY(router.route(u"985.0000000000"_s));
        QTRY_COMPARE(status->text(), u"0000000000 is not in the genetics table."_s);
        QCOMPARE(females->toPlainText(), female);
        QCOMPARE(males->toPlainText(), male);
        QVERIFY(prompter.shown().isEmpty());
    }
    // A closed screen takes no more tags.
    QVERIFY(!router.route(u"985.0000000000"_s));
}

QTEST_MAIN(tst_SpawnDayPlanDialog)
#include "tst_spawndayplandialog.moc"
