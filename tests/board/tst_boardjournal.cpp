/*
 * Checks BoardJournal, which saves a MatingBoard to a file in the settings folder and reads it
 * back, and offerJournaledBoard, which asks whether to restore that board. A round trip keeps
 * every row, mark, comment and board field. A board with no rows in use removes the file, and any
 * damage refuses the whole file, moves it aside and reports it once. fillMarkedBoard builds a
 * board with awkward text and every kind of mark. journalBytes turns a list of values into UTF-8
 * lines separated by CRLF, using LineFile's encoding.
 */
#include "board/BoardJournal.h"
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Seven rows with every kind of mark and awkward text in the comments and flags.
void fillMarkedBoard(MatingBoard& board) {
    fillTestBoard(board, 7);
    BoardRow warned = board.row(1);
    // The flag text holds two warnings, each closed by a blank line.
    warned.flagText = QStringLiteral("Previously mated\n\nLow number of loci\n\n");
    warned.optimized = QStringLiteral("REOPTIMIZED");
    board.fillRow(1, warned);
    // Rows 0, 2 and 6 are marked Mated; these are the three that matedRowsInUse counts after
    // reading.
    board.setMated(0, true);
    board.setMated(2, true);
    board.setMated(6, true);
    // A released female on row 2 is what femaleColour(2) reports as red after the restore.
    board.setReleasedFemale(2, true);
    board.setReleasedMale(4, true);
    board.setCommentRow(0);
    // Quotes, commas and a line break exercise the journal's encoding of each value.
    board.addComment(QStringLiteral("\"quoted\", with commas\nand a second line"));
    board.setCommentRow(4);
    board.addComment(QStringLiteral("  blanks around  "));
    board.setMetric(QStringLiteral("Wang (2002)"));
    // A comma decimal and a hidden average must both come back exactly as given.
    board.setAverage(QStringLiteral("0,125"), false);
    board.highlightTag(QStringLiteral("F003"));
}

QByteArray journalBytes(const QStringList& values) {
    // The encoded values are joined with CRLF, and the last line also ends with CRLF.
    return LineFile::encodeValues(values).join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace

class TestBoardJournal : public QObject {
    Q_OBJECT
private slots:
    void roundTripOfAMarkedBoard();
    void emptyBoardRemovesTheJournal();
    void damagedJournalIsRefusedWhole_data();
    void damagedJournalIsRefusedWhole();
    void offerNamesTheMatedPairs();
};

// Every row, mark, comment and board field comes back; the scan highlight does not.
void TestBoardJournal::roundTripOfAMarkedBoard() {
    QTemporaryDir dir;
    BoardJournal journal{SettingsFolder(dir.path())};
    MatingBoard board;
    fillMarkedBoard(board);
    const Result saved = journal.save(board);
    QVERIFY2(saved, qPrintable(saved.error));

    // A fresh BoardJournal reads the file, so nothing held by the saving object can help the read.
    const BoardJournal::Read read = BoardJournal(SettingsFolder(dir.path())).read();
    QCOMPARE(read.status, BoardJournal::Status::Read);
    QCOMPARE(read.contents.matedRowsInUse(), 3);
    MatingBoard restored;
    BoardJournal::restore(read.contents, restored);
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        BoardRow expected = board.row(r);
        // The scan marks are not restored, so they are cleared from each expected row before
        // comparing.
        expected.femaleScanned = false;
        expected.maleScanned = false;
        QCOMPARE(restored.row(r), expected);
        QCOMPARE(restored.comment(r), board.comment(r));
    }
    QCOMPARE(restored.rowsInUse(), 7);
    QCOMPARE(restored.matingDesign(), QStringLiteral("1 to 1"));
    QCOMPARE(restored.metric(), QStringLiteral("Wang (2002)"));
    QCOMPARE(restored.averageRelatedness(), QStringLiteral("0,125"));
    QVERIFY(!restored.averageShown());
    QCOMPARE(restored.femaleColour(2), BoxColour::Red);
}

// Recording the batch, or a board with no rows in use, leaves no journal.
void TestBoardJournal::emptyBoardRemovesTheJournal() {
    QTemporaryDir dir;
    BoardJournal journal{SettingsFolder(dir.path())};
    MatingBoard board;
    fillMarkedBoard(board);
    QVERIFY(journal.save(board));
    QVERIFY(QFile::exists(journal.path()));
    // Clearing after recording leaves no rows in use, and saving that board deletes the file.
    board.clearAfterRecording();
    QVERIFY(journal.save(board));
    QVERIFY(!QFile::exists(journal.path()));

    fillTestBoard(board, 3);
    QVERIFY(journal.save(board));
    QVERIFY(QFile::exists(journal.path()));
    // Hiding the rows from 0 also leaves no rows in use.
    board.hideRowsFrom(0);
    QVERIFY(journal.save(board));
    QVERIFY(!QFile::exists(journal.path()));
}

