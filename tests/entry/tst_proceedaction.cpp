/*
 * Exercises ProceedAction against a scratch database of ten animals, each homozygous for one
 * allele at two loci, plus one recorded mating of F1 with M1. Helper functions turn compact comma
 * specs into ProceedInput values. A Fixture bundles the database, settings, flag settings,
 * thresholds, board and scripted prompter that each run reads and writes. The tests cover the
 * static input checks, the rows and average the board holds after a run, the warning texts and
 * prompts, and that a stop or a failure leaves the board unchanged. Some tests run once per
 * database engine through addEngineColumn.
 */
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/ProceedAction.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// "ID,family,locked" per female position; "ID,use,locked" per male slot (0 or 1).
QList<ProceedFemalePosition> femalePositions(const QStringList& specs) {
    QList<ProceedFemalePosition> out;
    for (const QString& spec : specs) {
        const QStringList p = spec.split(u',');
        // Every position gets population North and cohort 2020. A missing third field compares
        // unequal to "1", so "F1,A" gives ID F1, family A, unlocked, and ",2" gives an empty
        // female ID with family 2.
        out.append({p.value(0), p.value(1), p.value(2) == u"1"_s, u"North"_s, 2020});
    }
    return out;
}

QList<ProceedMaleSlot> maleSlots(const QStringList& specs) {
    QList<ProceedMaleSlot> out;
    for (const QString& spec : specs) {
        const QStringList p = spec.split(u',');
        // The use field defaults to "1" when absent, so "M1" is an enabled, unlocked slot, while
        // ",0" is an empty slot with its use mark off.
        out.append(
            {p.value(0), p.value(1, u"1"_s) == u"1"_s, p.value(2) == u"1"_s, u"North"_s, 2020});
    }
    return out;
}

ProceedInput input(int design, const QStringList& females, const QStringList& males,
                   int femaleCount = -1, bool optimize = true) {
    ProceedInput in;
    in.designIndex = design;
    // A negative femaleCount derives the count from the positions by integer division. For
    // example, six positions under a design with two males per female give three females. Passing
    // a count lets a test declare more females than there are positions.
    in.females = femaleCount >= 0
                     ? femaleCount
                     : int(females.size()) / MatingDesign::byIndex(design).malesPerFemale();
    in.males = int(males.size());
    in.optimize = optimize;
    in.femalePositions = femalePositions(females);
    in.maleSlots = maleSlots(males);
    return in;
}

// Animals typed at two loci; each is homozygous for one allele, so two animals share all their
// alleles (relatedness 1.000) or none (0.000).
const QList<std::pair<QString, int>> animals{
    {u"F1"_s, 1}, {u"o'neil"_s, 2}, {u"F3"_s, 1}, {u"F4"_s, 2}, {u"M1"_s, 1},
    {u"M2"_s, 2}, {u"M3"_s, 3},     {u"M4"_s, 4}, {u"M5"_s, 1}, {u"M6"_s, 2},
};

// Members are constructed in declaration order. flags needs settings, and action needs db,
// settings, flags and popRelVals, so those must stay declared above them.
struct Fixture {
    ScratchDatabase scratch;
    MatingDatabase db;
    DatabaseSettings settings;
    FlagSettings flags{settings};
    PopulationThresholds popRelVals;
    MatingBoard board;
    ScriptedPrompter prompter;
    ProceedAction action{db, settings, flags, popRelVals, PairWarnings::Style::Portable};

