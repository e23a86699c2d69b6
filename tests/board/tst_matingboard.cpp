/*
 * Checks MatingBoard through its public calls alone. It covers which colour each box of a row
 * takes from the scanned ID and the mated mark, and which rows count as in use. It also checks
 * what survives a refill, a hide or the clear after recording, and when rowChanged is emitted.
 * Every slot builds a fresh board, so no state passes between tests. The cases show that a colour
 * is worked out on a scan or a change of mark, never on a refill, so each check reads a colour
 * after the call that sets it.
 */
#include "board/MatingBoard.h"

#include <QSignalSpy>
#include <QTest>

// BoxColour must be a registered metatype for QTest::addColumn and QFETCH to carry it in the data
// table of matedColourRule.
Q_DECLARE_METATYPE(BoxColour)

namespace {

// The natural pair is a copy of the shown one, so a test reading either side sees the same IDs;
// the family ID is "F-" plus the female, e.g. "F-A2" for pairRow("A2", "B2").
BoardRow pairRow(const QString& female, const QString& male) {
    BoardRow row;
    row.familyId = QStringLiteral("F-") + female;
    row.maleNumber = QStringLiteral("1");
    row.shown.femaleId = female;
    row.shown.maleId = male;
    row.shown.relatedness = QStringLiteral("0.250");
    row.natural = row.shown;
    row.optimized = QStringLiteral("YES");
    return row;
}

// Three rows in use: A1 x B1, A2 x B2, A3 x B3.
void fillThree(MatingBoard& board) {
    // Only rows 0 to 2 are filled; rows 3 and on stay out of use, which the tests on hidden and
    // unused rows rely on.
    for (int r = 0; r < 3; ++r)
        board.fillRow(r,
                      pairRow(QStringLiteral("A%1").arg(r + 1), QStringLiteral("B%1").arg(r + 1)));
}

} // namespace

class TestMatingBoard : public QObject {
    Q_OBJECT
private slots:
    void startsEmpty();
    void matedColourRule_data();
    void matedColourRule();
    void highlightMovesAndIsExact();
    void highlightSkipsRowsOutOfUse();
    void refillKeepsMarksHighlightAndComment();
    void hideRowsFromTakesRowsOutOfUse();
    void rowsInUseAndMatedCount();
    void comments();
    void clearAfterRecording();
    void signalsFollowChanges();
};

// A new board numbers its males 1 to rowCount as text and has no average shown, no marks and no
// comments.
void TestMatingBoard::startsEmpty() {
    MatingBoard board;
    QCOMPARE(board.rowsInUse(), 0);
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        QVERIFY(!board.row(r).inUse);
        QVERIFY(!board.isMated(r));
        QCOMPARE(board.row(r).maleNumber, QString::number(r + 1));
        QCOMPARE(board.comment(r), QString());
        QCOMPARE(board.femaleColour(r), BoxColour::Window);
    }
    QVERIFY(!board.averageShown());
}

// Each case scans one ID and then sets or leaves the mark on row 0 (A1 x B1). A mark alone turns
// all three boxes red, a scan alone turns the matching box yellow, and both together turn the
// scanned box orange and the rest red.
void TestMatingBoard::matedColourRule_data() {
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("mated");
    QTest::addColumn<BoxColour>("female");
    QTest::addColumn<BoxColour>("male");
    QTest::addColumn<BoxColour>("relatedness");

    QTest::newRow("plain") << QString() << false << BoxColour::Window << BoxColour::Window
                           << BoxColour::Window;
    QTest::newRow("plain mated") << QString() << true << BoxColour::Red << BoxColour::Red
                                 << BoxColour::Red;
    QTest::newRow("female scanned")
        << "A1" << false << BoxColour::Yellow << BoxColour::Window << BoxColour::Window;
    QTest::newRow("female scanned, mated")
        << "A1" << true << BoxColour::Orange << BoxColour::Red << BoxColour::Red;
    QTest::newRow("male scanned, mated")
        << "B1" << true << BoxColour::Red << BoxColour::Orange << BoxColour::Red;
}