void TestBoardJournal::damagedJournalIsRefusedWhole_data() {
    MatingBoard board;
    fillMarkedBoard(board);
    // The unchanged values must parse, so each damaged case below differs from a readable journal
    // only by its named change.
    const QStringList good = BoardJournal::values(board, QDateTime::currentDateTimeUtc());
    QCOMPARE(BoardJournal::parse(good).status, BoardJournal::Status::Read);
    // Positions: 0 tag, 1 time, 2 rows in use, 7.. the rows; row 0's Mated mark is its 24th value.
    const auto with = [&good](qsizetype at, const QString& value) {
        QStringList v = good;
        v[at] = value;
        return journalBytes(v);
    };
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut short") << journalBytes(good.mid(0, good.size() / 2));
    QTest::newRow("cut before its end") << journalBytes(good.mid(0, good.size() - 1));
    // Dropping the last 40 bytes leaves the final line unfinished.
    QTest::newRow("cut inside a line") << journalBytes(good).chopped(40);
    QTest::newRow("value appended") << journalBytes(good + QStringList{QStringLiteral("1")});
    QTest::newRow("other format tag") << with(0, QStringLiteral("Pairloom board journal 2"));
    QTest::newRow("settings file") << journalBytes({QStringLiteral("0"), QStringLiteral("1")});
    QTest::newRow("time not a time") << with(1, QStringLiteral("half past ten"));
    QTest::newRow("rows in use not a number") << with(2, QStringLiteral("seven"));
    QTest::newRow("rows in use too many") << with(2, QStringLiteral("11"));
    QTest::newRow("rows in use negative") << with(2, QStringLiteral("-1"));
    // 6 is a valid-looking number, but it is not the 7 rows the board has in use.
    QTest::newRow("rows in use not matching") << with(2, QStringLiteral("6"));
    QTest::newRow("average shown not 0 or 1") << with(6, QStringLiteral("yes"));
    QTest::newRow("mated mark not 0 or 1") << with(7 + 23, QStringLiteral("2"));
    // This puts a NUL byte into the first female tag. The explicit length of 5 keeps the NUL
    // inside the QByteArray.
    QTest::newRow("NUL byte") << journalBytes(good).replace("F001", QByteArray("F0\0 1", 5));
}

// A damaged journal puts nothing on the board, is kept aside as ".damaged" and reported once.
void TestBoardJournal::damagedJournalIsRefusedWhole() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    BoardJournal journal{SettingsFolder(dir.path())};
    QFile file(journal.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // read alone reports Damaged without touching any board.
    QCOMPARE(journal.read().status, BoardJournal::Status::Damaged);
    MatingBoard board;
    fillTestBoard(board, 2);
    const BoardRow before = board.row(0);
    ScriptedPrompter prompter;
    QCOMPARE(offerJournaledBoard(journal, board, prompter), JournalOffer::Damaged);
    QCOMPARE(prompter.titles(), QStringList{QStringLiteral("Mating Board Not Restored")});
    // The refused journal leaves the board as fillTestBoard made it: the same row 0, two rows in
    // use and the same metric.
    QCOMPARE(board.row(0), before);
    QCOMPARE(board.rowsInUse(), 2);
    QCOMPARE(board.metric(), QStringLiteral("Proportion of Shared Alleles"));
    // The damaged file is moved byte for byte to the ".damaged" name, so it is gone from its own
    // path.
    QVERIFY(!QFile::exists(journal.path()));
    QFile aside(journal.path() + QStringLiteral(".damaged"));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), bytes);

    // With the file moved aside, the next offer finds nothing and shows no second message.
    QCOMPARE(offerJournaledBoard(journal, board, prompter), JournalOffer::None);
    QCOMPARE(prompter.shown().size(), 1);
}

// The question names the unrecorded Mated rows and defaults to Yes; No removes the journal.
void TestBoardJournal::offerNamesTheMatedPairs() {
    QTemporaryDir dir;
    BoardJournal journal{SettingsFolder(dir.path())};
    MatingBoard board;
    fillTestBoard(board, 4);
    board.setMated(3, true);
    QVERIFY(journal.save(board));

    MatingBoard next;
    ScriptedPrompter prompter;
    // A logout that closes the question is no answer: the journal stays for the next start.
    prompter.queueAnswer(Prompter::Answer::No);
    // The fourth argument tells whether a logout closed the question; true gives Kept even with No
    // queued.
    QCOMPARE(offerJournaledBoard(journal, next, prompter, [] { return true; }), JournalOffer::Kept);
    QVERIFY(QFile::exists(journal.path()));
    prompter.queueAnswer(Prompter::Answer::No);
    QCOMPARE(offerJournaledBoard(journal, next, prompter), JournalOffer::Discarded);
    QCOMPARE(prompter.last().buttons, Prompter::Buttons::YesNo);
    QCOMPARE(prompter.last().defaultAnswer, Prompter::Answer::Yes);
    QVERIFY(prompter.last().text.startsWith(QStringLiteral("Restore the mating board from ")));
    // One mated row gives the singular wording.
    QVERIFY(prompter.last().text.contains(QStringLiteral("1 mated pair is not recorded yet.")));
    // Answering No leaves the new board empty.
    QCOMPARE(next.rowsInUse(), 0);
    QVERIFY(!QFile::exists(journal.path()));
}

// QTEST_GUILESS_MAIN starts only a QCoreApplication.
QTEST_GUILESS_MAIN(TestBoardJournal)
#include "tst_boardjournal.moc"