    explicit Fixture(const QString& engine)
        : scratch(engine) {
        // The column settings below pair each column name with its index, in the order the tables
        // are created here.
        db.open(scratch.location());
        db.createTable(u"genetics"_s, {{u"ID"_s, u"Text"_s},
                                       {u"Population"_s, u"Text"_s},
                                       {u"Cohort"_s, u"Long Integer"_s},
                                       {u"A1"_s, u"Long Integer"_s},
                                       {u"B1"_s, u"Long Integer"_s},
                                       {u"A2"_s, u"Long Integer"_s},
                                       {u"B2"_s, u"Long Integer"_s}});
        // Each animal carries its one allele in every allele column, so any two animals either
        // share all alleles or none.
        for (const auto& [id, allele] : animals)
            db.addRecord(u"genetics"_s, {{u"ID"_s, id},
                                         {u"Population"_s, u"North"_s},
                                         {u"Cohort"_s, 2020},
                                         {u"A1"_s, allele},
                                         {u"B1"_s, allele},
                                         {u"A2"_s, allele},
                                         {u"B2"_s, allele}});
        db.createTable(
            u"matings"_s,
            {{u"Dam"_s, u"Text"_s}, {u"Sire"_s, u"Text"_s}, {u"Date"_s, u"Date/Time"_s}});
        // The only recorded mating, F1 with M1 on 05/01/2024, is what the previous-mating warning
        // in optimizedRows reports.
        db.addRecord(u"matings"_s,
                     {{u"Dam"_s, u"F1"_s}, {u"Sire"_s, u"M1"_s}, {u"Date"_s, u"05/01/2024"_s}});
        settings.geneticsTable = u"genetics"_s;
        settings.uniqueIdColumn = {u"ID"_s, 0};
        settings.usePopulation = true;
        settings.populationColumn = {u"Population"_s, 1};
        settings.useCohort = true;
        settings.cohortColumn = {u"Cohort"_s, 2};
        settings.lociCount = u"2"_s;
        settings.firstLocusColumn = {u"A1"_s, 3};
        settings.matingsTable = u"matings"_s;
        settings.matingsColumn(MatingsColumn::DamId) = {u"Dam"_s, 0};
        settings.matingsColumn(MatingsColumn::SireId) = {u"Sire"_s, 1};
        settings.matingsColumn(MatingsColumn::Date) = {u"Date"_s, 2};
    }

    void setFlags(const FlagValues& values) {
        // Flags are set by importing their file form, one CRLF-ended line per value including the
        // last. A rejected import marks the test failed, though the caller keeps running.
        QVERIFY(flags.importFlagBytes(values.toFileValues().join(u"\r\n"_s).toUtf8() + "\r\n",
                                      prompter));
    }

    // Every run uses the fixture's one board and prompter, so rows and prompts carry over between
    // runs within a test.
    ProceedAction::Ending run(const ProceedInput& in) { return action.run(in, board, prompter); }
};

// Snapshots every board row, hidden ones included, so before and after a run can be compared
// whole.
QList<BoardRow> rowsOf(const MatingBoard& board) {
    QList<BoardRow> rows;
    for (int r = 0; r < MatingBoard::rowCount; ++r)
        rows << board.row(r);
    return rows;
}

// A board as an earlier Proceed left it: `rows` pairs of "1 to 1".
void fillBoard(MatingBoard& board, int rows) {
    // Rows get distinct OLD IDs, relatedness 0.500, optimized YES and a warning, so any row a run
    // rewrites differs from its snapshot. Rows from `rows` on are hidden.
    for (int r = 0; r < rows; ++r) {
        BoardRow row;
        row.familyId = u"OLD%1"_s.arg(r);
        row.maleNumber = QString::number(r + 1);
        row.shown = {u"OLDF%1"_s.arg(r), u"OLDM%1"_s.arg(r), u"0.500"_s, u"2"_s,   u"2"_s,
                     u"North"_s,         u"North"_s,         u"2020"_s,  u"2020"_s};
        row.natural = row.shown;
        row.optimized = u"YES"_s;
        row.flagText = u"Old warning.\n\n"_s;
        board.fillRow(r, row);
    }
    board.hideRowsFrom(rows);
}

} // namespace

class TestProceedAction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checks_data();
    void checks();
    void stopLeavesBoardAsItWas();
    // These tests run once per engine row that addEngineColumn adds, fetched as "engine".
    void optimizedRows_data() { addEngineColumn(); }
    void optimizedRows();
    void naturalPairing();
    void reoptimized_data();
    void reoptimized();
    void secondPositionOfAPartlyMatedFemale();
    void twoToTwoRegrouping();
    void averageOfOnlyNaIsNa();
    void failureLeavesBoardAsItWas_data();
    void failureLeavesBoardAsItWas();
    void flagHiddenAfterCleanProceed();
    void disablingOptimizationAsks();
    void estimatorOfFemalesPopulation_data() { addEngineColumn(); }
    void estimatorOfFemalesPopulation();
    void thresholdsOfAnotherMetricNotUsed();
    void thresholdOfPopulationInAnyLetterCase_data() { addEngineColumn(); }
    void thresholdOfPopulationInAnyLetterCase();
};

