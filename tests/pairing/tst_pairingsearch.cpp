/*
 * Tests the pairing searches on hand-worked matrices and against each other. The table walk
 * (getMales, getMalesRecip over PermutationTables) and the fast search (getMalesFast,
 * getMalesRecipFast) must agree on males, sums and tie choices. initTestCase builds the tables
 * once, and each table call looks up the table for the matrix's male count. A DistanceMatrix has
 * one row per position and one column per male; in group designs a female fills k consecutive
 * rows. Results number positions and males from 1. The differential test draws thirteen kinds of
 * matrices built to produce ties, zeros and float rounding, seeded so a failure repeats and prints
 * its matrix.
 */
#include "pairing/MatingDesign.h"
#include "pairing/PairingSearch.h"
#include "pairing/Relatedness.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The column count comes from the first row, so every row must be at least that long.
DistanceMatrix matrix(const std::vector<std::vector<float>>& rows) {
    DistanceMatrix d(static_cast<int>(rows.size()), static_cast<int>(rows.front().size()));
    for (int f = 0; f < d.positions(); ++f) {
        for (int m = 0; m < d.males(); ++m)
            d.set(f, m, rows[std::size_t(f)][std::size_t(m)]);
    }
    return d;
}

// Rows of a design's matrix where the k positions of a female share her row.
DistanceMatrix femaleRows(const std::vector<std::vector<float>>& perFemale, int k) {
    // Each female's row is repeated k times in place. For example, two females with k = 2 give
    // rows A, A, B, B.
    std::vector<std::vector<float>> rows;
    for (const auto& r : perFemale) {
        for (int j = 0; j < k; ++j)
            rows.push_back(r);
    }
    return matrix(rows);
}

// Compares every field in turn, stops at the first difference and writes its name into why.
bool sameResult(const PairingResult& a, const PairingResult& b, QString* why) {
    auto differ = [&](const char* what) {
        *why = QString::fromLatin1(what);
        return false;
    };
    if (a.shownPosition != b.shownPosition)
        return differ("shown positions");
    if (a.chosenMale != b.chosenMale)
        return differ("chosen males");
    if (a.pairDistance != b.pairDistance)
        return differ("pair distances");
    if (a.pairRelatedness != b.pairRelatedness)
        return differ("relatedness");
    if (a.naturalMale != b.naturalMale)
        return differ("natural males");
    // The sums are compared bit for bit, so 0.0f and -0.0f count as different, although == would
    // treat them as equal.
    if (std::memcmp(&a.bestSum, &b.bestSum, sizeof(float)) != 0)
        return differ("best sum");
    return true;
}

// Nine significant digits are enough to print any float so that it reads back to the same value,
// which lets a failing matrix be rebuilt exactly.
QString describe(const DistanceMatrix& d) {
    QString s;
    for (int f = 0; f < d.positions(); ++f) {
        for (int m = 0; m < d.males(); ++m)
            s += QString::number(double(d.at(f, m)), 'g', 9) + QLatin1Char(' ');
        s += QLatin1Char('\n');
    }
    return s;
}

// The kinds of matrices the differential test draws.
enum class Fill {
    Genotypes,    // distances of random genotypes, a female's positions sharing her row
    SameFemale,   // every position the same genotype: many sums equal before rounding
    Additive,     // a part per position plus a part per male: every full pairing sums alike
    NearAdditive, // the same with a little noise, rounded to three decimals: near ties
    Uniform,      // any float in [0, 10]
    SmallInts,    // 0, 1 or 2: many equal sums
    ZeroLines,    // random, with some rows and columns all zero
    Collapsing,   // 10 beside values too small to change a 32-bit sum of 10
    Rounded,      // a few three-decimal distances: equal sums from different pairs
    AllZero,
    AllEqual,
    SomeSame,    // random genotypes, each female one of two or three: equal rows apart
    SameRounded, // one row of a few three-decimal distances everywhere: ties and rounding at once
};
// Must equal the number of Fill values (13), because the differential test casts each integer from
// 0 to 12 to Fill.
constexpr int fillCount = 13;

