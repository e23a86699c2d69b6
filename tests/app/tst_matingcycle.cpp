/*
 * Drives the main window and its Individual Input screen with simulated clicks and key presses. It
 * runs against a demo database built in a temporary folder, then checks the board, the messages
 * raised and the rows written to both matings tables. initTestCase builds the database, imports
 * its settings, picks six unflagged IDs of each sex and opens one window. The three test slots
 * then run in declaration order on that same window, prompter and database, so each starts where
 * the previous one left off. Each modal screen is handled by a zero-delay timer queued before the
 * click that opens it.
 */
#include "app/MainWindow.h"
#include "app/MainWindowFactory.h"
#include "app/cli/CliCommands.h"
#include "board/BoardSheet.h"
#include "board/screens/ReportPrinter.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/DemoDatabase.h"
#include "entry/screens/IndividualInputDialog.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// The operator's whole cycle on the demo database: type the candidates, Proceed, compare the
// board with pairloom-cli propose, mark pairs mated, replace a male, Proceed again around the
// mated pairs, record, and read both matings tables back.
class TestMatingCycle : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Collects the messages raised during the tests, read back through shown(), last() and
    // titles(); queueAnswer supplies the reply to the next question, and clear() empties it
    // between steps.
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;
    DatabaseScreenState m_state;
    MatingDatabase m_screenDb;
    // Built from m_settings, which is declared above it and is therefore constructed first; moving
    // this member above m_settings would hand it an unconstructed object.
    FlagSettings m_flags{m_settings};
    PopulationThresholds m_popRelVals;
    // Held by pointer so the window is only built in initTestCase, after the settings it takes
    // have been imported.
    std::unique_ptr<MainWindow> m_window;
    // Six uppercase IDs of each sex, ordered by ID; the tests use the first five or fewer, and
    // m_males[5] is kept back as the replacement male.
    QStringList m_females, m_males;

    template <typename T>
    static T* child(QWidget* parent, const QString& name) {
        // findChild searches all descendants by objectName and yields null on no match; the
        // warning names the missing widget in the log before the caller dereferences the null
        // pointer.
        T* w = parent->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }

    // Shows the Individual Input screen through "Add Mating Individuals" and runs `action` on
    // it; the action ends with Proceed (which hides the screen) or Cancel.
    void onInputScreen(std::function<void(IndividualInputDialog*)> action) {
        // Set by the queued lambda, so the final check fails if the modal screen never became
        // active and the lambda never ran.
        bool ran = false;
        // Queued before the click: the click opens the modal screen, whose own event loop then
        // runs this timer while the screen is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* input = qobject_cast<IndividualInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(input);
            ran = true;
            action(input);
            // An action that neither proceeded nor cancelled is closed here, so the modal loop
            // ends and the click below returns instead of hanging the test.
            if (input->isVisible())
                input->reject();
        });
        QTest::mouseClick(m_window->findChild<QPushButton*>("addMatingIndividualsButton"),
                          Qt::LeftButton);
        QVERIFY(ran);
    }
    // Types one ID into the current-ID box and adds it; wholeCycle passes females in lower case
    // and still expects the board to match propose on the uppercase IDs.
    static void addCurrent(IndividualInputDialog* input, const QString& id) {
        child<QLineEdit>(input, "individualIdEdit")->setText(id);
        QTest::mouseClick(child<QPushButton>(input, "addCurrentIdButton"), Qt::LeftButton);
    }
    // Family boxes are named familyIdEdit_0, familyIdEdit_1, and so on, by slot; selectAll makes
    // the typed key clicks replace the existing text rather than append to it.
    static void setFamilyId(IndividualInputDialog* input, int i, const QString& text) {
        QLineEdit* box = child<QLineEdit>(input, QStringLiteral("familyIdEdit_%1").arg(i));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // The user guide's pictures come from this cycle when PAIRLOOM_SCREENSHOT_DIR names a folder.
    static void picture(QWidget* screen, const char* name) {
        // With the variable unset nothing is saved; with it set, a PNG that cannot be written
        // fails the test.
        const QString folder = qEnvironmentVariable("PAIRLOOM_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            QVERIFY(screen->grab().save(folder + "/" + QString::fromLatin1(name) + ".png", "PNG"));
    }
    // The board's printed sheet, its PDF page rendered by poppler's pdftoppm.
    void sheetPicture(const char* name) {
        const QString folder = qEnvironmentVariable("PAIRLOOM_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // Only looked up when a screenshot folder is named, so a machine without poppler fails
        // here only in that case.
        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed for the sheet picture");
        const QString pdf = m_dir.filePath("sheet.pdf");
        // The sheet is built from the live board, the database file name and the current time,
        // then written to sheet.pdf inside the temporary folder.
        const Result written = ReportPrinter::writePdf(
            BoardSheet::build(m_window->board(), m_settings.databaseFileName(),
                              QDateTime::currentDateTime()),
            pdf);
        QVERIFY2(written, qPrintable(written.error));
        // -r 60 renders at 60 dpi, and -singlefile writes <name>.png without a page-number suffix;
        // execute returns the tool's exit code, so 0 means the PNG was made.
        QCOMPARE(QProcess::execute(pdftoppm, {"-png", "-r", "60", "-singlefile", pdf,
                                              folder + "/" + QString::fromLatin1(name)}),
                 0);
    }
    // Board widgets are named "<name>_<row>" with zero-based rows, so femaleEdit and row 0 reads
    // femaleEdit_0.
    QString boardText(const QString& name, int r) const {
        return child<QLineEdit>(m_window.get(), QStringLiteral("%1_%2").arg(name).arg(r))->text();
    }

private slots:
    void initTestCase() {
        QString out, err;
        QTextStream o(&out), e(&err);
        const QString path = m_dir.filePath("demo.sqlite");
        // Creates demo.sqlite and writes its settings files into the same temporary folder that
        // every later import reads; 0 means success.
        QCOMPARE(runDemoDatabaseCommand({path, "--settings-dir", m_dir.path()}, o, e), 0);
        const SettingsFolder folder(m_dir.path());
        QVERIFY(importDbaseSettings(folder, m_settings, m_state, m_screenDb, m_prompter).ok);
        QVERIFY(m_flags.importFlagSettings(folder, m_prompter).ok);

        // A separate connection used only to pick candidates, so the screen's connection is not
        // touched.
        MatingDatabase db;
        db.open(path);
        const auto ids = [&](const char* sex) {
            QStringList found;
            for (const DbRow& r :
                 db.query("SELECT \"ID\" FROM \"genetics\" WHERE \"Sex\" = ? AND \"Flag\" IS NULL "
                          "ORDER BY \"ID\" LIMIT 6",
                          {QString::fromLatin1(sex)}))
                found << r.value(0).toString().toUpper();
            return found;
        };
        m_females = ids("F");
        m_males = ids("M");
        // Exactly six of each sex are needed, because wholeCycle uses the sixth male as the
        // replacement.
        QCOMPARE(m_females.size(), 6);
        QCOMPARE(m_males.size(), 6);

        m_window = std::make_unique<MainWindow>(m_prompter, m_settings, folder, StartupReaders{});
        QVERIFY(!setDBase(m_window->database(), m_settings));
        connectInputScreen(*m_window, m_prompter, m_settings, folder,
                           {m_flags, m_popRelVals, nullptr});
        m_window->show();
        m_window->startUp();
        m_window->setReadiness(Readiness::Ready);
        // Messages raised during start-up are dropped, so wholeCycle's check for an empty prompt
        // list sees only Proceed's messages.
        m_prompter.clear();
    }
    void cleanupTestCase() {
        m_window->setQuitAction({});
        m_window.reset();
    }

    void wholeCycle() {
        // "1 to 1", five females and five males.
        QTest::mouseClick(m_window->findChild<QLabel*>("designOptionLabel_0"), Qt::LeftButton);
        m_window->findChild<QComboBox*>("femaleCountCombo")->setCurrentText("5");
        m_window->findChild<QComboBox*>("maleCountCombo")->setCurrentText("5");
        // The first five of each sex; the sixth male stays off the board until a male is replaced.
        const QStringList females = m_females.mid(0, 5);
        const QStringList males = m_males.mid(0, 5);
        onInputScreen([&](IndividualInputDialog* input) {
            for (int i = 0; i < 5; ++i) {
                addCurrent(input, females[i].toLower());
                addCurrent(input, males[i]);
                // Family IDs 1 to 5 go to slots 0 to 4.
                setFamilyId(input, i, QString::number(i + 1));
            }
            picture(input, "individual-input");
            QTest::mouseClick(child<QPushButton>(input, "proceedButton"), Qt::LeftButton);
        });
        // Any message Proceed raised is logged with its title and text before the emptiness check,
        // so a failure shows what was said.
        for (const auto& box : m_prompter.shown())
            qWarning("%s: %s", qPrintable(box.title), qPrintable(box.text));
        QVERIFY(m_prompter.shown().isEmpty());

        // The board agrees with pairloom-cli propose on the same IDs.
        QString out, err;
        QTextStream o(&out), e(&err);
        // Same settings folder, design and IDs as the screen; the command prints JSON whose "rows"
        // array is compared field by field below.
        QCOMPARE(runProposeCommand({"--settings-dir", m_dir.path(), "--design", "1 to 1",
                                    "--females", females.join(','), "--males", males.join(',')},
                                   o, e),
                 0);
        // The stream buffers its writes, so it is flushed before out is parsed.
        o.flush();
        const QJsonArray rows = QJsonDocument::fromJson(out.toUtf8()).object()["rows"].toArray();
        QCOMPARE(rows.size(), 5);
        for (int r = 0; r < 5; ++r) {
            const QJsonObject row = rows[r].toObject();
            QCOMPARE(boardText("femaleEdit", r), row["female"].toString());
            QCOMPARE(boardText("maleEdit", r), row["male"].toString());
            QCOMPARE(boardText("relatednessEdit", r), row["relatedness"].toString());
            // optimized is read from the board model rather than from a widget.
            QCOMPARE(m_window->board().row(r).optimized, row["optimized"].toString());
        }
        picture(m_window.get(), "main-screen");
        sheetPicture("board-sheet");

        // Rows 0 and 2 mated; a male of an unmated row is replaced.
        const BoardRow mated0 = m_window->board().row(0);
        const BoardRow mated2 = m_window->board().row(2);
        QTest::mouseClick(child<QCheckBox>(m_window.get(), "matedCheck_0"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(m_window.get(), "matedCheck_2"), Qt::LeftButton);

        // While they wait, the metric list keeps the board's metric.
        QComboBox* metricList = child<QComboBox>(m_window.get(), "metricCombo");
        // With pairs marked mated but not recorded, picking another metric is refused: the prompt
        // names the board's metric and the list returns to it.
        const QString boardMetric = metricList->currentText();
        QCOMPARE(m_window->board().metric(), boardMetric);
        metricList->setCurrentText("Wang (2002)");
        QCOMPARE(m_prompter.last().title, QString("Record the mated pairs first"));
        QVERIFY(m_prompter.last().text.contains(boardMetric));
        QCOMPARE(metricList->currentText(), boardMetric);
        m_prompter.clear();
        // Row 1 is unmated; its male is the one cleared on the input screen.
        const QString replaced = m_window->board().row(1).shown.maleId;
        onInputScreen([&](IndividualInputDialog* input) {
            // Finds the input-screen slot that holds that male; slot stays -1 and the check fails
            // if no box shows it.
            int slot = -1;
            for (int j = 0; j < 5; ++j) {
                if (child<QLineEdit>(input, QStringLiteral("maleIdEdit_%1").arg(j))->text() ==
                    replaced)
                    slot = j;
            }
            QVERIFY(slot >= 0);
            // Answers the question the clear button asks, declining to give a reason.
            m_prompter.queueAnswer(Prompter::Answer::No); // no reason for clearing
            QTest::mouseClick(
                child<QPushButton>(input, QStringLiteral("clearMaleButton_%1").arg(slot)),
                Qt::LeftButton);
            addCurrent(input, m_males[5]);
            QTest::mouseClick(child<QPushButton>(input, "proceedButton"), Qt::LeftButton);
        });
        // After Proceed the mated rows 0 and 2 keep their pairs, while rows 1, 3 and 4 are paired
        // again around them with the new male and without the cleared one.
        const MatingBoard& board = m_window->board();
        QCOMPARE(board.row(0).shown, mated0.shown);
        QCOMPARE(board.row(2).shown, mated2.shown);
        QVERIFY(board.row(0).mated && board.row(2).mated);
        QStringList newMales;
        for (int r : {1, 3, 4}) {
            QCOMPARE(board.row(r).optimized, QString("REOPTIMIZED"));
            newMales << board.row(r).shown.maleId;
        }
        QVERIFY(newMales.contains(m_males[5]));
        QVERIFY(!newMales.contains(replaced));

        // Record the two mated pairs; the three others are left out after Yes.
        m_prompter.clear();
        // Answers Yes to leaving the three unmated rows out of the record.
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(m_window.get(), "recordMatingsButton"),
                          Qt::LeftButton);
        QCOMPARE(m_prompter.last().title, QString("Update Complete"));
        MatingDatabase db;
        db.open(m_settings.databasePath);
        for (const QString& table : {m_settings.matingsTable, m_settings.matingsNonoptTable}) {
            // The newest batch is the highest Batch value; each table must hold exactly the two
            // mated pairs under it.
            const auto batch = db.query("SELECT MAX(\"Batch\") FROM " + db.quoteName(table));
            const auto recorded =
                db.query("SELECT COUNT(*) FROM " + db.quoteName(table) + " WHERE \"Batch\" = ?",
                         {batch.first().first()});
            QCOMPARE(recorded.first().first().toInt(), 2);
        }
        // Dams of the newest batch; they are uppercased so the comparison does not depend on the
        // case stored in the table.
        const auto dams = db.query("SELECT \"Dam\" FROM " + db.quoteName(m_settings.matingsTable) +
                                   " WHERE \"Batch\" = (SELECT MAX(\"Batch\") FROM " +
                                   db.quoteName(m_settings.matingsTable) + ") ORDER BY \"Dam\"");
        QStringList recordedDams;
        for (const DbRow& r : dams)
            recordedDams << r.value(0).toString().toUpper();
        // Sorted so the order matches the query's ORDER BY on Dam.
        QStringList expected{mated0.shown.femaleId, mated2.shown.femaleId};
        expected.sort();
        QCOMPARE(recordedDams, expected);
    }

    // The batch carries the metric its rows were computed with, not the one the list shows when
    // it is recorded; a reoptimizing Proceed under another metric is refused meanwhile.
    void batchRecordsTheMetricOfItsRows() {
        // The design, 2 by 2 counts and metric are set before Proceed, so the board's rows are
        // computed under Proportion of Shared Alleles.
        QTest::mouseClick(m_window->findChild<QLabel*>("designOptionLabel_0"), Qt::LeftButton);
        m_window->findChild<QComboBox*>("femaleCountCombo")->setCurrentText("2");
        m_window->findChild<QComboBox*>("maleCountCombo")->setCurrentText("2");
        QComboBox* metricList = child<QComboBox>(m_window.get(), "metricCombo");
        metricList->setCurrentText("Proportion of Shared Alleles");
        m_prompter.clear();
        onInputScreen([&](IndividualInputDialog* input) {
            for (int i = 0; i < 2; ++i) {
                addCurrent(input, m_females[i]);
                addCurrent(input, m_males[i]);
                // Families 11 and 12, apart from those recorded by wholeCycle.
                setFamilyId(input, i, QString::number(i + 11));
            }
            QTest::mouseClick(child<QPushButton>(input, "proceedButton"), Qt::LeftButton);
        });
        QCOMPARE(m_window->board().rowsInUse(), 2);
        m_prompter.clear();
        // No pair is mated yet: the list may change.
        metricList->setCurrentText("Ritland (1996)");
        QCOMPARE(m_prompter.shown().size(), 0);
        // With both pairs mated and the list now showing another metric, opening the input screen
        // for a reoptimizing Proceed is refused before any modal screen appears.
        QTest::mouseClick(child<QCheckBox>(m_window.get(), "matedCheck_0"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(m_window.get(), "matedCheck_1"), Qt::LeftButton);
        QTest::mouseClick(m_window->findChild<QPushButton*>("addMatingIndividualsButton"),
                          Qt::LeftButton);
        QCOMPARE(m_prompter.titles(), QStringList{"Record the mated pairs first"});
        QVERIFY(!QApplication::activeModalWidget());

        m_prompter.clear();
        // Both rows are mated, so no answer is queued before recording.
        QTest::mouseClick(child<QPushButton>(m_window.get(), "recordMatingsButton"),
                          Qt::LeftButton);
        QCOMPARE(m_prompter.last().title, QString("Update Complete"));
        MatingDatabase db;
        db.open(m_settings.databasePath);
        // Both tables must hold a single metric for the newest batch, the one the rows were
        // computed with, although the list shows Ritland (1996).
        for (const QString& table : {m_settings.matingsTable, m_settings.matingsNonoptTable}) {
            const QString name = db.quoteName(table);
            const auto metrics =
                db.query("SELECT DISTINCT \"Metric\" FROM " + name +
                         " WHERE \"Batch\" = (SELECT MAX(\"Batch\") FROM " + name + ")");
            QCOMPARE(metrics.size(), 1);
            QCOMPARE(metrics.first().first().toString(), QString("Proportion of Shared Alleles"));
        }
        // Sets the list back to the metric these rows were computed with before the next test.
        metricList->setCurrentText("Proportion of Shared Alleles");
    }

    // A pair mated, and more females chosen while it waits: the next Proceed pairs the new
    // female around the mated row, and the batch holds both under the board's design.
    void moreFemalesAroundAWaitingPair() {
        // One female and two males give a single board row.
        QTest::mouseClick(m_window->findChild<QLabel*>("designOptionLabel_0"), Qt::LeftButton);
        m_window->findChild<QComboBox*>("femaleCountCombo")->setCurrentText("1");
        m_window->findChild<QComboBox*>("maleCountCombo")->setCurrentText("2");
        onInputScreen([&](IndividualInputDialog* input) {
            addCurrent(input, m_females[0]);
            addCurrent(input, m_males[0]);
            addCurrent(input, m_males[1]);
            setFamilyId(input, 0, "21");
            QTest::mouseClick(child<QPushButton>(input, "proceedButton"), Qt::LeftButton);
        });
        // Copied before marking, so the row can be compared after the second Proceed.
        const BoardRow mated = m_window->board().row(0);
        QTest::mouseClick(child<QCheckBox>(m_window.get(), "matedCheck_0"), Qt::LeftButton);

        // Raising the female count while row 0 waits leaves slot 1 free; only the second female
        // and family 22 are entered.
        m_window->findChild<QComboBox*>("femaleCountCombo")->setCurrentText("2");
        m_prompter.clear();
        onInputScreen([&](IndividualInputDialog* input) {
            addCurrent(input, m_females[1]);
            setFamilyId(input, 1, "22");
            QTest::mouseClick(child<QPushButton>(input, "proceedButton"), Qt::LeftButton);
        });
        // The second Proceed raises no message at all.
        QCOMPARE(m_prompter.titles(), QStringList());
        const MatingBoard& board = m_window->board();
        QCOMPARE(board.rowsInUse(), 2);
        QCOMPARE(board.row(0).shown, mated.shown);
        QVERIFY(board.row(0).mated);
        QCOMPARE(board.row(1).shown.femaleId, m_females[1].toUpper());
        QCOMPARE(board.row(1).optimized, QString("REOPTIMIZED"));

        QTest::mouseClick(child<QCheckBox>(m_window.get(), "matedCheck_1"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(m_window.get(), "recordMatingsButton"),
                          Qt::LeftButton);
        QCOMPARE(m_prompter.last().title, QString("Update Complete"));
        MatingDatabase db;
        db.open(m_settings.databasePath);
        const QString name = db.quoteName(m_settings.matingsTable);
        // Rows of the newest batch ordered by Family, so row 0 is family 21 and row 1 is family
        // 22.
        const auto rows = db.query("SELECT \"Family\", \"Mating_Design\" FROM " + name +
                                   " WHERE \"Batch\" = (SELECT MAX(\"Batch\") FROM " + name +
                                   ") ORDER BY \"Family\"");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value(0).toString(), QString("21"));
        QCOMPARE(rows[1].value(0).toString(), QString("22"));
        // The row paired later carries the board's design, 1 to 1.
        QCOMPARE(rows[1].value(1).toString(), QString("1 to 1"));
    }
};

// QTEST_MAIN starts a full QApplication, which the widgets and modal screens need.
QTEST_MAIN(TestMatingCycle)
#include "tst_matingcycle.moc"
