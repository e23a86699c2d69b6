/*
 * Checks the permutation tables that initTestCase builds once into m_tables. For each k from 1 to
 * 10 there is a table of every permutation of 1..k in lexicographic order, and there is also a
 * three-row female grouping table of width 8, all packed one byte per value. The build reports
 * progress through a callback, which initTestCase records into m_progress for progressSteps to
 * compare, and a second build must leave the tables alone. Every slot except the fresh object in
 * emptyBeforeBuild relies on that first build.
 */
#include "pairing/PermutationTables.h"

#include <QTest>

#include <algorithm>
#include <numeric>
#include <vector>

class tst_PermutationTables : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyBeforeBuild();
    void progressSteps();
    void entries_data();
    void entries();
    void everyTableIsLexicographic();
    void femaleGroupingTable();
    void storageIsPacked();

private:
    static std::vector<int> entryOf(const PermutationTable& t, std::size_t i);
    PermutationTables m_tables;
    std::vector<std::pair<int, int>> m_progress;
};

// Reads entry i one position at a time through value(), giving width() numbers.
std::vector<int> tst_PermutationTables::entryOf(const PermutationTable& t, std::size_t i) {
    std::vector<int> e;
    for (int p = 0; p < t.width(); ++p)
        e.push_back(t.value(i, p));
    return e;
}

void tst_PermutationTables::initTestCase() {
    // The callback appends each (step, percent) pair in call order, and progressSteps checks the
    // whole sequence.
    m_tables.build([this](int step, int percent) { m_progress.emplace_back(step, percent); });
    QVERIFY(m_tables.isBuilt());
}

void tst_PermutationTables::emptyBeforeBuild() {
    PermutationTables fresh;
    QVERIFY(!fresh.isBuilt());
    QVERIFY(fresh.table(3).isEmpty());
    QVERIFY(fresh.femaleGrouping().isEmpty());
    // Sizes outside 1..10 give an empty table even after a build.
    QVERIFY(m_tables.table(0).isEmpty());
    QVERIFY(m_tables.table(11).isEmpty());
}

void tst_PermutationTables::progressSteps() {
    // The grouping table and table 1 both report 10%.
    const std::vector<std::pair<int, int>> expected{{1, 10}, {2, 10},  {3, 20},  {4, 30},
                                                    {5, 40}, {6, 50},  {7, 60},  {8, 70},
                                                    {9, 80}, {10, 90}, {11, 100}};
    // Steps 3 to 11 are tables 2 to 10, each reporting ten times its size, so the last step
    // reaches 100.
    QCOMPARE(m_progress, expected);

    // A second build keeps the tables and reports nothing.
    const std::uint8_t* before = m_tables.table(10).entry(0);
    bool called = false;
    m_tables.build([&](int, int) { called = true; });
    QVERIFY(!called);
    // The first entry keeps its address, so the second build did not reallocate the storage.
    QCOMPARE(m_tables.table(10).entry(0), before);
}

void tst_PermutationTables::entries_data() {
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<std::vector<int>>("entry");

    QTest::newRow("table 1") << 1 << 1 << 0 << std::vector<int>{1};
    QTest::newRow("table 2 first") << 2 << 2 << 0 << std::vector<int>{1, 2};
    QTest::newRow("table 2 second") << 2 << 2 << 1 << std::vector<int>{2, 1};
    // Index 6 is 3!, the first of the permutations that start with 2.
    QTest::newRow("table 4 seventh") << 4 << 24 << 6 << std::vector<int>{2, 1, 3, 4};
    QTest::newRow("table 4 last") << 4 << 24 << 23 << std::vector<int>{4, 3, 2, 1};
    QTest::newRow("table 5 last") << 5 << 120 << 119 << std::vector<int>{5, 4, 3, 2, 1};
    QTest::newRow("table 10 first")
        << 10 << 3628800 << 0 << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("table 10 second")
        << 10 << 3628800 << 1 << std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10, 9};
    // Index 362880 is 9!, where the permutations starting with 1 end and those starting with 2
    // begin.
    QTest::newRow("table 10 first with 2 ahead")
        << 10 << 3628800 << 362880 << std::vector<int>{2, 1, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("table 10 last")
        << 10 << 3628800 << 3628799 << std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
}

// Lets the data column and QFETCH carry a std::vector<int>.
Q_DECLARE_METATYPE(std::vector<int>)

void tst_PermutationTables::entries() {
    QFETCH(int, k);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(std::vector<int>, entry);
    const PermutationTable t = m_tables.table(k);
    QCOMPARE(t.width(), k);
    QCOMPARE(t.count(), std::size_t(count));
    QCOMPARE(entryOf(t, std::size_t(index)), entry);
}

void tst_PermutationTables::everyTableIsLexicographic() {
    // Every table holds each permutation of 1..k exactly once, in lexicographic order.
    std::size_t total = 0;
    for (int k = 1; k <= PermutationTables::maxSize; ++k) {
        const PermutationTable t = m_tables.table(k);
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(k));
        std::iota(expected.begin(), expected.end(), std::uint8_t{1});
        std::size_t i = 0;
        do {
            // Checked before entry i is read, so a short table fails here instead of being read
            // past its end.
            QVERIFY2(i < t.count(), qPrintable(QString("table %1 too short").arg(k)));
            if (!std::equal(expected.begin(), expected.end(), t.entry(i)))
                QFAIL(qPrintable(QString("table %1 entry %2 out of order").arg(k).arg(i)));
            ++i;
        } while (std::next_permutation(expected.begin(), expected.end()));
        // Equal counts mean the table holds no entries beyond the last permutation of 1..k.
        QCOMPARE(t.count(), i);
        total += t.count();
    }
    // The sum of k! for k from 1 to 10 is 4037913, and the grouping table's three rows make
    // 4037916.
    QCOMPARE(total + m_tables.femaleGrouping().count(), std::size_t(4037916));
}

void tst_PermutationTables::femaleGroupingTable() {
    const PermutationTable g = m_tables.femaleGrouping();
    QCOMPARE(g.count(), std::size_t(3));
    QCOMPARE(g.width(), 8);
    QCOMPARE(entryOf(g, 0), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Every row keeps positions 1 and 2 first, and rows 1 and 2 move the pair 5,6 or the pair 7,8
    // up behind them.
    QCOMPARE(entryOf(g, 1), (std::vector<int>{1, 2, 5, 6, 3, 4, 7, 8}));
    QCOMPARE(entryOf(g, 2), (std::vector<int>{1, 2, 7, 8, 3, 4, 5, 6}));
}

void tst_PermutationTables::storageIsPacked() {
    // One byte a value, entries end to end.
    const PermutationTable t = m_tables.table(7);
    // Entry 1 starts seven bytes after entry 0, exactly where the seven values of entry 0 end.
    QCOMPARE(t.entry(1), t.entry(0) + 7);
    // The 24 bytes are the grouping table, three rows of eight.
    std::size_t bytes = 24;
    for (int k = 1; k <= 10; ++k)
        bytes += m_tables.table(k).count() * std::size_t(k);
    QCOMPARE(m_tables.byteSize(), bytes);
    // The sum of k times k! telescopes to 11! - 1 = 39916799, and adding the 24 gives 39916823.
    QCOMPARE(bytes, std::size_t(39916823));
}

QTEST_GUILESS_MAIN(tst_PermutationTables)
#include "tst_permutationtables.moc"