// Each row pairs an input with the stop title check should return. The female and male specs use
// the helpers' comma formats.
void TestProceedAction::checks_data() {
    QTest::addColumn<ProceedInput>("in");
    QTest::addColumn<QString>("title"); // empty: Proceed goes on

    const QStringList threeMales{u"M1"_s, u"M2"_s, u"M3"_s};
    QTest::newRow("complete") << input(0, {u"F1,1"_s, u"F2,2"_s, u"F3,3"_s}, threeMales)
                              << QString();
    QTest::newRow("female missing")
        << input(0, {u"F1,1"_s, u",2"_s, u"F3,3"_s}, threeMales) << u"Missing Female"_s;
    QTest::newRow("family ID missing")
        << input(0, {u"F1,1"_s, u"F2,"_s, u"F3,3"_s}, threeMales) << u"Missing Family ID"_s;
    // The first position lacks its family ID and the second lacks its female, yet the first gap is
    // reported, so positions are checked in index order.
    QTest::newRow("positions in index order")
        << input(0, {u"F1,"_s, u",2"_s, u"F3,3"_s}, threeMales) << u"Missing Family ID"_s;
    // Three females are declared but only two positions are given, so the absent third position
    // counts as a missing female.
    QTest::newRow("fewer positions than females")
        << input(0, {u"F1,1"_s, u"F2,2"_s}, threeMales, 3) << u"Missing Female"_s;
    // "1 to 2": only the first position of each female shows an ID, every one needs a family ID.
    const QStringList sixMales{u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s, u"M5"_s, u"M6"_s};
    QTest::newRow("1 to 2, IDs on first positions")
        << input(1, {u"F1,1"_s, u",2"_s, u"F2,3"_s, u",4"_s, u"F3,5"_s, u",6"_s}, sixMales)
        << QString();
    QTest::newRow("1 to 2, a second family ID missing")
        << input(1, {u"F1,1"_s, u",2"_s, u"F2,3"_s, u",4"_s, u"F3,5"_s, u","_s}, sixMales)
        << u"Missing Family ID"_s;
    // Every position is locked, leaving nothing for Proceed to pair.
    QTest::newRow("all positions locked")
        << input(0, {u"F1,1,1"_s, u"F2,2,1"_s}, threeMales) << u"No Females to Optimize"_s;
    // An empty male slot stops Proceed as Missing Male even though its use mark is off.
    QTest::newRow("a male slot with its Use mark off still needs an ID")
        << input(0, {u"F1,1"_s}, {u"M1"_s, u",0"_s}) << u"Missing Male"_s;
    // Five positions face only four enabled males out of five slots.
    QTest::newRow("1 to 1, one Use mark off")
        << input(0, {u"F1,1"_s, u"F2,2"_s, u"F3,3"_s, u"F4,4"_s, u"F5,5"_s},
                 {u"M1"_s, u"M2"_s, u"M3,0"_s, u"M4"_s, u"M5"_s})
        << u"Not Enough Enabled Males"_s;
    // One locked position and one locked male leave two open positions for the two free males.
    QTest::newRow("locked positions need fewer males")
        << input(0, {u"F1,1,1"_s, u"F2,2"_s, u"F3,3"_s}, {u"M1,1,1"_s, u"M2"_s, u"M3"_s})
        << QString();
    const QStringList eightPositions{u"F1,1"_s, u",2"_s, u"F2,3"_s, u",4"_s,
                                     u"F3,5"_s, u",6"_s, u"F4,7"_s, u",8"_s};
    // Three enabled males give six pairs against eight positions.
    QTest::newRow("2 to 2, two of five males off")
        << input(2, eightPositions, {u"M1"_s, u"M2,0"_s, u"M3"_s, u"M4,0"_s, u"M5"_s})
        << u"Not Enough Enabled Males"_s;
    // Four enabled males give eight pairs for the eight positions.
    QTest::newRow("2 to 2, one of five males off")
        << input(2, eightPositions, {u"M1"_s, u"M2,0"_s, u"M3"_s, u"M4"_s, u"M5"_s}) << QString();
}

void TestProceedAction::checks() {
    QFETCH(ProceedInput, in);
    QFETCH(QString, title);
    // check is static, so no fixture is needed. An empty result compares as an empty title.
    const auto stop = ProceedAction::check(in);
    QCOMPARE(stop ? stop->title : QString(), title);
}

void TestProceedAction::stopLeavesBoardAsItWas() {
    Fixture f(u"sqlite"_s);
    fillBoard(f.board, 3);
    const QList<BoardRow> before = rowsOf(f.board);
    // The empty second male slot triggers a Missing Male stop. The board and its hidden average
    // must match the snapshot afterwards.
    QCOMPARE(f.run(input(0, {u"F1,1"_s, u"F3,2"_s}, {u"M1"_s, u""_s})),
             ProceedAction::Ending::Stopped);
    QCOMPARE(f.prompter.titles(), QStringList{u"Missing Male"_s});
    QCOMPARE(f.prompter.last().text, u"There is an empty space in the Male list.\nPlease either "
                                     u"add a male or reselect the appropriate number of males."_s);
    QCOMPARE(rowsOf(f.board), before);
    QVERIFY(!f.board.averageShown());
}

