/*
 * Tests CandidateSlots, the female and male slots of the entry screen as laid out by a
 * MatingDesign. The tests cover where added IDs land, which positions a mated board row locks, and
 * how clearing, use marks, family IDs and the Proceed input behave. prepare takes the board, the
 * design and the numbers of females and males in use, and is called again after the board or the
 * slots change so that locks and use marks are worked out afresh. Prompts go to a
 * ScriptedPrompter: its queued answers stand for the user's replies, and the tests compare the
 * messages it records.
 */
#include "board/MatingBoard.h"
#include "entry/CandidateSlots.h"
#include "entry/IdTemplates.h"
#include "entry/ProceedAction.h"
#include "pairing/MatingDesign.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"

#include <QTest>

using Answer = Prompter::Answer;

namespace {

// Reads the id of every female slot, including slots out of use, so the comparisons see the whole
// fixed-size list.
QStringList idsOfFemales(const CandidateSlots& s) {
    QStringList ids;
    for (int i = 0; i < CandidateSlots::femaleCount; ++i)
        ids << s.female(i).id;
    return ids;
}

QStringList idsOfMales(const CandidateSlots& s) {
    QStringList ids;
    for (int i = 0; i < CandidateSlots::maleCount; ++i)
        ids << s.male(i).id;
    return ids;
}

// Pads an expected list with empty IDs up to the slot count, because the id helpers return every
// slot.
QStringList padded(QStringList ids, int size) {
    while (ids.size() < size)
        ids << QString();
    return ids;
}

// Adds `id` of `sex` with population "P" + id and the given cohort text.
AddOutcome add(CandidateSlots& s, ScriptedPrompter& p, const QString& id, const QString& sex,
               const QString& cohort = QString()) {
    // With default IdTemplates no template is in use, so only the slot rules can refuse the ID.
    return s.addCurrentId(id, sex, "P" + id, cohort, IdTemplates(), p);
}

// Five "1 to 1" rows F001/M001 ... F005/M005 with the given rows marked Mated; the slots hold
// those animals.
void matedBoard(MatingBoard& board, CandidateSlots& cs, ScriptedPrompter& p,
                const QList<int>& mated) {
    fillTestBoard(board, 5);
    for (int r : mated)
        board.setMated(r, true);
    // The first prepare lays out the positions for adding. The second runs after the slots hold
    // the board's animals and their family IDs, so locks and use marks are worked out with the IDs
    // in place.
    cs.prepare(board, MatingDesign::byIndex(0), 5, 6);
    for (int r = 0; r < 5; ++r) {
        add(cs, p, board.row(r).shown.femaleId, "Female");
        add(cs, p, board.row(r).shown.maleId, "Male");
    }
    for (int r = 0; r < 5; ++r)
        cs.setFamilyId(r, "FAM" + QString::number(r + 1));
    cs.prepare(board, MatingDesign::byIndex(0), 5, 6);
}

} // namespace

