/*
 * Checks the reports an operator reaches: pairloom-cli report run on each engine's recorded
 * batches, and printing the mating board from the main window's menu. Each report test writes the
 * settings of a RecordedBatches fixture into one temporary folder and runs the command through
 * runCli with that folder. The text and CSV results are compared with expected output written by
 * hand, and refusals with their exact error lines. The print test saves the board as a PDF through
 * a scripted file chooser and reads its text back with poppler's tools.
 */
#include "app/MainWindow.h"
#include "app/cli/CliCommands.h"
#include "board/screens/ReportDialog.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"

#include "BoardFixture.h"
#include "ModalWaiter.h"
#include "PdfText.h"
#include "RecordedBatches.h"
#include "ScriptedChooser.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The reports as the operator reaches them: pairloom-cli report on both engines, and Print
// Mating Board from the main screen's Options menu.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void batchAsCsv_data() { addEngineColumn(); }
    void batchAsCsv();
    void batchAsText_data() { addEngineColumn(); }
    void batchAsText();
    void refusals_data();
    void refusals();
    void printBoardFromTheMainScreen();

private:
    // The batches of RecordedBatches on `engine`, their settings in m_dir.
    std::unique_ptr<RecordedBatches> recorded(const QString& engine);
    int report(const QStringList& args, QString* out, QString* err);

    QTemporaryDir m_dir;
};

// Writes the fixture's settings file into m_dir, where the command finds them; a write failure
// aborts the run with qFatal.
std::unique_ptr<RecordedBatches> TestReports::recorded(const QString& engine) {
    auto fx = std::make_unique<RecordedBatches>(engine);
    if (const Result written =
            LineFile::writeLines(m_dir.filePath(SettingsFolder::dbaseSettingsFile),
                                 DemoDatabase::databaseSettingsLines(fx->settings));
        !written)
        qFatal("cannot write the settings: %s", qPrintable(written.error));
    return fx;
}

// Prefixes every call with "report --settings-dir <m_dir>" and flushes both streams, so out and
// err hold the full text when the status is returned.
int TestReports::report(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    const int status = runCli(
        QStringList{u"pairloom-cli"_s, u"report"_s, u"--settings-dir"_s, m_dir.path()} + args, o,
        e);
    o.flush();
    e.flush();
    return status;
}

void TestReports::batchAsCsv() {
    QFETCH(QString, engine);
    const auto fx = recorded(engine);
    QString out;
    QString err;
    QCOMPARE(report({u"--batch"_s, u"1"_s, u"--format"_s, u"csv"_s}, &out, &err), 0);
    QCOMPARE(err, QString());
    // Written by hand from the rows RecordedBatches records; the comment is quoted, its quotes
    // doubled and its line break kept.
    QCOMPARE(out, u"Family,Dam,Dam Pop,Dam Cohort,Dam Loci,Dam Released,Sire,Sire Pop,Sire Cohort,"
                  "Sire Loci,Sire Released,Relatedness,Metric,Design,Optimized,Comments\n"
                  "FAM1,F001,North,,12,No,M001,South,,11,No,0.100,Proportion of Shared Alleles,"
                  "1 to 1,YES,\"Milt thin, \"\"watery\"\"\nre-stripped\"\n"
                  "FAM2,F002,North,,12,Yes,M002,South,,11,No,0.110,Proportion of Shared Alleles,"
                  "1 to 1,YES,\n"
                  "FAM3,F003,North,,12,No,M003,South,,11,No,0.120,Proportion of Shared Alleles,"
                  "1 to 1,YES,\n"_s);

    // The batch of two designs keeps each row's own design.
    out.clear();
    QCOMPARE(report({u"--batch"_s, u"2"_s, u"--format"_s, u"csv"_s}, &out, &err), 0);
    // Empty lines are dropped, so the header and two rows give three lines.
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), u"A1,D21,,,,No,D21-S,,,,No,0.250,,1 to 1,,"_s);
    // The second row keeps its own 2 to 2 design, shows NA for relatedness, and leaves its empty
    // fields blank.
    QCOMPARE(lines.at(2), u"B1,D22,,,,No,D22-S,,,,No,NA,,2 to 2,,"_s);
}