void TestProceedAction::optimizedRows() {
    QFETCH(QString, engine);
    Fixture f(engine);
    FlagValues flags;
    flags.minLociWarning = true;
    flags.minLoci = u"1"_s;
    flags.prevMating = true;
    // The minimum loci is 1 and the previous-mating warning is on. In the first run, only X9 gets
    // a warning.
    f.setFlags(flags);
    fillBoard(f.board, 5);
    // The comment belongs to the row position, so it must survive the run even though the row's
    // contents are replaced.
    f.board.addComment(u"kept"_s); // row 0's comment belongs to the row position

    // O'NEIL is stored in lower case; X9 is not in the genetics table.
    ProceedInput in = input(0, {u"F1,A"_s, u"O'NEIL,B"_s, u"X9,C"_s}, {u"M1"_s, u"M2"_s, u"M3"_s});
    // The prefix goes before each position's family ID, giving 24-A, 24-B and 24-C.
    in.familyIdPrefix = u"24-"_s;
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.prompter.titles(), QStringList());
    // No prompt is shown, and the prompter's busy depth is back to 0 after the run.
    QCOMPARE(f.prompter.busyDepth(), 0);

    const QStringList females{u"F1"_s, u"O'NEIL"_s, u"X9"_s};
    const QStringList males{u"M1"_s, u"M2"_s, u"M3"_s};
    QSet<QString> used;
    // The natural pairing keeps index order, female r with male r. The shown male may differ, and
    // maleNumber is the shown male's 1-based slot.
    for (int r = 0; r < 3; ++r) {
        const BoardRow& row = f.board.row(r);
        QVERIFY(row.inUse);
        QCOMPARE(row.familyId, u"24-"_s + QString(QChar(u'A' + r)));
        QCOMPARE(row.shown.femaleId, females[r]);
        QCOMPARE(row.natural.femaleId, females[r]);
        QCOMPARE(row.natural.maleId, males[r]);
        QCOMPARE(row.maleNumber, QString::number(males.indexOf(row.shown.maleId) + 1));
        QCOMPARE(row.optimized, u"YES"_s);
        used.insert(row.shown.maleId);
    }
    // Three distinct shown males means each male is used exactly once.
    QCOMPARE(used.size(), 3);
    // The two scored females get the male they share nothing with.
    QVERIFY(f.board.row(0).shown.maleId != u"M1"_s);
    QVERIFY(f.board.row(1).shown.maleId != u"M2"_s);
    for (int r : {0, 1}) {
        QCOMPARE(f.board.row(r).shown.relatedness, u"0.000"_s);
        QCOMPARE(f.board.row(r).natural.relatedness, u"1.000"_s);
        QCOMPARE(f.board.row(r).shown.femaleLoci, u"2"_s);
        QCOMPARE(f.board.row(r).shown.femalePop, u"North"_s);
        QCOMPARE(f.board.row(r).shown.femaleCohort, u"2020"_s);
        QCOMPARE(f.board.row(r).flagText, QString());
    }
    // X9 has no genetics record, so it gets NA relatedness, 0 loci and the minimum-loci warning.
    const BoardRow& absent = f.board.row(2);
    QCOMPARE(absent.shown.relatedness, u"NA"_s);
    QCOMPARE(absent.natural.relatedness, u"NA"_s);
    QCOMPARE(absent.shown.femaleLoci, u"0"_s);
    QCOMPARE(absent.flagText, u"This female has been scored for 0 loci, less than the specified "
                              u"minimum number (1).\n\n"_s);
    // Rows 3 and 4 of the earlier Proceed are hidden and emptied.
    for (int r = 3; r < MatingBoard::rowCount; ++r) {
        QVERIFY(!f.board.row(r).inUse);
        QCOMPARE(f.board.row(r).shown.femaleId, QString());
    }
    QCOMPARE(f.board.averageRelatedness(), u"0.000"_s);
    QVERIFY(f.board.averageShown());
    QCOMPARE(f.board.matingDesign(), u"1 to 1"_s);
    QCOMPARE(f.board.comment(0), u"kept"_s);

    // Without optimization F1 meets M1, with whom she was mated before.
    in.optimize = false;
    // This reruns on the same board with optimize off, so the shown pairs are the natural ones.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.board.row(0).flagText,
             u"This female and male pairing was previously mated on 2024-05-01\n\n"_s);
    // The natural pairs score 1.000, 1.000 and NA. An average of 1.000 rather than 0.667 shows
    // that NA rows are left out, not counted as zero.
    QCOMPARE(f.board.averageRelatedness(), u"1.000"_s);
}

