/*
 * Tests RelatednessDistribution in three ways: calculate, which reads a genetics table from a
 * scratch database for each test engine and returns one threshold per population at a percentile;
 * position, which turns percentile text and a pair count into an index; and count, which works
 * directly on GenotypeCodes and groups of rows. Results are reduced to summary strings such as
 * "N:0.750/3". For random data, every pair is recomputed one at a time with the shared-allele rule
 * or the chosen estimator, and the resulting per-value counts are compared. A last test checks the
 * progress callback's order and totals and that cancelling leaves no populations.
 */
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "pairing/Genotypes.h"
#include "pairing/Relatedness.h"
#include "pairing/RelatednessEstimators.h"
#include "warnings/RelatednessDistribution.h"

#include "GeneticsTable.h"
#include "TestDatabases.h"

#include <QRandomGenerator>
#include <QtTest>

using Calc = RelatednessDistribution::Calculation;

// Lets the metric enum be used as a QTest data column.
Q_DECLARE_METATYPE(RelatednessMetric)

namespace {

// "Pop:0.750/3|..." or the outcome's name.
QString summary(const RelatednessDistribution::Result& r) {
    // Outcomes other than Calculated return a fixed word, so data rows can expect them directly.
    switch (r.outcome) {
    case Calc::Cancelled:
        return "cancelled";
    case Calc::NoGenotypedIndividuals:
        return "no genotyped";
    case Calc::NoPopulationValues:
        return "no populations";
    case Calc::NoCohortValues:
        return "no cohorts";
    case Calc::Calculated:
        break;
    }
    QStringList parts;
    for (const auto& p : r.populations) {
        // A population with no threshold prints nothing there, giving strings such as "N:/3".
        const QString t = p.threshold() ? QString::number(double(*p.threshold()), 'f', 3) : "";
        // Name, threshold, then the number of pair values counted for that population.
        parts << QString("%1:%2/%3").arg(p.name, t).arg(p.values);
    }
    return parts.join('|');
}

// Pairs per value as the distribution keeps them: empty values, then value in thousandths.
struct Counts {
    // Pairs that had no value, for example pairs with no locus scored in both.
    quint64 empty = 0;
    std::map<qint64, quint64> counts;

    void add(std::optional<qint64> value) {
        if (value)
            ++counts[*value];
        else
            ++empty;
    }
    // Compares only the empty count and the per-value counts; the threshold itself is not
    // compared.
    bool operator==(const RelatednessDistribution::Population& p) const {
        return empty == p.empty && counts == p.counts;
    }
};

// The value of one pair straight from the shared-allele rule, for comparison.
std::optional<qint64> sharedValue(const Genotype& a, const Genotype& b) {
    int total = 0;
    int shared = 0;
    // Alleles come two per locus, so l steps by 2, and l + 1 < size stops before any unpaired last
    // entry.
    for (size_t l = 0; l + 1 < a.alleles.size(); l += 2) {
        // Presence is tested on each genotype's first allele at the locus, and a locus missing in
        // either one is skipped.
        if (!a.alleles[l].isPresent() || !b.alleles[l].isPresent())
            continue;
        // Each locus scored in both adds two alleles to the denominator.
        total += 2;
        shared +=
            sharedAllelesAtLocus(a.alleles[l], a.alleles[l + 1], b.alleles[l], b.alleles[l + 1]);
    }
    if (total == 0)
        return std::nullopt;
    // Fraction to integer thousandths, for example 3 shared of 4 gives 0.750 and then 750; when no
    // locus is scored in both, total is 0 and the pair has no value.
    return std::lround(roundToThousandths(double(shared) / total) * 1000);
}

// The value of one pair from the estimator Proceed uses.
std::optional<qint64> estimatedValue(RelatednessMetric metric, const Genotype& a, const Genotype& b,
                                     const AlleleFrequencies& frequencies) {
    // A NaN estimate becomes an empty value, matching how Counts files pairs without a value.
    const double r = estimateRelatedness(metric, a, b, frequencies);
    if (std::isnan(r))
        return std::nullopt;
    // Estimates can lie far outside -1 to 1, and llround keeps the thousandths in a long long.
    return std::llround(roundToThousandths(r) * 1000.0);
}

// Random individuals in two populations, with nulls, numbers and texts ("1" and 1 are different
// values); with `rare`, allele 2 is drawn once in twenty, so that a few pairs share a rare allele.
struct RandomIndividuals {
    GenotypeCodes codes;
    std::vector<Genotype> genotypes;
    QList<RelatednessDistribution::Group> groups;

