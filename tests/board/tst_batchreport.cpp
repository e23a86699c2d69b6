/*
 * Checks the batch report and the board sheet end to end. BatchReport reads batch summaries and
 * one batch's rows, header and footer from a RecordedBatches fixture, once per database engine
 * named by addEngineColumn. ReportWriter turns a ReportDocument into plain text or CSV. The
 * dialogs save a document to PDF at the path a scripted chooser gives, and PdfText reads the file
 * back. Tests that need the poppler tools skip when they are absent, and a PDF that cannot be
 * written is reported through the prompter as well as by savePdf returning false.
 */
#include "board/BatchReport.h"
#include "board/BoardSheet.h"
#include "board/ReportDocument.h"
#include "board/screens/BatchReportDialog.h"
#include "board/screens/ReportDialog.h"

#include "BoardFixture.h"
#include "PdfText.h"
#include "RecordedBatches.h"
#include "ScriptedChooser.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The batch report read from the matings tables, the text and CSV writers, and the board's sheet
// and the batch report written to PDF and read back.
class TestBatchReport : public QObject {
    Q_OBJECT
private slots:
    void writers();
    void batchesNewestFirst_data() { addEngineColumn(); }
    void batchesNewestFirst();
    void recordedBatch_data() { addEngineColumn(); }
    void recordedBatch();
    void batchOfTwoDesigns_data() { addEngineColumn(); }
    void batchOfTwoDesigns();
    void batchPdfHoldsEveryIdAndComment();
    void boardSheetOnOnePage();
    void pdfThatCannotBeWrittenIsReported();
};

namespace {

// Searches the header before the footer and returns the first match. An absent label yields a
// marker that names it, so a failing QCOMPARE shows which field was missing rather than an empty
// value.
QString field(const ReportDocument& d, const QString& label) {
    for (const ReportField& f : d.header + d.footer) {
        if (f.label == label)
            return f.value;
    }
    return u"(no field %1)"_s.arg(label);
}

} // namespace

void TestBatchReport::writers() {
    ReportDocument d;
    d.title = u"Sheet"_s;
    // Header labels are padded to the longest one. "Long label:" is 11 characters plus a space, so
    // values and their continuation lines start at column 12, and an empty value leaves just
    // "Empty:". The title is underlined with one "=" per character, five for "Sheet".
    d.header = {{u"A"_s, u"1"_s}, {u"Long label"_s, u"x\ny"_s}, {u"Empty"_s, QString()}};
    // Row labels follow the same rule per column: "Note:" is the longest, so the output reads "
    // C1:   v".
    d.columns = {{u"C1"_s}, {u"Box"_s, true}, {u"Note"_s}};
    // The Box column shows "[ ]" in the text whatever the value, but the CSV writes "ignored"
    // unchanged.
    d.rows = {{u"v"_s, u"ignored"_s, u"a, \"b\"\nc"_s}};
    d.footer = {{u"Avg"_s, u"0.5"_s}};
    // Both expected texts are written by hand from the layout the writers promise.
    QCOMPARE(ReportWriter::text(d), u"Sheet\n"
                                    "=====\n\n"
                                    "A:          1\n"
                                    "Long label: x\n"
                                    "            y\n"
                                    "Empty:\n"
                                    "\nRow 1\n"
                                    "  C1:   v\n"
                                    "  Box:  [ ]\n"
                                    "  Note: a, \"b\"\n"
                                    "        c\n"
                                    "\nAvg: 0.5\n"_s);
    // The CSV holds only the column names and the rows, with no title, header or footer. The note
    // is quoted because it holds a comma, a quote and a line break, and its inner quotes are
    // doubled.
    QCOMPARE(ReportWriter::csv(d), u"C1,Box,Note\nv,ignored,\"a, \"\"b\"\"\nc\"\n"_s);
}

void TestBatchReport::batchesNewestFirst() {
    QFETCH(QString, engine);
    RecordedBatches fx(engine);
    const QList<BatchSummary> batches = BatchReport::batches(fx.db, fx.settings);
    // Each summary holds the batch number, the time recorded and the pair count, with the newest
    // batch first.
    QCOMPARE(batches, (QList<BatchSummary>{{2, QDateTime(QDate(2024, 5, 1), QTime(10, 30)), 2},
                                           {1, QDateTime(QDate(2024, 4, 30), QTime(9, 0)), 3}}));
    // The time is written month first, so the first of May shows as 05/01/2024.
    QCOMPARE(BatchReport::summaryText(batches.first()),
             u"Batch 2 - 05/01/2024 10:30:00 - 2 pairs"_s);
    // The fixture has no batch 3, so build returns an empty result.
    QVERIFY(!BatchReport::build(fx.db, fx.settings, 3));
}