void TestMatingBoard::matedColourRule() {
    QFETCH(QString, scanned);
    QFETCH(bool, mated);
    QFETCH(BoxColour, female);
    QFETCH(BoxColour, male);
    QFETCH(BoxColour, relatedness);

    MatingBoard board;
    fillThree(board);
    board.highlightTag(scanned);
    board.setMated(0, mated);
    QCOMPARE(board.femaleColour(0), female);
    QCOMPARE(board.maleColour(0), male);
    QCOMPARE(board.relatednessColour(0), relatedness);

    // Clearing the mark brings back the colours of the scan alone.
    board.setMated(0, false);
    // Clearing the mark is enough to recompute: with no new scan the scanned box falls back to
    // yellow and relatedness to Window.
    QCOMPARE(board.femaleColour(0), scanned == "A1" ? BoxColour::Yellow : BoxColour::Window);
    QCOMPARE(board.maleColour(0), scanned == "B1" ? BoxColour::Yellow : BoxColour::Window);
    QCOMPARE(board.relatednessColour(0), BoxColour::Window);
}

void TestMatingBoard::highlightMovesAndIsExact() {
    MatingBoard board;
    fillThree(board);
    board.fillRow(3, pairRow(QStringLiteral("B2"), QStringLiteral("A9"))); // B2 also as a female
    board.setMated(1, true);

    // B2 is the male of the marked row 1 and the female of the unmarked row 3, so one scan gives
    // orange on one row and yellow on the other. Row 1's female box stays red because only the box
    // holding the scanned ID is highlighted.
    board.highlightTag(QStringLiteral("B2"));
    QCOMPARE(board.maleColour(1), BoxColour::Orange);
    QCOMPARE(board.femaleColour(3), BoxColour::Yellow);
    QCOMPARE(board.femaleColour(1), BoxColour::Red);

    // A new ID moves the highlight; a partial or lower-case ID matches nothing.
    board.highlightTag(QStringLiteral("A1"));
    QCOMPARE(board.femaleColour(0), BoxColour::Yellow);
    QCOMPARE(board.maleColour(1), BoxColour::Red);
    QCOMPARE(board.femaleColour(3), BoxColour::Window);
    // Matching is whole and case-sensitive: "A" does not hit "A1", neither does "a1", and an empty
    // ID leaves no box highlighted.
    for (const QString& id : {QStringLiteral("A"), QStringLiteral("a1"), QString()}) {
        board.highlightTag(id);
        for (int r = 0; r < 4; ++r) {
            QVERIFY(board.femaleColour(r) != BoxColour::Yellow);
            QVERIFY(board.maleColour(r) != BoxColour::Orange);
        }
    }
}

void TestMatingBoard::highlightSkipsRowsOutOfUse() {
    MatingBoard board;
    fillThree(board);
    board.highlightTag(QStringLiteral("A3"));
    QCOMPARE(board.femaleColour(2), BoxColour::Yellow);
    // Row 2 leaves use while still yellow from the A3 scan.
    board.hideRowsFrom(2);
    // The hidden row is not looked at by later scans: its colour stays until it is in use again.
    board.highlightTag(QStringLiteral("A1"));
    QCOMPARE(board.femaleColour(2), BoxColour::Yellow);
    QCOMPARE(board.femaleColour(0), BoxColour::Yellow);
}

void TestMatingBoard::refillKeepsMarksHighlightAndComment() {
    MatingBoard board;
    fillThree(board);
    board.setMated(0, true);
    board.setReleasedFemale(0, true);
    board.setReleasedMale(1, true);
    board.highlightTag(QStringLiteral("A1"));
    board.setCommentRow(0);
    board.addComment(QStringLiteral("late spawn"));

    // The refill swaps the IDs of rows 0 and 1 but keeps their marks, released flags, comment and
    // current colours.
    board.fillRow(0, pairRow(QStringLiteral("C1"), QStringLiteral("D1")));
    board.fillRow(1, pairRow(QStringLiteral("C2"), QStringLiteral("D2")));
    QCOMPARE(board.row(0).shown.femaleId, QStringLiteral("C1"));
    QVERIFY(board.isMated(0));
    QVERIFY(board.row(0).releasedFemale);
    QVERIFY(board.row(1).releasedMale);
    QCOMPARE(board.comment(0), QStringLiteral("late spawn"));
    // The colour changes with the next scan, not with the refill.
    QCOMPARE(board.femaleColour(0), BoxColour::Orange);
    // C1 is now the scanned female of a marked row, so the box is orange again. A scan of X, an ID
    // on no row, leaves only the mark, which gives red.
    board.highlightTag(QStringLiteral("C1"));
    QCOMPARE(board.femaleColour(0), BoxColour::Orange);
    board.highlightTag(QStringLiteral("X"));
    QCOMPARE(board.femaleColour(0), BoxColour::Red);
}