void TestProceedAction::naturalPairing() {
    Fixture f(u"sqlite"_s);
    // Design 1 with four positions gives two females, F1 and F4, each followed by an empty second
    // position. Optimize is false, so the natural order is kept.
    QCOMPARE(f.run(input(1, {u"F1,1"_s, u",2"_s, u"F4,3"_s, u",4"_s},
                         {u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s}, -1, false)),
             ProceedAction::Ending::Done);
    const QStringList males{u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s};
    for (int r = 0; r < 4; ++r) {
        const BoardRow& row = f.board.row(r);
        QCOMPARE(row.shown, row.natural);
        QCOMPARE(row.shown.femaleId, r < 2 ? u"F1"_s : u"F4"_s);
        QCOMPARE(row.shown.maleId, males[r]);
        QCOMPARE(row.maleNumber, QString::number(r + 1));
        QCOMPARE(row.optimized, u"NO"_s);
    }
    QCOMPARE(f.board.row(0).shown.relatedness, u"1.000"_s); // F1 and M1 share every allele
    QCOMPARE(f.board.row(1).shown.relatedness, u"0.000"_s);
    // The rows score F1-M1 1, F1-M2 0, F4-M3 0 and F4-M4 0, so the average is 1/4 = 0.250.
    QCOMPARE(f.board.averageRelatedness(), u"0.250"_s);
    QCOMPARE(f.board.matingDesign(), u"1 to 2"_s);
}

// REOPTIMIZED is expected only when a locked position comes with a mated male or a disabled male.
// Any one of the three alone gives YES.
void TestProceedAction::reoptimized_data() {
    QTest::addColumn<bool>("positionLocked");
    QTest::addColumn<bool>("maleMated");
    QTest::addColumn<bool>("useMarkOff");
    QTest::addColumn<QString>("expected");
    QTest::newRow("locked position and mated male") << true << true << false << u"REOPTIMIZED"_s;
    QTest::newRow("locked position and Use mark off") << true << false << true << u"REOPTIMIZED"_s;
    QTest::newRow("locked position only") << true << false << false << u"YES"_s;
    QTest::newRow("Use mark off only") << false << false << true << u"YES"_s;
}

void TestProceedAction::reoptimized() {
    QFETCH(bool, positionLocked);
    QFETCH(bool, maleMated);
    QFETCH(bool, useMarkOff);
    QFETCH(QString, expected);
    Fixture f(u"sqlite"_s);
    fillBoard(f.board, 3);
    // Row 0 is marked mated to match the locked position, and that row must survive the run
    // unchanged.
    f.board.setMated(0, positionLocked);
    const BoardRow kept = f.board.row(0);

    ProceedInput in =
        input(0, {u"F1,1"_s, u"F3,2"_s, u"F4,3"_s}, {u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s});
    in.femalePositions[0].locked = positionLocked;
    in.maleSlots[0].locked = maleMated;
    // Slot 3 is M4, so its use mark is switched off here.
    in.maleSlots[3].use = !useMarkOff;
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    // Row 0 keeps its old relatedness 0.500, and the two new pairs score 0.000, so the average is
    // 0.5 / 3 = 0.1667, shown as 0.167.
    if (positionLocked)
        QCOMPARE(f.board.row(0), kept);
    // These checks cover the rows after a locked position, or all three rows otherwise. Neither a
    // locked male nor a disabled male may be shown.
    for (int r = positionLocked ? 1 : 0; r < 3; ++r) {
        QCOMPARE(f.board.row(r).optimized, expected);
        QVERIFY(f.board.row(r).shown.maleId != u"M4"_s || !useMarkOff);
        QVERIFY(f.board.row(r).shown.maleId != u"M1"_s || !maleMated);
    }
    // The kept row counts towards the average: 0.500 and two pairs sharing nothing.
    if (positionLocked)
        QCOMPARE(f.board.averageRelatedness(), u"0.167"_s);
}