// k is used only by the genotype fills, to give a female the same genotype on each of her k
// positions.
DistanceMatrix randomMatrix(Fill fill, int positions, int males, int k, std::mt19937& rng) {
    DistanceMatrix d(positions, males);
    std::uniform_real_distribution<float> uniform(0.0f, 10.0f);
    std::uniform_int_distribution<int> pick(0, 5);
    // One float step at 10 is 2^-20, about 9.54e-7. Adding 1e-7, 2e-7 or 3e-7 to 10 is less than
    // half a step, so the sum stays exactly 10.
    static const float collapsing[] = {0.0f, 1e-7f, 2e-7f, 3e-7f, 10.0f, 10.0f};
    static const float rounded[] = {0.0f, 0.182f, 0.336f, 0.693f, 2.773f, 10.0f};
    // Each distance is a[f] + b[m]. For example, with a = {1, 2} and b = {3, 4}, males (1, 2) give
    // 4 + 6 = 10 and males (2, 1) give 5 + 5 = 10. NearAdditive adds up to 0.02 of noise and then
    // rounds to three decimals by scaling by 1000.
    if (fill == Fill::Additive || fill == Fill::NearAdditive) {
        std::vector<float> a(static_cast<std::size_t>(positions));
        std::vector<float> b(static_cast<std::size_t>(males));
        for (float& v : a)
            v = uniform(rng) / 2;
        for (float& v : b)
            v = uniform(rng) / 2;
        for (int f = 0; f < positions; ++f) {
            for (int m = 0; m < males; ++m)
                d.set(f, m,
                      fill == Fill::Additive ? a[std::size_t(f)] + b[std::size_t(m)]
                                             : std::round((a[std::size_t(f)] + b[std::size_t(m)] +
                                                           uniform(rng) / 500) *
                                                          1000) /
                                                   1000);
        }
        return d;
    }
    // Each genotype has eight allele values drawn from 1 to 4. Only indices 0 and 7 can be
    // missing, each when its first draw is 4.
    if (fill == Fill::Genotypes || fill == Fill::SameFemale || fill == Fill::SomeSame) {
        std::uniform_int_distribution<int> allele(1, 4);
        CandidateGenotypes c;
        auto make = [&] {
            Genotype g;
            for (int i = 0; i < 8; ++i)
                g.alleles.push_back(allele(rng) == 4 && i % 7 == 0
                                        ? AlleleValue::missing()
                                        : AlleleValue::number(allele(rng)));
            return g;
        };
        const std::vector<Genotype> few{make(), make(), make()};
        // The upper bound is 1 or 2, so SomeSame females repeat from a pool of two or three
        // genotypes.
        std::uniform_int_distribution<int> some(0, 1 + int(rng() % 2));
        for (int p = 0; p < positions; ++p) {
            // A new genotype starts at each female's first position (p % k == 0). SameFemale
            // starts one only at p == 0, so every position copies the first genotype.
            const bool next = p % k == 0 && (p == 0 || fill != Fill::SameFemale);
            if (!next)
                c.females.push_back(c.females.back());
            else
                c.females.push_back(fill == Fill::SomeSame ? few[std::size_t(some(rng))] : make());
        }
        for (int m = 0; m < males; ++m)
            c.males.push_back(make());
        // The distances come from propSA over the drawn candidates; the empty d built above is not
        // returned.
        return propSA(c);
    }
    if (fill == Fill::SameRounded) {
        // Each male's column holds one value for every position, so rows are equal and only the
        // choice of males changes a sum.
        for (int m = 0; m < males; ++m) {
            const float v = rounded[pick(rng)];
            for (int f = 0; f < positions; ++f)
                d.set(f, m, v);
        }
        return d;
    }
    for (int f = 0; f < positions; ++f) {
        for (int m = 0; m < males; ++m) {
            float v = 0.0f;
            switch (fill) {
            case Fill::Uniform:
            case Fill::ZeroLines:
                v = uniform(rng);
                break;
            case Fill::SmallInts:
                v = float(pick(rng) % 3);
                break;
            case Fill::Collapsing:
                v = collapsing[pick(rng)];
                break;
            case Fill::Rounded:
                v = rounded[pick(rng)];
                break;
            case Fill::AllEqual:
                v = 0.693f;
                break;
            // AllZero and any fill handled above fall here and keep 0.
            default:
                break;
            }
            d.set(f, m, v);
        }
    }
    // One random cell in each column is zeroed, then one whole row and one whole column.
    if (fill == Fill::ZeroLines) {
        std::uniform_int_distribution<int> row(0, positions - 1), col(0, males - 1);
        for (int m = 0; m < males; ++m)
            d.set(row(rng), m, 0.0f);
        const int zeroRow = row(rng), zeroCol = col(rng);
        for (int m = 0; m < males; ++m)
            d.set(zeroRow, m, 0.0f);
        for (int f = 0; f < positions; ++f)
            d.set(f, zeroCol, 0.0f);
    }
    return d;
}

} // namespace