    // Seeding with rows + alleles gives each data row the same individuals on every run.
    RandomIndividuals(int rows, int loci, int alleles, bool rare, bool weighAlleles)
        : codes(loci) {
        QRandomGenerator random(quint32(rows + alleles));
        for (int r = 0; r < rows; ++r) {
            QVariantList cells;
            for (int c = 0; c < 2 * loci; ++c) {
                // A value from 1 to alleles, always drawn so the random sequence stays the same
                // when rare replaces it.
                int v = 1 + int(random.bounded(alleles));
                if (rare)
                    v = random.bounded(20) == 0 ? 2 : 1;
                // About one cell in twelve becomes null.
                if (random.bounded(12) == 0)
                    v = 0;
                // Every third column holds text, so the same number appears both as an integer and
                // as text.
                cells << (v == 0       ? QVariant()
                          : c % 3 == 2 ? QVariant(QString::number(v))
                                       : QVariant(v));
            }
            // genotypes gains an entry only when addRow accepts the row, so its indexes follow the
            // rows codes counts.
            if (codes.addRow(cells))
                genotypes.push_back(genotypeOfRow(cells, GenotypeLayout{loci, 0, 0}));
        }
        const qsizetype n = codes.rowCount();
        // The first third forms group a and the rest group b, for example 300 kept rows give a =
        // 0–99 and b = 100–299.
        const qsizetype split = n / 3;
        groups = {{"a", 0, split}, {"b", split, n}};
        // Each group's frequencies come from its own genotypes only, and are set just for metrics
        // that use them.
        if (weighAlleles) {
            for (auto& g : groups)
                g.frequencies = AlleleFrequencies::fromGenotypes(
                    {genotypes.begin() + g.begin, genotypes.begin() + g.end}, loci);
        }
    }

    // Every pair of each group worked out one at a time.
    std::vector<Counts> expected(RelatednessMetric metric) const {
        // One Counts per group, and each unordered pair i < j inside a group is counted once.
        std::vector<Counts> all(size_t(groups.size()));
        for (qsizetype g = 0; g < groups.size(); ++g)
            for (qsizetype i = groups[g].begin; i < groups[g].end; ++i)
                for (qsizetype j = i + 1; j < groups[g].end; ++j)
                    all[size_t(g)].add(metric == RelatednessMetric::SharedAlleles
                                           ? sharedValue(genotypes[size_t(i)], genotypes[size_t(j)])
                                           : estimatedValue(metric, genotypes[size_t(i)],
                                                            genotypes[size_t(j)],
                                                            groups[g].frequencies));
        return all;
    }
};

// A short name for the default metric used across the data rows.
constexpr RelatednessMetric Shared = RelatednessMetric::SharedAlleles;

} // namespace

class TestRelatednessDistribution : public QObject {
    Q_OBJECT

private slots:
    void thresholds_data();
    void thresholds();
    void position_data();
    void position();
    void roundsEachValueToThousandths();
    void estimatorThresholds_data();
    void estimatorThresholds();
    void codesAndThreadsAgreeWithTheRule_data();
    void codesAndThreadsAgreeWithTheRule();
    void progressAndCancel();
};