void TestProceedAction::secondPositionOfAPartlyMatedFemale() {
    Fixture f(u"sqlite"_s);
    fillBoard(f.board, 4);
    const BoardRow kept = f.board.row(0);
    // "1 to 2": F1's first pair was mated; her second position is paired anew.
    ProceedInput in = input(1, {u"F1,1,1"_s, u",2"_s, u"F4,3"_s, u",4"_s},
                            {u"M1,1,1"_s, u"M2"_s, u"M5"_s, u"M6"_s});
    // F1's first position and M1 are locked, so row 0 keeps its old pair. M2, M5 and M6 remain for
    // the three open positions.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.board.row(0), kept);
    QCOMPARE(f.board.row(1).shown.femaleId, u"F1"_s);
    // The second position keeps its own family ID, 2, even though its female ID is taken from F1.
    QCOMPARE(f.board.row(1).familyId, u"2"_s);
    // One of the enabled males F1 shares nothing with.
    QVERIFY(f.board.row(1).shown.maleId == u"M2"_s || f.board.row(1).shown.maleId == u"M6"_s);
    QCOMPARE(f.board.row(1).natural.maleId, u"M2"_s);
    // As in reoptimized_data, a locked position together with a mated male marks the new rows
    // REOPTIMIZED.
    QCOMPARE(f.board.row(1).optimized, u"REOPTIMIZED"_s);
    QCOMPARE(f.board.row(2).shown.femaleId, u"F4"_s);
    QCOMPARE(f.board.row(3).shown.femaleId, u"F4"_s);
}

void TestProceedAction::twoToTwoRegrouping() {
    Fixture f(u"sqlite"_s);
    // F1 and F3 share nothing with M2 and M6, O'NEIL and F4 nothing with M1 and M5: the best
    // grouping puts the first and the third female together.
    ProceedInput in = input(2,
                            {u"F1,a1"_s, u",a2"_s, u"O'NEIL,b1"_s, u",b2"_s, u"F3,c1"_s, u",c2"_s,
                             u"F4,d1"_s, u",d2"_s},
                            {u"M1"_s, u"M2"_s, u"M5"_s, u"M6"_s});
    // Under 2 to 2, each grouped pair of females meets the same two males. The shown rows are
    // reordered so the grouped females sit together and carry their family IDs along, while
    // natural keeps the input order.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    const QStringList shownFemales{u"F1"_s,     u"F1"_s,     u"F3"_s, u"F3"_s,
                                   u"O'NEIL"_s, u"O'NEIL"_s, u"F4"_s, u"F4"_s};
    const QStringList families{u"a1"_s, u"a2"_s, u"c1"_s, u"c2"_s,
                               u"b1"_s, u"b2"_s, u"d1"_s, u"d2"_s};
    const QStringList naturalFemales{u"F1"_s, u"F1"_s, u"O'NEIL"_s, u"O'NEIL"_s,
                                     u"F3"_s, u"F3"_s, u"F4"_s,     u"F4"_s};
    for (int r = 0; r < 8; ++r) {
        QCOMPARE(f.board.row(r).shown.femaleId, shownFemales[r]);
        QCOMPARE(f.board.row(r).familyId, families[r]);
        QCOMPARE(f.board.row(r).natural.femaleId, naturalFemales[r]);
        QCOMPARE(f.board.row(r).shown.relatedness, u"0.000"_s);
    }
    // The group's two females meet the same two males.
    QCOMPARE(f.board.row(2).shown.maleId, f.board.row(0).shown.maleId);
    QCOMPARE(f.board.row(3).shown.maleId, f.board.row(1).shown.maleId);
    // In the natural column, the first group's positions get M1 and M2, and the second group
    // starts on M5.
    QCOMPARE(f.board.row(0).natural.maleId, u"M1"_s);
    QCOMPARE(f.board.row(3).natural.maleId, u"M2"_s);
    QCOMPARE(f.board.row(6).natural.maleId, u"M5"_s);
    QCOMPARE(f.board.matingDesign(), u"2 to 2"_s);
}

void TestProceedAction::averageOfOnlyNaIsNa() {
    Fixture f(u"sqlite"_s);
    // X1 to X4 have no genetics records, so every row and the average are NA.
    QCOMPARE(f.run(input(0, {u"X1,1"_s, u"X2,2"_s}, {u"X3"_s, u"X4"_s})),
             ProceedAction::Ending::Done);
    QCOMPARE(f.board.row(0).shown.relatedness, u"NA"_s);
    QCOMPARE(f.board.averageRelatedness(), u"NA"_s);
}

void TestProceedAction::failureLeavesBoardAsItWas_data() {
    QTest::addColumn<bool>("geneticsGone");
    QTest::newRow("genetics table gone") << true;
    QTest::newRow("matings table gone") << false;
}