class tst_PairingSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void singleSearch_data();
    void singleSearch();
    void groupSearch_data();
    void groupSearch();
    void naturalPairing_data();
    void naturalPairing();
    void invalidInputGivesNoResult();
    void fastSearchMatchesTableWalk_data();
    void fastSearchMatchesTableWalk();

private:
    PairingResult search(const QString& method, const DistanceMatrix& d);
    PairingResult searchGroup(const QString& method, const DistanceMatrix& d, int k, int females);
    // Built once in initTestCase. table(n) serves a matrix with n males, and femaleGrouping serves
    // the group designs.
    PermutationTables m_tables;
};

void tst_PairingSearch::initTestCase() {
    m_tables.build();
}

// Any method name other than "tables" selects the fast search.
PairingResult tst_PairingSearch::search(const QString& method, const DistanceMatrix& d) {
    if (method == QLatin1String("tables"))
        return getMales(m_tables.table(d.males()), d);
    return getMalesFast(d);
}

PairingResult tst_PairingSearch::searchGroup(const QString& method, const DistanceMatrix& d, int k,
                                             int females) {
    if (method == QLatin1String("tables"))
        return getMalesRecip(m_tables.table(d.males()), m_tables.femaleGrouping(), d, k, females);
    return getMalesRecipFast(d, k, females);
}

using Ints = std::vector<int>;
using Rows = std::vector<std::vector<float>>;
// Registers the vector types so QTest columns and QFETCH can hold them.
Q_DECLARE_METATYPE(Ints)
Q_DECLARE_METATYPE(Rows)