void TestRelatednessDistribution::thresholds_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("pop");
    QTest::addColumn<bool>("cohort");
    QTest::addColumn<QString>("percentile");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("expected");

    // A-B share 3 of 4 (0.750), A-C and B-C 1 of 4 (0.250): sorted 0.25, 0.25, 0.75.
    const QStringList three{"A N 2020 1 2 3 4", "B N 2020 1 3 3 4", "C N 2020 1 1 5 6"};
    // A single pair gives one value, and with fewer than two values the threshold is 0.
    QTest::newRow("two individuals: threshold 0")
        << QStringList{"A N 2020 1 2 3 4", "B N 2020 1 3 3 4"} << true << false << "90"
        << ""
        << "N:0.000/1";
    // Each tag gives percentile × pairs / 100 and the rank it rounds to, which picks the value
    // from the sorted list.
    QTest::newRow("three, 90 %: position 2.7 -> 3, the largest") << three << true << false << "90"
                                                                 << ""
                                                                 << "N:0.750/3";
    QTest::newRow("three, 50 %: 1.5 -> 2") << three << true << false << "50"
                                           << ""
                                           << "N:0.750/3";
    QTest::newRow("three, 40 %: 1.2 -> 1") << three << true << false << "40"
                                           << ""
                                           << "N:0.250/3";
    QTest::newRow("three, 0 %") << three << true << false << "0"
                                << ""
                                << "N:0.250/3";
    QTest::newRow("three, 100 %") << three << true << false << "100"
                                  << ""
                                  << "N:0.750/3";

    // A and B have no locus scored in both: an empty value, which sorts first and counts.
    const QStringList noCommon{"A N 1 1 1 - - 9", "B N 1 - - x x", "C N 1 1 1 x x"};
    QTest::newRow("empty value sorts first") << noCommon << true << false << "50"
                                             << ""
                                             << "N:1.000/3";
    // At 0 % the first value is taken, and that is the empty one, so no threshold is printed.
    QTest::newRow("chosen value empty: no threshold") << noCommon << true << false << "0"
                                                      << ""
                                                      << "N:/3";

    // Five individuals, ten pairs: E shares nothing with anyone (0.000 x 4), the others share
    // everything (1.000 x 6). 95 % of 10 is 9.5, rounded to 10, taken as the largest.
    const QStringList ten{"A N 1 1 1 x x", "B N 1 1 1 x x", "C N 1 1 1 x x", "D N 1 1 1 x x",
                          "E N 1 2 2 y y"};
    QTest::newRow("95 % of 10") << ten << true << false << "95"
                                << ""
                                << "N:1.000/10";
    QTest::newRow("35 % of 10: 3.5 -> 4") << ten << true << false << "35"
                                          << ""
                                          << "N:1.000/10";
    QTest::newRow("45 % of 10: 4.5 -> 4") << ten << true << false << "45"
                                          << ""
                                          << "N:1.000/10";
    QTest::newRow("34.9 % of 10: 3.49 -> 3") << ten << true << false << "34.9"
                                             << ""
                                             << "N:0.000/10";

    // Populations sorted and compared without regard to letter case; quotes are plain text.
    QTest::newRow("letter case and quotes")
        << QStringList{"A south 1 1 1 x x",   "B South 1 1 1 x x", "C O'Brien 1 1 2 x y",
                       "D O'Brien 1 1 3 x z", "E - 1 1 1 x x",     "F N_\"x\" 1 1 1 x x"}
        << true << false << "50"
        << ""
        << "N \"x\":0.000/0|O'Brien:0.000/1|South:0.000/1";
    QTest::newRow("individuals without alleles form no pair")
        << QStringList{"A N 1 1 1 x x", "B N 1 - - - -", "C N 1 1 1 x x"} << true << false << "50"
        << ""
        << "N:0.000/1";

    // Cohorts: N's latest is 2020, S's is 2018; back 0 keeps each population's own latest.
    const QStringList cohorts{"A N 2020 1 1 x x", "B N 2020 1 2 x x", "C N 2020 1 1 x x",
                              "D N 2019 1 1 x x", "E S 2018 1 1 x x", "F S 2018 1 1 x x",
                              "G S 2017 1 1 x x", "H Z - 1 1 x x",    "I Z - 1 1 x x"};
    // N keeps its 2020 cohort (A, B, C: 3 pairs), S keeps 2018 (E, F: 1 pair), and Z has no cohort
    // values, so 0.
    QTest::newRow("cohorts back 0") << cohorts << true << true << "0"
                                    << "0"
                                    << "N:0.750/3|S:0.000/1|Z:0.000/0";
    // Back 2 takes N to 2018–2020 (A–D, 6 pairs) and S to 2016–2018 (E, F, G, 3 pairs).
    QTest::newRow("cohorts back 1.5 rounds to 2") << cohorts << true << true << "50"
                                                  << "1.5"
                                                  << "N:1.000/6|S:1.000/3|Z:0.000/0";
    // Without populations the table's latest cohort is 2020, so only A, B and C are used.
    QTest::newRow("cohort column only: the table's latest") << cohorts << false << true << "0"
                                                            << "0"
                                                            << ":0.750/3";
    // 2018–2020 keeps A to F, six individuals and 15 pairs; G (2017) and H, I (no cohort) drop
    // out.
    QTest::newRow("cohort column only, back 2") << cohorts << false << true << "0"
                                                << "2"
                                                << ":0.750/15";
    QTest::newRow("no population column: one row for all") << three << false << false << "90"
                                                           << ""
                                                           << ":0.750/3";

    QTest::newRow("no population values")
        << QStringList{"A - 1 1 1 x x", "B - 1 1 1 x x"} << true << false << "50"
        << ""
        << "no populations";
    QTest::newRow("no cohort values")
        << QStringList{"A N - 1 1 x x", "B N - 1 1 x x"} << true << true << "50"
        << "0"
        << "no cohorts";
    QTest::newRow("no genotyped individuals")
        << QStringList{"A N 1 - - - -", "B N 1 - - - -"} << true << false << "50"
        << ""
        << "no genotyped";
    // An empty table counts as having no genotyped individuals.
    QTest::newRow("empty table") << QStringList{} << false << false << "50"
                                 << ""
                                 << "no genotyped";
}