void TestMatingBoard::hideRowsFromTakesRowsOutOfUse() {
    MatingBoard board;
    fillThree(board);
    board.setMated(2, true);
    // Row 0 stays in use; rows 1 and up lose their shown IDs, and row 2's mark stops counting
    // although it stays set.
    board.hideRowsFrom(1);
    QCOMPARE(board.rowsInUse(), 1);
    QCOMPARE(board.row(2).shown.femaleId, QString());
    QCOMPARE(board.row(2).shown.maleId, QString());
    QVERIFY(board.row(2).mated); // marks keep their values
    QCOMPARE(board.matedRowsInUse(), 0);
}

void TestMatingBoard::rowsInUseAndMatedCount() {
    MatingBoard board;
    fillThree(board);
    board.setMated(1, true);
    board.setMated(7, true); // a mark on a row not in use does not count
    QCOMPARE(board.rowsInUse(), 3);
    QCOMPARE(board.matedRowsInUse(), 1);
}

void TestMatingBoard::comments() {
    MatingBoard board;
    // A comment row can be chosen and written on a board with no row in use.
    board.setCommentRow(4);
    QCOMPARE(board.loadComment(), QString());
    // A lone space is stored as given, not trimmed away.
    board.addComment(QStringLiteral(" "));
    QCOMPARE(board.comment(4), QStringLiteral(" "));
    // loadComment reads the current comment row's text: empty for row 5, the space again once row
    // 4 is chosen back.
    board.setCommentRow(5);
    QCOMPARE(board.loadComment(), QString());
    board.setCommentRow(4);
    QCOMPARE(board.loadComment(), QStringLiteral(" "));
    board.removeComment();
    QCOMPARE(board.comment(4), QString());
}

void TestMatingBoard::clearAfterRecording() {
    MatingBoard board;
    fillThree(board);
    for (int r = 0; r < 3; ++r) {
        board.setMated(r, r != 1);
        board.setReleasedFemale(r, true);
        board.setReleasedMale(r, true);
    }
    // The comments sit on an unmarked row and on row 9, outside the three in use, so the clear is
    // shown to reach every row and not only recorded ones.
    board.setCommentRow(1);
    board.addComment(QStringLiteral("not mated but commented"));
    board.setCommentRow(9);
    board.addComment(QStringLiteral("on a hidden row"));
    board.setAverage(QStringLiteral("0.250"));
    board.setMatingDesign(QStringLiteral("1 to 1"));
    board.highlightTag(QStringLiteral("A1"));

    board.clearAfterRecording();

    QCOMPARE(board.rowsInUse(), 0);
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        const BoardRow& row = board.row(r);
        QCOMPARE(board.comment(r), QString());
        QVERIFY(!row.mated && !row.releasedFemale && !row.releasedMale);
        QCOMPARE(row.maleNumber, QString::number(r + 1));
    }
    const BoardRow& first = board.row(0);
    QCOMPARE(first.shown.femaleId, QString());
    QCOMPARE(first.shown.maleId, QString());
    QCOMPARE(first.shown.relatedness, QString());
    QCOMPARE(first.shown.femaleLoci, QString());
    QCOMPARE(first.optimized, QString());
    QCOMPARE(first.flagText, QString());
    // Only the shown part and the outputs are emptied; the natural pair keeps its IDs.
    QCOMPARE(first.natural.femaleId, QStringLiteral("A1"));
    // The female box of the last scanned ID goes back to yellow, as the colour rule says.
    QCOMPARE(board.femaleColour(0), BoxColour::Yellow);
    // The average text is emptied, yet afterwards the average counts as shown, unlike on a new
    // board.
    QCOMPARE(board.averageRelatedness(), QString());
    QVERIFY(board.averageShown());
}

void TestMatingBoard::signalsFollowChanges() {
    MatingBoard board;
    fillThree(board);
    QSignalSpy rows(&board, &MatingBoard::rowChanged);
    // rowChanged carries the row index and fires only on a real change, so the repeated mark adds
    // no signal.
    board.setMated(2, true);
    board.setMated(2, true); // no change, no signal
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.first().first().toInt(), 2);
    rows.clear();
    // No highlight existed before, so scanning B3 changes only row 2, whose male box on a marked
    // row turns orange, and emits once.
    board.highlightTag(QStringLiteral("B3"));
    QCOMPARE(rows.count(), 1);
}

QTEST_GUILESS_MAIN(TestMatingBoard)
#include "tst_matingboard.moc"