void tst_PairingSearch::singleSearch_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Ints>("males");
    QTest::addColumn<float>("sum");

    // Less than half a float step at 10, so 10 + t rounds back to 10.
    const float t = 1e-7f;
    // Each case is added once per search, with the row named "method: case".
    for (const char* method : {"tables", "fast"}) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString("%1: %2").arg(method, name)))
                   << QString(method);
        };
        // Only the first three values of table 5's entries matter.
        row("3 positions of 5 males") << Rows{{0.1f, 0.2f, 0.3f, 9.0f, 0.5f},
                                              {0.1f, 8.0f, 0.3f, 0.4f, 0.5f},
                                              {0.1f, 0.2f, 0.3f, 0.4f, 7.0f}}
                                      << Ints{4, 2, 5} << 24.0f;
        // With every sum 0, the chosen males run 5, 4, 3, 2, 1, the last entry of the walk.
        row("all zero takes the last entry")
            << Rows(5, std::vector<float>(5, 0.0f)) << Ints{5, 4, 3, 2, 1} << 0.0f;
        row("all zero, fewer positions than males")
            << Rows(2, std::vector<float>(4, 0.0f)) << Ints{4, 3} << 0.0f;
        // Males (1, 2) and (2, 1) both sum to 2, and the earlier (1, 2) is kept.
        row("equal sums: the first in walk order")
            << Rows{{1, 1, 0}, {1, 1, 0}} << Ints{1, 2} << 2.0f;
        // (1, 2) sums to 5 and (2, 1) sums to 0, so the later zero sum does not replace the larger
        // one.
        row("a zero sum after a positive one is not taken")
            << Rows{{5, 0}, {0, 0}} << Ints{1, 2} << 5.0f;
        // 10 + 1e-7 is 10 in 32 bits, so (2, 1) only ties with (1, 2) and comes later.
        row("sums equal after 32-bit rounding") << Rows{{10, 10}, {t, 0}} << Ints{1, 2} << 10.0f;
        // Rounded after every addition in position order: t + t + 10 ends one step above 10,
        // while 10 + t + t stays 10. Exact sums would tie and keep the earlier (1, 2, 3).
        row("rounding after every addition") << Rows{{10, 0, 4 * t}, {0, 4 * t, 0}, {10, 0, 4 * t}}
                                             << Ints{3, 2, 1} << std::nextafter(10.0f, 11.0f);
        row("one position one male") << Rows{{0.0f}} << Ints{1} << 0.0f;
    }
}

// In single designs no rows are reordered, so shown positions and natural males are just 1..n.
// Each reported distance and relatedness must come from the chosen cell.
void tst_PairingSearch::singleSearch() {
    QFETCH(QString, method);
    QFETCH(Rows, rows);
    const DistanceMatrix d = matrix(rows);
    const PairingResult r = search(method, d);
    QTEST(r.chosenMale, "males");
    QTEST(r.bestSum, "sum");
    for (int p = 0; p < d.positions(); ++p) {
        QCOMPARE(r.shownPosition[std::size_t(p)], p + 1);
        QCOMPARE(r.naturalMale[std::size_t(p)], p + 1);
        const float dist = d.at(p, r.chosenMale[std::size_t(p)] - 1);
        QCOMPARE(r.pairDistance[std::size_t(p)], dist);
        QCOMPARE(r.pairRelatedness[std::size_t(p)], relatednessOfDistance(dist));
    }
}

void tst_PairingSearch::groupSearch_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("females");
    QTest::addColumn<Rows>("rows"); // one row per female
    QTest::addColumn<Ints>("shown");
    QTest::addColumn<Ints>("males");
    QTest::addColumn<Ints>("natural");

    for (const char* method : {"tables", "fast"}) {
        auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString("%1: %2").arg(method, name)))
                   << QString(method);
        };
        // Male 2 is close to everybody: the three others are taken, in walk order 1, 3, 4.
        row("3 to 3, one arrangement")
            << 3 << 3 << Rows{{1, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 1, 1}}
            << Ints{1, 2, 3, 4, 5, 6, 7, 8, 9} << Ints{1, 3, 4, 1, 3, 4, 1, 3, 4}
            << Ints{1, 2, 3, 1, 2, 3, 1, 2, 3};
        // Each row sums to 2 for males (1, 3) or (2, 3), and the earlier (1, 3) is kept. In a
        // group both females mate the same two males.
        row("2 to 2, two females") << 2 << 2 << Rows{{0, 0, 2}, {0, 0, 2}} << Ints{1, 2, 3, 4}
                                   << Ints{1, 3, 1, 3} << Ints{1, 2, 1, 2};
        // The first and third female suit males 1 and 2, the second and fourth males 3 and 4:
        // the grouping 1, 2, 5, 6, 3, 4, 7, 8 moves the third female to rows 2 and 3.
        row("2 to 2, second grouping")
            << 2 << 4 << Rows{{5, 5, 0, 0}, {0, 0, 5, 5}, {5, 5, 0, 0}, {0, 0, 5, 5}}
            << Ints{1, 2, 5, 6, 3, 4, 7, 8} << Ints{1, 2, 1, 2, 3, 4, 3, 4}
            << Ints{1, 2, 1, 2, 3, 4, 3, 4};
        // Equal sums everywhere: the first arrangement and the first entry.
        row("2 to 2, ties keep the first arrangement")
            << 2 << 4 << Rows(4, std::vector<float>(4, 1.0f)) << Ints{1, 2, 3, 4, 5, 6, 7, 8}
            << Ints{1, 2, 1, 2, 3, 4, 3, 4} << Ints{1, 2, 1, 2, 3, 4, 3, 4};
        // Five males and eight positions. An all-zero matrix takes the last female arrangement
        // (rows 7 and 8 in second place) and the last male entries.
        row("2 to 2, all zero takes the last arrangement and entry")
            << 2 << 4 << Rows(4, std::vector<float>(5, 0.0f)) << Ints{1, 2, 7, 8, 3, 4, 5, 6}
            << Ints{5, 4, 5, 4, 3, 2, 3, 2} << Ints{1, 2, 1, 2, 3, 4, 3, 4};
        row("3 to 3, all zero") << 3 << 3 << Rows(3, std::vector<float>(3, 0.0f))
                                << Ints{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                << Ints{3, 2, 1, 3, 2, 1, 3, 2, 1}
                                << Ints{1, 2, 3, 1, 2, 3, 1, 2, 3};
    }
}