void TestRelatednessDistribution::thresholds() {
    QFETCH(QStringList, rows);
    QFETCH(bool, pop);
    QFETCH(bool, cohort);
    QFETCH(QString, percentile);
    QFETCH(QString, back);
    QFETCH(QString, expected);
    // The same checks run once for each database engine under test.
    for (const QString& engine : testEngines()) {
        ScratchDatabase scratch(engine);
        QStringList tablesBefore;
        {
            MatingDatabase db;
            db.open(scratch.location());
            fillGeneticsTable(db, {"Long Integer", "Text"}, rows);
            // The user's own table of the name the old scratch table had is left alone.
            db.createTable("Temp", {{"Note", "Text"}});
            db.addRecord("Temp", {{"Note", "mine"}});
            tablesBefore = db.tableNames();
        }
        const auto result = RelatednessDistribution::calculate(
            geneticsTableSettings(scratch.location(), 2, pop, cohort), Shared, percentile, back);
        QCOMPARE(summary(result), expected);

        MatingDatabase db;
        db.open(scratch.location());
        // The list of tables is unchanged, so calculate leaves no working table behind and keeps
        // the user's Temp table with its row.
        QCOMPARE(db.tableNames(), tablesBefore);
        QCOMPARE(db.query("SELECT * FROM \"Temp\"").size(), 1);
    }
}

void TestRelatednessDistribution::position_data() {
    QTest::addColumn<QString>("percentile");
    QTest::addColumn<quint64>("m");
    QTest::addColumn<qint64>("expected"); // -1: none

    // Expected index is percentile × m / 100 with halves rounded to the even neighbour, so 22.5
    // gives 22 but 3.5 gives 4, then clamped to m − 1.
    QTest::newRow("90 % of 25: 22.5 -> 22") << "90" << quint64(25) << qint64(22);
    QTest::newRow("95 % of 10: 9.5 -> 10, clamped") << "95" << quint64(10) << qint64(9);
    QTest::newRow("100 %") << "100" << quint64(10) << qint64(9);
    QTest::newRow("0 %") << "0" << quint64(10) << qint64(0);
    QTest::newRow("25 % of 10: 2.5 -> 2") << "25" << quint64(10) << qint64(2);
    QTest::newRow("35 % of 10: 3.5 -> 4") << "35" << quint64(10) << qint64(4);
    QTest::newRow("12.5 % of 4: 0.5 -> 0") << "12.5" << quint64(4) << qint64(0);
    QTest::newRow("37.5 % of 4: 1.5 -> 2") << "37.5" << quint64(4) << qint64(2);
    // 0.1 % of 5000 must land exactly on 5, with no floating-point drift.
    QTest::newRow("0.1 % of 5000 exactly") << "0.1" << quint64(5000) << qint64(5);
    QTest::newRow("exponent") << "1e1" << quint64(10) << qint64(1);
    // Surrounding blanks and a leading point are accepted: 0.5 % of 1000 is 5.
    QTest::newRow("blanks and leading point") << " .5 " << quint64(1000) << qint64(5);
    QTest::newRow("many pairs") << "99.99" << quint64(200000000) << qint64(199980000);
    // Above 100, negative and non-numeric text all yield no position.
    QTest::newRow("above 100") << "100.01" << quint64(10) << qint64(-1);
    QTest::newRow("negative") << "-1" << quint64(10) << qint64(-1);
    QTest::newRow("not a number") << "abc" << quint64(10) << qint64(-1);
}