void TestReports::batchAsText() {
    QFETCH(QString, engine);
    const auto fx = recorded(engine);
    QString out;
    QString err;
    // "last" is the newest batch: 2, of two designs.
    QCOMPARE(report({u"--batch"_s, u"last"_s}, &out, &err), 0);
    QCOMPARE(err, QString());
    QStringList lines;
    for (const QString& line : out.split(u'\n'))
        lines << line.simplified();
    for (const QString& expected : {u"Batch: 2"_s, u"Recorded: 05/01/2024 10:30:00"_s,
                                    u"Pairs: 2"_s, u"Design: 1 to 1, 2 to 2"_s, u"Design: 2 to 2"_s,
                                    u"Relatedness: NA"_s, u"Average relatedness: 0.250"_s,
                                    u"Average relatedness as entered (matings_nonopt): 0.350"_s})
        QVERIFY2(lines.contains(expected), qPrintable(expected + u" is not in:\n"_s + out));

    // The comment's second line stays under its first.
    out.clear();
    QCOMPARE(report({u"--batch"_s, u"1"_s, u"--format"_s, u"text"_s}, &out, &err), 0);
    QVERIFY2(out.contains(u"  Comments:      Milt thin, \"watery\"\n"
                          "                 re-stripped\n"_s),
             qPrintable(out));
}

void TestReports::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::newRow("batch not recorded")
        << QStringList{u"--batch"_s, u"7"_s}
        << u"report: batch 7 is not recorded in the table 'matings'\n"_s;
    // Each refusal exits with 2, writes nothing to standard output and writes one error line.
    QTest::newRow("no batch") << QStringList{} << u"report: --batch is missing\n"_s;
    QTest::newRow("batch not a number")
        << QStringList{u"--batch"_s, u"first"_s}
        << u"report: --batch must be a batch number or \"last\", not \"first\"\n"_s;
    QTest::newRow("format") << QStringList{u"--batch"_s, u"1"_s, u"--format"_s, u"pdf"_s}
                            << u"report: --format must be \"csv\" or \"text\", not \"pdf\"\n"_s;
}

void TestReports::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    // Every refusal row runs against the sqlite engine only.
    const auto fx = recorded(u"sqlite"_s);
    QString out;
    QString error;
    QCOMPARE(report(args, &out, &error), 2);
    QCOMPARE(out, QString());
    QCOMPARE(error, err);
}

void TestReports::printBoardFromTheMainScreen() {
    if (!PdfText::available())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    ScriptedPrompter prompter;
    DatabaseSettings settings;
    settings.databasePath = u"/data/hatchery.sqlite"_s;
    ScriptedChooser chooser;
    const QDateTime now(QDate(2024, 5, 2), QTime(7, 15));
    // A fixed clock, so the sheet's printed time is known: 2024-05-02 07:15 prints as 05/02/2024
    // 07:15:00.
    MainWindow w(prompter, settings, SettingsFolder(m_dir.path()), {}, [now] { return now; });
    w.setFileChooser(chooser);
    auto* print = w.findChild<QAction*>(u"printBoard"_s);
    QCOMPARE(print->text(), u"&Print Mating Board..."_s);
    QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The action stays disabled until the board has rows.
    QVERIFY(!print->isEnabled());
    fillTestBoard(w.board(), 2);
    QVERIFY(print->isEnabled());

    QTemporaryDir dir;
    // The path the chooser returns when the dialog asks where to save the PDF.
    chooser.answers << dir.filePath(u"board.pdf"_s);
    // Queued before the trigger: once the report dialog is modal, it saves the PDF and then
    // closes.
    onNextModal<ReportDialog>([](ReportDialog* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(u"savePdfButton"_s), Qt::LeftButton);
        dialog->reject();
    });
    print->trigger();
    const QString text = PdfText::text(dir.filePath(u"board.pdf"_s));
    // The sheet must show its title, the database file name, the fixed time and entries from the
    // filled rows.
    for (const QString& e : {u"Mating Board"_s, u"hatchery.sqlite"_s, u"05/02/2024 07:15:00"_s,
                             u"F001"_s, u"M002"_s, u"FAM2"_s})
        QVERIFY2(text.contains(e), qPrintable(e + u" is not in: "_s + text));
    // Printing raises no message.
    QCOMPARE(prompter.shown().size(), 0);

    // Recording empties the board: nothing left to print.
    w.board().hideRowsFrom(0);
    QVERIFY(!print->isEnabled());
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