// Rows can be reordered in group designs, so the distance is looked up through shownPosition
// instead of q.
void tst_PairingSearch::groupSearch() {
    QFETCH(QString, method);
    QFETCH(int, k);
    QFETCH(int, females);
    QFETCH(Rows, rows);
    const DistanceMatrix d = femaleRows(rows, k);
    const PairingResult r = searchGroup(method, d, k, females);
    QTEST(r.shownPosition, "shown");
    QTEST(r.chosenMale, "males");
    QTEST(r.naturalMale, "natural");
    for (int q = 0; q < d.positions(); ++q) {
        const float dist =
            d.at(r.shownPosition[std::size_t(q)] - 1, r.chosenMale[std::size_t(q)] - 1);
        QCOMPARE(r.pairDistance[std::size_t(q)], dist);
        QCOMPARE(r.pairRelatedness[std::size_t(q)], relatednessOfDistance(dist));
    }
}

// The design column is an index into the MatingDesign list; the row names give the design behind
// each index.
void tst_PairingSearch::naturalPairing_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("females");
    QTest::addColumn<Ints>("natural");
    QTest::newRow("1 to 1") << 0 << 3 << Ints{1, 2, 3};
    QTest::newRow("1 to 2") << 1 << 2 << Ints{1, 2, 3, 4};
    QTest::newRow("1 to 3") << 3 << 1 << Ints{1, 2, 3};
    QTest::newRow("2 to 2, two females") << 2 << 2 << Ints{1, 2, 1, 2};
    // Four females in 2 to 2 form two groups, and each group shares its own two males.
    QTest::newRow("2 to 2, four females") << 2 << 4 << Ints{1, 2, 1, 2, 3, 4, 3, 4};
    QTest::newRow("3 to 3") << 4 << 3 << Ints{1, 2, 3, 1, 2, 3, 1, 2, 3};
}

void tst_PairingSearch::naturalPairing() {
    QFETCH(int, design);
    QFETCH(int, females);
    QFETCH(Ints, natural);
    const MatingDesign& md = MatingDesign::byIndex(design);
    const int positions = md.positions(females);
    QCOMPARE(naturalMales(positions, md.malesPerFemale(), md.isGroupDesign()), natural);

    // A fixed seed, and four males per female is enough for every design listed.
    std::mt19937 rng(7);
    const DistanceMatrix d =
        randomMatrix(Fill::Rounded, positions, 4 * females, md.malesPerFemale(), rng);
    // The global qualifier is needed because this class has a slot with the same name.
    const PairingResult r = ::naturalPairing(d, md.malesPerFemale(), md.isGroupDesign());
    QCOMPARE(r.naturalMale, natural);
    QCOMPARE(r.chosenMale, natural);
    for (int p = 0; p < positions; ++p) {
        QCOMPARE(r.shownPosition[std::size_t(p)], p + 1);
        QCOMPARE(r.pairRelatedness[std::size_t(p)],
                 relatednessOfDistance(d.at(p, natural[std::size_t(p)] - 1)));
    }
}