void TestRelatednessDistribution::position() {
    QFETCH(QString, percentile);
    QFETCH(quint64, m);
    QFETCH(qint64, expected);
    const auto pos = RelatednessDistribution::position(percentile, m);
    // An empty optional maps to -1, matching the data rows.
    QCOMPARE(pos ? qint64(*pos) : -1, expected);
}

void TestRelatednessDistribution::roundsEachValueToThousandths() {
    // Eight loci: one shared allele of sixteen is 0.0625, which rounds away from zero to 0.063;
    // three loci: five of six is 0.833.
    auto bucketOf = [](int loci, const QVariantList& a, const QVariantList& b) {
        GenotypeCodes codes(loci);
        codes.addRow(a);
        codes.addRow(b);
        const auto r = RelatednessDistribution::count(codes, {{"", 0, 2}}, Shared, "100");
        return r.populations.at(0).thresholdThousandths.value_or(-1);
    };
    QVariantList a, b;
    // a is 1 2 at every locus, and b shares only allele 2 at the first locus, so one allele of
    // sixteen is shared.
    for (int l = 0; l < 8; ++l) {
        a << 1 << 2;
        b << (l == 0 ? 2 : 3) << 4;
    }
    // A single pair is fewer than two values, so the threshold is 0, not 63.
    QCOMPARE(bucketOf(8, a, b), 0); // fewer than two values: 0
    GenotypeCodes codes(8);
    codes.addRow(a);
    codes.addRow(b);
    codes.addRow(b);
    // Pairs a-b twice (0.063) and b-b (1.000); 0 % takes the smallest.
    const auto r = RelatednessDistribution::count(codes, {{"", 0, 3}}, Shared, "0");
    QCOMPARE(r.populations.at(0).thresholdThousandths, std::optional<qint64>(63));
    // Bucket 63 holds both a-b pairs.
    QCOMPARE(r.populations.at(0).counts.at(63), quint64(2));

    GenotypeCodes six(3);
    six.addRow({1, 2, 3, 4, 5, 6});
    six.addRow({1, 2, 3, 4, 5, 7});
    six.addRow({1, 2, 3, 4, 5, 7});
    // The first row against either copy shares five of six alleles, 833; the two copies give 1000;
    // 0 % takes 833.
    const auto s = RelatednessDistribution::count(six, {{"", 0, 3}}, Shared, "0");
    QCOMPARE(s.populations.at(0).thresholdThousandths, std::optional<qint64>(833));
}

void TestRelatednessDistribution::estimatorThresholds_data() {
    QTest::addColumn<QString>("percentile");
    QTest::addColumn<QString>("expected");
    // Ritland (1996) with the population's frequencies over every cohort: D (2019) is outside
    // the window but counts in the reference, so p = 0.5 at both loci. A-B share everything:
    // 2 x (1 / 0.5 - 1) / 2 loci = theta 1, r 2; A-C and B-C share nothing: r -2. Without D the
    // reference would give A-B r 1.
    QTest::newRow("100 %") << "100"
                           << "N:2.000/3";
    QTest::newRow("0 %: a negative threshold") << "0"
                                               << "N:-2.000/3";
}

void TestRelatednessDistribution::estimatorThresholds() {
    QFETCH(QString, percentile);
    QFETCH(QString, expected);
    for (const QString& engine : testEngines()) {
        ScratchDatabase scratch(engine);
        {
            MatingDatabase db;
            db.open(scratch.location());
            fillGeneticsTable(
                db, {"Long Integer", "Text"},
                {"A N 2020 1 1 x x", "B N 2020 1 1 x x", "C N 2020 2 2 y y", "D N 2019 2 2 y y"});
        }
        const auto result = RelatednessDistribution::calculate(
            geneticsTableSettings(scratch.location(), 2, true, true), RelatednessMetric::Ritland,
            percentile, "0");
        QCOMPARE(result.metric, RelatednessMetric::Ritland);
        QCOMPARE(summary(result), expected);
    }
}