void TestProceedAction::failureLeavesBoardAsItWas() {
    QFETCH(bool, geneticsGone);
    Fixture f(u"sqlite"_s);
    FlagValues flags;
    // The previous-mating warning is on so that the matings table is read, which makes its absence
    // matter.
    flags.prevMating = true;
    f.setFlags(flags);
    fillBoard(f.board, 5);
    f.board.setAverage(u"0.500"_s);
    const QList<BoardRow> before = rowsOf(f.board);
    // Dropping a table after setup makes the run fail. The board rows and the 0.500 average set
    // beforehand must match the snapshot.
    f.db.dropTable(geneticsGone ? u"genetics"_s : u"matings"_s);

    QCOMPARE(f.run(input(0, {u"F1,1"_s, u"F3,2"_s}, {u"M1"_s, u"M2"_s})),
             ProceedAction::Ending::Failed);
    // The test expects exactly one Critical prompt titled Error, with text beginning "Error #",
    // and the busy depth back at 0.
    QCOMPARE(f.prompter.titles(), QStringList{u"Error"_s});
    QCOMPARE(f.prompter.last().icon, Prompter::Icon::Critical);
    QVERIFY(f.prompter.last().text.startsWith(u"Error #"_s));
    QCOMPARE(f.prompter.busyDepth(), 0);
    QCOMPARE(rowsOf(f.board), before);
    QCOMPARE(f.board.averageRelatedness(), u"0.500"_s);
}

void TestProceedAction::flagHiddenAfterCleanProceed() {
    Fixture f(u"sqlite"_s);
    FlagValues flags;
    flags.minLociWarning = true;
    flags.minLoci = u"2"_s;
    f.setFlags(flags);
    const ProceedInput in = input(0, {u"X1,1"_s, u"F1,2"_s}, {u"M1"_s, u"M2"_s});
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    // X1 has no record, so it has 0 loci, below the minimum of 2.
    QVERIFY(!f.board.row(0).flagText.isEmpty());

    flags.minLociWarning = false;
    // With the warning off, rerunning must clear the text the first run left on row 0.
    f.setFlags(flags);
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.board.row(0).flagText, QString());
}

void TestProceedAction::disablingOptimizationAsks() {
    ScriptedPrompter prompter;
    // Answers are used in queue order: the first ask gets No and returns false, the second gets
    // Yes and returns true.
    prompter.queueAnswer(Prompter::Answer::No);
    prompter.queueAnswer(Prompter::Answer::Yes);
    QVERIFY(!ProceedAction::confirmDisableOptimization(prompter));
    QVERIFY(ProceedAction::confirmDisableOptimization(prompter));
    QCOMPARE(prompter.titles(),
             (QStringList{u"Disable Optimization"_s, u"Disable Optimization"_s}));
    QCOMPARE(prompter.last().text, u"Confirm that you want to disable mating optimization"_s);
    QCOMPARE(prompter.last().buttons, Prompter::Buttons::YesNo);
}

// Queller and Goodnight's r for homozygotes 11 and 22 at both loci, with allele frequencies p1
// and p2 of the reference population, is the mean of -2 p1 / (2 - 2 p1) and -2 p2 / (2 - 2 p2).
void TestProceedAction::estimatorOfFemalesPopulation() {
    QFETCH(QString, engine);
    Fixture f(engine);
    // Another population, all of allele 1: counted, the whole table would give -0.867.
    for (const QString& id : {u"S1"_s, u"S2"_s, u"S3"_s, u"S4"_s})
        f.db.addRecord(u"genetics"_s, {{u"ID"_s, id},
                                       {u"Population"_s, u"South"_s},
                                       {u"A1"_s, 1},
                                       {u"B1"_s, 1},
                                       {u"A2"_s, 1},
                                       {u"B2"_s, 1}});
    // Both female positions carry population North, so the South records must not enter the allele
    // frequencies.
    ProceedInput in = input(0, {u"F1,A"_s, u"o'neil,B"_s}, {u"M1"_s, u"M2"_s});
    in.metric = RelatednessMetric::QuellerGoodnight;
    in.thresholdsMetric = RelatednessMetric::QuellerGoodnight;

    // North: p1 = p2 = 4/10, so r = -0.8 / 1.2 for the unlike pairs and 1 for like ones. The
    // search avoids the like pairs the proportion of shared alleles would also avoid.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    // North has ten animals, four with allele 1 (F1, F3, M1, M5) and four with allele 2. That
    // gives -0.8 / 1.2 = -0.667 for the shown unlike pairs and 1.000 for the natural like pairs.
    QCOMPARE(f.prompter.titles(), QStringList());
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(f.board.row(r).shown.relatedness, u"-0.667"_s);
        QCOMPARE(f.board.row(r).natural.relatedness, u"1.000"_s);
    }
    // F1 (allele 1) is paired with M2 (allele 2).
    QCOMPARE(f.board.row(0).shown.maleId, u"M2"_s);
    QCOMPARE(f.board.averageRelatedness(), u"-0.667"_s);

    // A new North animal changes the frequencies (p1 = 5/11, p2 = 4/11): r = (-10/12 - 8/14) / 2.
    f.db.addRecord(u"genetics"_s, {{u"ID"_s, u"N7"_s},
                                   {u"Population"_s, u"north"_s},
                                   {u"A1"_s, 1},
                                   {u"B1"_s, 1},
                                   {u"A2"_s, 1},
                                   {u"B2"_s, 1}});
    // N7 is stored as "north" yet joins the North frequencies, so populations match regardless of
    // letter case.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    // The worked value is (-0.8333 - 0.5714) / 2 = -0.7024, shown as -0.702.
    QCOMPARE(f.board.row(0).shown.relatedness, u"-0.702"_s);
    QCOMPARE(f.board.row(1).shown.relatedness, u"-0.702"_s);
}