void TestBatchReport::recordedBatch() {
    QFETCH(QString, engine);
    RecordedBatches fx(engine);
    const auto report = BatchReport::build(fx.db, fx.settings, 1);
    QVERIFY(report);
    const QString metric = u"Proportion of Shared Alleles"_s;
    // The rows as fillTestBoard and RecordedBatches made them; cohorts are not used.
    const QList<QStringList> expected{
        {u"FAM1"_s, u"F001"_s, u"North"_s, QString(), u"12"_s, u"No"_s, u"M001"_s, u"South"_s,
         QString(), u"11"_s, u"No"_s, u"0.100"_s, metric, u"1 to 1"_s, u"YES"_s,
         RecordedBatches::awkwardComment},
        {u"FAM2"_s, u"F002"_s, u"North"_s, QString(), u"12"_s, u"Yes"_s, u"M002"_s, u"South"_s,
         QString(), u"11"_s, u"No"_s, u"0.110"_s, metric, u"1 to 1"_s, u"YES"_s, QString()},
        {u"FAM3"_s, u"F003"_s, u"North"_s, QString(), u"12"_s, u"No"_s, u"M003"_s, u"South"_s,
         QString(), u"11"_s, u"No"_s, u"0.120"_s, metric, u"1 to 1"_s, u"YES"_s, QString()},
    };
    // Index 11 is the relatedness value, 12 the metric and 13 the design; batchOfTwoDesigns reads
    // the same three columns.
    QCOMPARE(report->rows, expected);
    QCOMPARE(field(*report, u"Batch"_s), u"1"_s);
    QCOMPARE(field(*report, u"Recorded"_s), u"04/30/2024 09:00:00"_s);
    QCOMPARE(field(*report, u"Pairs"_s), u"3"_s);
    QCOMPARE(field(*report, u"Design"_s), u"1 to 1"_s);
    QCOMPARE(field(*report, u"Metric"_s), metric);
    // By hand: (0.100 + 0.110 + 0.120) / 3 and, as entered, (0.300 + 0.310 + 0.320) / 3.
    QCOMPARE(field(*report, u"Average relatedness"_s), u"0.110"_s);
    QCOMPARE(field(*report, u"Average relatedness as entered (matings_nonopt)"_s), u"0.310"_s);
}

void TestBatchReport::batchOfTwoDesigns() {
    QFETCH(QString, engine);
    RecordedBatches fx(engine);
    const auto report = BatchReport::build(fx.db, fx.settings, 2);
    QVERIFY(report);
    QCOMPARE(report->rows.size(), 2);
    // In batch 2 the metric column is empty on both rows, and the second pair has NA for
    // relatedness.
    QCOMPARE(report->rows.at(0).mid(11, 3), (QStringList{u"0.250"_s, QString(), u"1 to 1"_s}));
    QCOMPARE(report->rows.at(1).mid(11, 3), (QStringList{u"NA"_s, QString(), u"2 to 2"_s}));
    // Both designs are listed, joined by a comma and a space.
    QCOMPARE(field(*report, u"Design"_s), u"1 to 1, 2 to 2"_s);
    // By hand: the NA row has no value to count; as entered (0.500 + 0.200) / 2.
    QCOMPARE(field(*report, u"Average relatedness"_s), u"0.250"_s);
    QCOMPARE(field(*report, u"Average relatedness as entered (matings_nonopt)"_s), u"0.350"_s);
}

void TestBatchReport::batchPdfHoldsEveryIdAndComment() {
    if (!PdfText::available())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    RecordedBatches fx(u"sqlite"_s);
    ScriptedChooser chooser;
    BatchReportDialog dialog(fx.db, fx.settings, fx.prompter, chooser);
    // load fills the batch list newest first, so index 1 below selects batch 1.
    QVERIFY(dialog.load());
    auto* combo = dialog.findChild<QComboBox*>(u"batchCombo"_s);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), u"Batch 2 - 05/01/2024 10:30:00 - 2 pairs"_s);
    combo->setCurrentIndex(1);

    QTemporaryDir dir;
    // The answer has no extension but the file read back is batch1.pdf, so the dialog adds ".pdf".
    chooser.answers << dir.filePath(u"batch1"_s);
    QTest::mouseClick(dialog.findChild<QPushButton*>(u"savePdfButton"_s), Qt::LeftButton);
    // No prompt means the save finished without an error message.
    QCOMPARE(fx.prompter.shown().size(), 0);
    const QString text = PdfText::text(dir.filePath(u"batch1.pdf"_s));
    for (const QString& id : {u"FAM1"_s, u"FAM2"_s, u"FAM3"_s, u"F001"_s, u"F002"_s, u"F003"_s,
                              u"M001"_s, u"M002"_s, u"M003"_s, u"0.310"_s, u"Batch Report"_s})
        QVERIFY2(text.contains(id), qPrintable(id + u" is not in: "_s + text));
    // The comment is compared simplified because pdftotext's output need not keep its line breaks
    // and runs of spaces.
    QVERIFY2(text.contains(RecordedBatches::awkwardComment.simplified()), qPrintable(text));
}