void TestRelatednessDistribution::codesAndThreadsAgreeWithTheRule_data() {
    QTest::addColumn<RelatednessMetric>("metric");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("loci");
    QTest::addColumn<int>("alleles");
    QTest::addColumn<bool>("rare");
    QTest::addColumn<int>("threads");
    QTest::newRow("shared, few genotypes, one thread") << Shared << 400 << 3 << 6 << false << 1;
    QTest::newRow("shared, few genotypes, three threads") << Shared << 900 << 3 << 6 << false << 3;
    // Over a thousand genotypes at a locus: the shared counts are worked out row by row.
    QTest::newRow("shared, many genotypes, two threads") << Shared << 1500 << 3 << 60 << false << 2;
    // Each metric other than shared alleles gets the five rows below, named by its short name.
    for (const RelatednessMetric metric : RelatednessMetrics::all()) {
        if (metric == Shared)
            continue;
        const QByteArray name = RelatednessMetrics::shortName(metric).toUtf8();
        QTest::newRow(name + ", one thread") << metric << 300 << 4 << 5 << false << 1;
        QTest::newRow(name + ", two threads") << metric << 800 << 4 << 7 << false << 2;
        // Values far beyond -1 to 1 and loci with a single allele in a population.
        QTest::newRow(name + ", rare allele") << metric << 200 << 2 << 2 << true << 2;
        // Many sets of loci taking part (more than a cache of them holds), and more loci than
        // fit a 64-bit set.
        QTest::newRow(name + ", twenty loci") << metric << 300 << 20 << 4 << false << 2;
        QTest::newRow(name + ", seventy loci") << metric << 60 << 70 << 3 << false << 1;
    }
}

void TestRelatednessDistribution::codesAndThreadsAgreeWithTheRule() {
    QFETCH(RelatednessMetric, metric);
    QFETCH(int, rows);
    QFETCH(int, loci);
    QFETCH(int, alleles);
    QFETCH(bool, rare);
    QFETCH(int, threads);
    const RandomIndividuals individuals(rows, loci, alleles, rare,
                                        RelatednessMetrics::usesAlleleFrequencies(metric));
    const auto expected = individuals.expected(metric);
    // Percentile 50, no progress callback, and the data row's thread count.
    const auto result = RelatednessDistribution::count(individuals.codes, individuals.groups,
                                                       metric, "50", {}, threads);
    QCOMPARE(result.metric, metric);
    QCOMPARE(result.populations.size(), 2);
    // Every pair's bucket and every empty value must match the one-pair-at-a-time results.
    QVERIFY(expected[0] == result.populations[0]);
    QVERIFY(expected[1] == result.populations[1]);
}

void TestRelatednessDistribution::progressAndCancel() {
    // One locus with 3000 rows, alleles r % 7 and r % 5.
    GenotypeCodes codes(1);
    for (int r = 0; r < 3000; ++r)
        codes.addRow({r % 7, r % 5});
    const QList<RelatednessDistribution::Group> all{{"", 0, codes.rowCount()}};
    qint64 lastDone = -1, lastTotal = -1;
    bool ordered = true;
    const auto done =
        RelatednessDistribution::count(codes, all, Shared, "50", [&](qint64 d, qint64 t) {
            // Reported progress must never go backwards.
            ordered = ordered && d >= lastDone;
            lastDone = d;
            lastTotal = t;
            // Returning true lets the count go on.
            return true;
        });
    QCOMPARE(done.outcome, Calc::Calculated);
    QVERIFY(ordered);
    // 3000 × 2999 / 2 = 4,498,500 pairs in the one group.
    QCOMPARE(lastTotal, qint64(3000) * 2999 / 2);
    // The last report covers every pair.
    QCOMPARE(lastDone, lastTotal);

    const auto cancelled = RelatednessDistribution::count(
        codes, all, Shared, "50", [](qint64, qint64) { return false; }, 2);
    QCOMPARE(cancelled.outcome, Calc::Cancelled);
    QVERIFY(cancelled.populations.isEmpty());
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestRelatednessDistribution)
#include "tst_relatednessdistribution.moc"