void TestProceedAction::thresholdsOfAnotherMetricNotUsed() {
    Fixture f(u"sqlite"_s);
    FlagValues flags;
    flags.percentileWarning = true;
    flags.maxPerc = u"90"_s;
    f.setFlags(flags);
    // Every pair's -0.667 (see above) is above the threshold.
    f.popRelVals.rows = {{u"North"_s, u"-0.9"_s}};
    // The -0.9 threshold row for North is set directly on the thresholds object, which the action
    // holds by reference.
    ProceedInput in = input(0, {u"F1,A"_s, u"o'neil,B"_s}, {u"M1"_s, u"M2"_s});
    in.metric = RelatednessMetric::QuellerGoodnight;
    in.thresholdsMetric = RelatednessMetric::SharedAlleles;

    // The thresholds were computed for another metric, so one prompt says they are not used and no
    // pair is warned, despite -0.667 exceeding -0.9.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.prompter.titles(), QStringList{u"Thresholds Not Used"_s});
    QVERIFY(f.prompter.last().text.contains(u"calculated again"_s));
    QCOMPARE(f.board.row(0).flagText, QString());

    // Thresholds of the chosen metric are used.
    f.prompter.clear();
    in.thresholdsMetric = RelatednessMetric::QuellerGoodnight;
    // Once the metrics match, the -0.9 threshold applies and row 0 is warned.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.prompter.titles(), QStringList());
    QVERIFY(f.board.row(0).flagText.contains(u"exceeds the threshold"_s));
}

void TestProceedAction::thresholdOfPopulationInAnyLetterCase() {
    QFETCH(QString, engine);
    Fixture f(engine);
    FlagValues flags;
    flags.percentileWarning = true;
    flags.maxPerc = u"90"_s;
    f.setFlags(flags);
    f.popRelVals.rows = {{u"North"_s, u"-0.5"_s}};
    ProceedInput in = input(0, {u"F1,A"_s, u"o'neil,B"_s}, {u"M1"_s, u"M2"_s});
    // The second female's population is lower-case, while the threshold row reads North.
    in.femalePositions[1].population = u"north"_s;

    // Both chosen pairs share nothing (0, above -0.5): both females are warned, each message
    // naming the female's own spelling of the population.
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.prompter.titles(), QStringList());
    for (const QString& population : {u"North"_s, u"north"_s}) {
        const int r = population == u"North"_s ? 0 : 1;
        QCOMPARE(f.board.row(r).flagText,
                 u"The pair-wise genetic relatedness for this mating (0) exceeds the threshold "
                 u"value for the "_s +
                     population + u" population (>-0.5).\n\n"_s);
    }

    // Populations without a threshold row warn about nothing, and Proceed says so once, naming
    // each population once.
    in.femalePositions[0].population = u"East"_s;
    // Neither spelling of East has a threshold row. The expected message names East only once, in
    // the first female's spelling.
    in.femalePositions[1].population = u"east"_s;
    f.prompter.clear();
    QCOMPARE(f.run(in), ProceedAction::Ending::Done);
    QCOMPARE(f.prompter.titles(), QStringList{u"Thresholds Not Used"_s});
    QCOMPARE(f.prompter.last().text,
             u"No relatedness threshold was calculated for the population \"East\", so its "
             u"females got no relatedness warning.\nCalculate the thresholds again in Warning "
             u"Flag Settings."_s);
    // Without a threshold, neither row gets any flag text.
    QCOMPARE(f.board.row(0).flagText, QString());
    QCOMPARE(f.board.row(1).flagText, QString());
}

QTEST_GUILESS_MAIN(TestProceedAction)
#include "tst_proceedaction.moc"