// Each call breaks one rule: more positions than males, eleven males, a negative distance, three
// females in 2 to 2, too few males for four females, a table built for another male count, or a
// table search without tables. Each must return an empty result.
void tst_PairingSearch::invalidInputGivesNoResult() {
    const DistanceMatrix moreFemales(3, 2);
    QVERIFY(getMalesFast(moreFemales).isEmpty());
    QVERIFY(getMales(m_tables.table(2), moreFemales).isEmpty());
    const DistanceMatrix elevenMales(2, 11);
    QVERIFY(getMalesFast(elevenMales).isEmpty());
    DistanceMatrix negative(2, 2);
    negative.set(1, 1, -1.0f);
    QVERIFY(getMalesFast(negative).isEmpty());
    QVERIFY(getMalesRecipFast(DistanceMatrix(6, 4), 2, 3).isEmpty());     // three females in 2 to 2
    QVERIFY(getMalesRecipFast(DistanceMatrix(8, 3), 2, 4).isEmpty());     // too few males
    QVERIFY(getMales(m_tables.table(3), DistanceMatrix(2, 4)).isEmpty()); // wrong table
    QVERIFY(optimizePairing(MatingDesign::byIndex(0), 2, DistanceMatrix(2, 2), SearchMethod::Tables,
                            nullptr)
                .isEmpty());
}

void tst_PairingSearch::fastSearchMatchesTableWalk_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("females");
    QTest::addColumn<int>("males");
    // Every number of females and males each design allows.
    for (int i = 0; i < MatingDesign::count; ++i) {
        const MatingDesign& d = MatingDesign::byIndex(i);
        for (int f : d.femaleCounts()) {
            for (int m : d.maleCounts()) {
                if (d.checkNumbers(f, m))
                    continue;
                QTest::addRow("%s %dx%d", qPrintable(d.name()), f, m) << i << f << m;
            }
        }
    }
}

void tst_PairingSearch::fastSearchMatchesTableWalk() {
    QFETCH(int, design);
    QFETCH(int, females);
    QFETCH(int, males);
    const MatingDesign& md = MatingDesign::byIndex(design);
    const int k = md.malesPerFemale();
    const int positions = md.positions(females);
    // Smaller tables are cheap to walk: draw more matrices for them.
    const int rounds = males >= 9 ? 2 : males >= 7 ? 6 : 20;
    // Reoptimization leaves fewer positions than the design's: cover every count in "1 to 1".
    std::mt19937 rng(std::uint32_t(1000 * design + 10 * females + males));
    for (int round = 0; round < rounds; ++round) {
        for (int fill = 0; fill < fillCount; ++fill) {
            const DistanceMatrix d = randomMatrix(Fill(fill), positions, males, k, rng);
            // Only the table walk gets the tables; the fast call passes none.
            const PairingResult walked =
                optimizePairing(md, females, d, SearchMethod::Tables, &m_tables);
            const PairingResult fast = optimizePairing(md, females, d, SearchMethod::Fast);
            // A non-empty walk result keeps the comparison from passing on two empty results.
            QVERIFY(!walked.isEmpty());
            QString why;
            if (!sameResult(walked, fast, &why))
                QFAIL(qPrintable(QString("fill %1 round %2: %3 differ for\n%4")
                                     .arg(fill)
                                     .arg(round)
                                     .arg(why, describe(d))));
        }
    }
}

// Creates a QCoreApplication and runs every private slot in order.
QTEST_GUILESS_MAIN(tst_PairingSearch)
#include "tst_pairingsearch.moc"