void TestBatchReport::boardSheetOnOnePage() {
    if (!PdfText::available())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    // A full board, every row with two long warnings and a comment: still one sheet.
    MatingBoard board;
    // Every row is filled, so the sheet is tested at its fullest.
    fillTestBoard(board, MatingBoard::rowCount);
    QStringList warnings;
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        BoardRow row = board.row(r);
        const QString first = u"Relatedness of pair %1 is above the threshold of 0.250 for the "
                              "population North."_s.arg(r + 1);
        // The number is padded to three digits with zeros, so r = 0 gives F001 and M001.
        const QString second =
            u"F%1 was mated with M%1 on 04/30/2024 and again on 05/01/2024."_s.arg(
                r + 1, 3, 10, QLatin1Char('0'));
        warnings << first << second;
        // Each warning is followed by a blank line, the same layout fillMarkedBoard uses for flag
        // text.
        row.flagText = first + u"\n\n"_s + second + u"\n\n"_s;
        board.fillRow(r, row);
        // setCommentRow picks the row that the next addComment goes to.
        board.setCommentRow(r);
        board.addComment(u"Eggs of female %1, tray %2"_s.arg(r + 1).arg(20 + r));
    }
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    ReportDialog dialog(u"Print Mating Board"_s, prompter, chooser);
    dialog.setDocument(
        BoardSheet::build(board, u"hatchery.sqlite"_s, QDateTime(QDate(2024, 5, 2), QTime(7, 15))));
    QTemporaryDir dir;
    chooser.answers << dir.filePath(u"sheet.pdf"_s);
    // savePdf writes to the path the scripted chooser supplies and returns whether it succeeded.
    QVERIFY(dialog.savePdf());

    const QString pdf = dir.filePath(u"sheet.pdf"_s);
    QCOMPARE(PdfText::pages(pdf), 1);
    const QString text = PdfText::text(pdf);
    QStringList expected{u"hatchery.sqlite"_s, u"05/02/2024 07:15:00"_s, u"1 to 1"_s,
                         u"Proportion of Shared Alleles"_s};
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        // This uses the same zero padding as the tags, so row 10 becomes 010.
        const QString n = QString::number(r + 1).rightJustified(3, u'0');
        expected << u"FAM%1"_s.arg(r + 1) << u"F"_s + n << u"M"_s + n
                 << u"Eggs of female %1, tray %2"_s.arg(r + 1).arg(20 + r);
    }
    for (const QString& e : expected + warnings)
        QVERIFY2(text.contains(e), qPrintable(e + u" is not in: "_s + text));
    // Ten rows of three empty boxes to tick by hand.
    QCOMPARE(text.count(u"\u2610"_s), 3 * MatingBoard::rowCount);
}

void TestBatchReport::pdfThatCannotBeWrittenIsReported() {
    MatingBoard board;
    fillTestBoard(board, 2);
    ScriptedPrompter prompter;
    ScriptedChooser chooser;
    ReportDialog dialog(u"Print Mating Board"_s, prompter, chooser);
    dialog.setDocument(BoardSheet::build(board, u"x.sqlite"_s, QDateTime::currentDateTime()));
    QTemporaryDir dir;
    // The folder does not exist inside the temporary directory, so the write has to fail.
    const QString path = dir.filePath(u"no-such-folder/sheet.pdf"_s);
    chooser.answers << path;
    QVERIFY(!dialog.savePdf());
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.last().icon, Prompter::Icon::Critical);
    QVERIFY2(prompter.last().text.contains(path), qPrintable(prompter.last().text));
    // The message carries the system's own error text as well as the path.
    QVERIFY2(prompter.last().text.contains(u"No such file or directory"_s),
             qPrintable(prompter.last().text));
    // A failed save leaves no partial file behind.
    QVERIFY(!QFile::exists(path));
}

// QTEST_MAIN creates a QApplication, which the dialogs need.
QTEST_MAIN(TestBatchReport)
#include "tst_batchreport.moc"