class TestCandidateSlots : public QObject {
    Q_OBJECT
private slots:
    void firstOpenSlotPerSex_data() {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("females");
        QTest::addColumn<int>("males");
        QTest::addColumn<QStringList>("adds"); // "F:id" or "M:id"
        QTest::addColumn<QStringList>("femaleIds");
        QTest::addColumn<QStringList>("maleIds");
        QTest::addColumn<QStringList>("messages");
        // With design index 1, each female owns a block of k = 2 consecutive positions, so her
        // slot is always at a multiple of 2. The male X takes the first male slot whatever the
        // females do.
        QTest::newRow("1 to 2, three females: positions 0, 2, 4, the fourth finds none")
            << 1 << 3 << 6 << QStringList{"F:A", "M:X", "F:B", "F:C", "F:D"}
            << QStringList{"A", "", "B", "", "C"} << QStringList{"X"} << QStringList{"Input Error"};
        QTest::newRow("1 to 1, two males of two, a third is refused")
            << 0 << 1 << 2 << QStringList{"M:X", "M:Y", "M:Z"} << QStringList{}
            << QStringList{"X", "Y"} << QStringList{"Input Error"};
        QTest::newRow("1 to 3: blocks of three")
            << 3 << 2 << 6 << QStringList{"F:A", "F:B"} << QStringList{"A", "", "", "B"}
            << QStringList{} << QStringList{};
        // A sex that is neither Female nor Male places nothing and shows no message.
        QTest::newRow("no sex: nothing placed, no message")
            << 0 << 2 << 2 << QStringList{"U:A"} << QStringList{} << QStringList{} << QStringList{};
    }
    void firstOpenSlotPerSex() {
        QFETCH(int, design);
        QFETCH(int, females);
        QFETCH(int, males);
        QFETCH(QStringList, adds);
        QFETCH(QStringList, femaleIds);
        QFETCH(QStringList, maleIds);
        QFETCH(QStringList, messages);
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        cs.prepare(board, MatingDesign::byIndex(design), females, males);
        for (const QString& a : adds) {
            // MALE in capitals and the lower-cased IDs show that sex is matched regardless of
            // case, and that IDs are stored upper-cased: "a" is expected back as A.
            const QString sex = a.startsWith("F:") ? "Female" : a.startsWith("M:") ? "MALE" : "";
            add(cs, p, a.mid(2).toLower(), sex, "2021");
        }
        QCOMPARE(idsOfFemales(cs), padded(femaleIds, CandidateSlots::femaleCount));
        QCOMPARE(idsOfMales(cs), padded(maleIds, CandidateSlots::maleCount));
        QCOMPARE(p.titles(), messages);
        if (!messages.isEmpty())
            QVERIFY(p.last().text.startsWith("There are no empty spaces to add an additional "));
        // Each female's population and cohort are kept on every position of her block.
        const int k = MatingDesign::byIndex(design).malesPerFemale();
        for (int i = 0; i < cs.positionsInUse(); ++i) {
            const QString owner = cs.female(i - i % k).id;
            QCOMPARE(cs.female(i).population, owner.isEmpty() ? QString() : "P" + owner.toLower());
            QCOMPARE(cs.female(i).cohort, owner.isEmpty() ? 0 : 2021);
        }
    }

    void duplicateTagAsksPerSlot() {
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        cs.prepare(board, MatingDesign::byIndex(0), 5, 5);
        for (const char* id : {"A", "B", "X"})
            add(cs, p, id, "Male");
        p.queueAnswer(Answer::No);
        // Answering No leaves the slots as they were and returns Declined. The message numbers
        // males from 1, so the third slot reads "male number 3".
        QCOMPARE(add(cs, p, "x", "Male"), AddOutcome::Declined);
        QCOMPARE(p.last().title, QString("Duplicate Tag"));
        QCOMPARE(p.last().text, QString("This tag number is already present in male number 3.\n"
                                        "Do you wish to add it again?"));
        QCOMPARE(idsOfMales(cs), padded({"A", "B", "X"}, 11));
        p.queueAnswer(Answer::Yes);
        QCOMPARE(add(cs, p, "x", "Male"), AddOutcome::Placed);
        QCOMPARE(idsOfMales(cs), padded({"A", "B", "X", "X"}, 11));
    }

    void cohortPerSlot_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cohort");
        QTest::addColumn<bool>("placed");
        // Empty text leaves the cohort at 0. A fraction rounds half to even (2020.5 gives 2020)
        // and otherwise to the nearest (2019.6 gives 2020). Text beyond int range or not a number
        // returns BadCohort and leaves the slot empty.
        QTest::newRow("none keeps 0") << "" << 0 << true;
        QTest::newRow("whole") << "20190101" << 20190101 << true;
        QTest::newRow("half to even") << "2020.5" << 2020 << true;
        QTest::newRow("fraction rounds") << "2019.6" << 2020 << true;
        QTest::newRow("beyond 32 bits") << "2147483648" << 0 << false;
        QTest::newRow("not a number") << "20x9" << 0 << false;
    }
    void cohortPerSlot() {
        QFETCH(QString, text);
        QFETCH(int, cohort);
        QFETCH(bool, placed);
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        cs.prepare(board, MatingDesign::byIndex(0), 1, 1);
        // An earlier occupant's cohort does not stay behind.
        add(cs, p, "OLD", "Male", "1999");
        cs.clearMale(0, p, {});
        QCOMPARE(add(cs, p, "NEW", "Male", text),
                 placed ? AddOutcome::Placed : AddOutcome::BadCohort);
        QCOMPARE(cs.male(0).id, placed ? QString("NEW") : QString());
        if (placed)
            QCOMPARE(cs.male(0).cohort, cohort);
        else
            QCOMPARE(p.last().title, QString("Invalid Cohort"));
    }

    void templateRefusesPartialId() {
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        IdTemplates templates;
        // With the template on, an ID must match it in full: 999.12 is refused with "ID Error",
        // while 999.0000000001 fills every place after the point.
        templates.templates().setOn(true);
        templates.templates().setCurrentText("###.##########");
        templates.templates().leaveBox();
        cs.prepare(board, MatingDesign::byIndex(0), 1, 1);
        QCOMPARE(cs.addCurrentId("999.12", "Male", "", "", templates, p),
                 AddOutcome::TemplateMismatch);
        QCOMPARE(p.titles(), QStringList{"ID Error"});
        QCOMPARE(cs.addCurrentId("999.0000000001", "Male", "", "", templates, p),
                 AddOutcome::Placed);
    }

    void clearAsksForReasonAndKeepsFamilyId_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("reason") << Answer::Yes;
        QTest::newRow("no reason") << Answer::No;
    }
    void clearAsksForReasonAndKeepsFamilyId() {
        QFETCH(Answer, answer);
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        cs.prepare(board, MatingDesign::byIndex(0), 2, 2);
        add(cs, p, "A", "Female", "2020");
        cs.setFamilyId(0, "101");
        QStringList reasonsFor;
        p.queueAnswer(answer);
        // The callback receives the cleared ID only when the user answers Yes to the reason
        // prompt.
        cs.clearFemale(0, p, [&](const QString& id) { reasonsFor << id; });
        QCOMPARE(p.titles(), QStringList{"Reason for Clearing"});
        QCOMPARE(reasonsFor, answer == Answer::Yes ? QStringList{"A"} : QStringList{});
        QCOMPARE(cs.female(0).id, QString());
        // Clearing empties the ID but leaves the position's family ID in place.
        QCOMPARE(cs.female(0).familyId, QString("101"));
        // An empty slot asks nothing.
        cs.clearFemale(0, p, [&](const QString& id) { reasonsFor << id; });
        // Still only one message in total, so clearing the now empty slot showed no prompt.
        QCOMPARE(p.shown().size(), 1);
    }

    void prepareLocksMatedPairs() {
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        matedBoard(board, cs, p, {0, 2});
        for (int r = 0; r < 5; ++r) {
            const bool mated = r == 0 || r == 2;
            // Mated rows 0 and 2 lock their position, the female's ID and the male; every other
            // row stays open.
            QCOMPARE(cs.isLocked(r), mated);
            QCOMPARE(cs.female(r).idLocked, mated);
            QCOMPARE(cs.isMaleDisabled(r), mated);
        }
        // Male slot 5 is beyond the five board rows, so no mated row can disable it.
        QVERIFY(!cs.isMaleDisabled(5));
        // An orange box (the male's tag was the last scanned) is mated all the same.
        board.highlightTag(board.row(2).shown.maleId);
        QCOMPARE(board.maleColour(2), BoxColour::Orange);
        cs.prepare(board, MatingDesign::byIndex(0), 5, 6);
        QVERIFY(cs.isMaleDisabled(2));
        // Positions and slots out of use are hidden.
        QVERIFY(!cs.female(5).inUse);
        QVERIFY(!cs.male(6).inUse);
    }

    void staleMarkOnHiddenRowLocksNothing() {
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        matedBoard(board, cs, p, {3});
        // After hiding rows from 3 on, the mated mark left on row 3 must lock neither its own
        // position nor any other.
        board.hideRowsFrom(3);
        cs.prepare(board, MatingDesign::byIndex(0), 5, 6);
        for (int r = 0; r < 5; ++r) {
            QVERIFY(!cs.isLocked(r));
            QVERIFY(!cs.isMaleDisabled(r));
        }
    }

    void partlyMatedFemaleKeepsHerIdOpen() {
        // "1 to 2": the female of rows 0 and 1 has only her first pair mated.
        MatingBoard board;
        fillTestBoard(board, 4);
        // Row 1 gets row 0's female, so one female owns both positions of her block in the "1 to
        // 2" layout.
        BoardRow second = board.row(1);
        second.shown.femaleId = board.row(0).shown.femaleId;
        board.fillRow(1, second);
        board.setMated(0, true);
        board.setMatingDesign("1 to 2");
        CandidateSlots cs;
        cs.prepare(board, MatingDesign::byIndex(1), 2, 4);
        QVERIFY(cs.isLocked(0));
        // Position 0 is locked by its mated pair, but her ID stays editable while another of her
        // pairs is unmated. Position 1 does not show the ID because it belongs to the same female.
        QVERIFY(!cs.female(0).idLocked);
        QVERIFY(!cs.isLocked(1));
        QVERIFY(!cs.female(1).idShown);
        // Both pairs mated: her ID is fixed too.
        board.setMated(1, true);
        cs.prepare(board, MatingDesign::byIndex(1), 2, 4);
        QVERIFY(cs.female(0).idLocked);
    }

    void useMarks() {
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        matedBoard(board, cs, p, {0});
        // Unticking keeps the ID and takes the male out of the pairing.
        cs.setUse(1, false);
        QVERIFY(cs.isMaleDisabled(1));
        QCOMPARE(cs.male(1).id, QString("M002"));
        cs.setUse(1, true);
        QVERIFY(!cs.isMaleDisabled(1));
        // A mated male's mark cannot be changed.
        cs.setUse(0, false);
        QVERIFY(cs.male(0).use);
        // A male on an unmated board row is ticked again on every showing.
        add(cs, p, "EXTRA", "Male"); // on no board row
        cs.setUse(3, false);
        cs.setUse(5, false);
        // After prepare, male 3, on an unmated board row, is ticked again. Male 5, the EXTRA on no
        // board row, keeps its unticked mark.
        cs.prepare(board, MatingDesign::byIndex(0), 5, 6);
        QVERIFY(cs.male(3).use);
        QVERIFY(!cs.male(5).use);
    }

    void clearAllKeepsLockedSlots_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("yes") << Answer::Yes;
        QTest::newRow("no") << Answer::No;
    }
    void clearAllKeepsLockedSlots() {
        QFETCH(Answer, answer);
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        matedBoard(board, cs, p, {0, 2});
        cs.setUse(1, false);
        p.clear();
        p.queueAnswer(answer);
        // clearAll returns whether the user agreed, and No is the default answer. Answering No
        // changes nothing, not even male 1's unticked mark.
        QCOMPARE(cs.clearAll(p), answer == Answer::Yes);
        QCOMPARE(p.last().title, QString("Clear All Tags"));
        QCOMPARE(p.last().defaultAnswer, Answer::No);
        if (answer == Answer::No) {
            QCOMPARE(idsOfFemales(cs).mid(0, 5),
                     (QStringList{"F001", "F002", "F003", "F004", "F005"}));
            QVERIFY(!cs.male(1).use);
            return;
        }
        // On Yes, only mated positions 0 and 2 keep their IDs and family IDs. Every other position
        // is emptied and loses its family ID, and male 1 is ticked again.
        QCOMPARE(idsOfFemales(cs), padded({"F001", "", "F003"}, 10));
        QCOMPARE(cs.female(0).familyId, QString("FAM1"));
        QCOMPARE(cs.female(1).familyId, QString());
        QCOMPARE(cs.female(2).familyId, QString("FAM3"));
        QCOMPARE(idsOfMales(cs), padded({"M001", "", "M003"}, 11));
        QVERIFY(cs.male(1).use);
    }

    void familyIdsAreUnique() {
        MatingBoard board;
        CandidateSlots cs;
        ScriptedPrompter p;
        cs.prepare(board, MatingDesign::byIndex(1), 2, 4); // four positions
        cs.setFamilyId(0, "f24-1");
        cs.setFamilyId(2, "F24-2");
        QVERIFY(cs.leaveFamilyId(2, p));
        // Family IDs are compared regardless of case, so F24-1 at position 3 clashes with f24-1 at
        // position 0. The message calls that position female 1, and the refused value is removed
        // from the box.
        cs.setFamilyId(3, "F24-1");
        QVERIFY(!cs.leaveFamilyId(3, p));
        QCOMPARE(p.last().title, QString("Duplicate Family ID"));
        QCOMPARE(p.last().text, QString("The family ID F24-1 is already present in female 1's "
                                        "family ID.\nPlease enter a different family ID."));
        QCOMPARE(cs.female(3).familyId, QString());
        QVERIFY(cs.leaveFamilyId(1, p)); // empty boxes are not compared
        // Proceed refuses a duplicate that never left its box.
        cs.setFamilyId(1, "F24-2");
        p.clear();
        // Positions 1 and 2 both hold F24-2. The check returns position number 2 and shows one
        // message; once the clash is gone it returns nullopt.
        QCOMPARE(cs.checkFamilyIdsUnique(p), std::optional<int>(2));
        QCOMPARE(p.titles(), QStringList{"Duplicate Family ID"});
        cs.setFamilyId(1, "F24-3");
        QCOMPARE(cs.checkFamilyIdsUnique(p), std::nullopt);
    }

    // A board back from its journal after a crash, rows 0, 2 and 3 mated: the fresh screen's
    // empty slots would stop Proceed at "Missing Female" (the mated positions are locked and
    // cannot be filled by hand). Filled from the board, Proceed may pair row 1 again. Expected
    // values: the fixture's IDs, written out.
    void slotsFilledFromARestoredBoard() {
        MatingBoard board;
        fillTestBoard(board, 4);
        for (int r : {0, 2, 3})
            board.setMated(r, true);
        const MatingDesign& oneToOne = MatingDesign::byIndex(0);

        CandidateSlots empty;
        empty.prepare(board, oneToOne, 4, 4);
        // Slots that are only prepared, never filled, are empty, so Proceed stops at its female
        // check.
        const auto stop =
            ProceedAction::check(empty.toProceedInput(oneToOne, 4, 4, true, QString()));
        QVERIFY(stop.has_value());
        QCOMPARE(stop->title, QString("Missing Female"));

        CandidateSlots cs;
        // A family ID typed before filling from the board survives fillFromBoard, because position
        // 1 is unmated.
        cs.setFamilyId(1, "KEPT");
        // fillFromBoard copies the IDs, family IDs, populations and cohorts from the board's rows.
        // The prepare after it then locks mated positions 0, 2 and 3.
        cs.fillFromBoard(board, oneToOne);
        cs.prepare(board, oneToOne, 4, 4);
        QCOMPARE(cs.female(0).id, QString("F001"));
        QCOMPARE(cs.female(0).familyId, QString("FAM1"));
        QCOMPARE(cs.female(0).population, QString("North"));
        QCOMPARE(cs.female(0).cohort, 2021);
        QCOMPARE(cs.female(1).familyId, QString("KEPT"));
        QCOMPARE(cs.female(3).id, QString("F004"));
        QCOMPARE(cs.male(2).id, QString("M003"));
        QCOMPARE(cs.male(2).cohort, 2022);
        // Male slot 4 is past the four board rows and stays empty.
        QCOMPARE(cs.male(4).id, QString());
        QVERIFY(cs.isLocked(2) && !cs.isLocked(1));
        QVERIFY(cs.isMaleDisabled(2) && !cs.isMaleDisabled(1));
        QCOMPARE(ProceedAction::check(cs.toProceedInput(oneToOne, 4, 4, true, QString())),
                 std::nullopt);
    }

    void boardMustStayWhileMatedPairsWait_data() {
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("females");
        QTest::addColumn<bool>("mated");
        QTest::addColumn<bool>("refused");
        // While mated rows wait to be recorded, the board may not change its design, and may not
        // drop a mated row by having fewer females. Mated row 1 needs two females, so 2 keeps it
        // and 1 drops it. With nothing mated, any change is allowed.
        QTest::newRow("same design and females") << 0 << 5 << true << false;
        // The board's five "1 to 1" rows, row 1 mated.
        QTest::newRow("more females") << 0 << 7 << true << false;
        QTest::newRow("fewer females, the mated row kept") << 0 << 2 << true << false;
        QTest::newRow("fewer females, the mated row dropped") << 0 << 1 << true << true;
        QTest::newRow("other design") << 1 << 5 << true << true;
        QTest::newRow("nothing mated") << 1 << 2 << false << false;
    }
    void boardMustStayWhileMatedPairsWait() {
        QFETCH(int, design);
        QFETCH(int, females);
        QFETCH(bool, mated);
        QFETCH(bool, refused);
        MatingBoard board;
        fillTestBoard(board, 5);
        board.setMated(1, mated);
        const auto refusal =
            CandidateSlots::checkBoardUnchanged(board, MatingDesign::byIndex(design), females);
        QCOMPARE(refusal.has_value(), refused);
        if (refusal)
            QVERIFY(refusal->startsWith("Record the mated pairs first"));
    }
};

QTEST_GUILESS_MAIN(TestCandidateSlots)
#include "tst_candidateslots.moc"
