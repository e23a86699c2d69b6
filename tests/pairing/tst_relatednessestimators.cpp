#include "pairing/AlleleFrequencies.h"
#include "pairing/PairingSearch.h"
#include "pairing/Relatedness.h"
#include "pairing/RelatednessEstimators.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

AlleleValue n(double v) {
    return AlleleValue::number(v);
}
AlleleValue t(const QString& v) {
    return AlleleValue::text(v);
}
const AlleleValue missing = AlleleValue::missing();

Genotype genotype(std::initializer_list<AlleleValue> alleles) {
    Genotype g;
    g.alleles = alleles;
    int present = 0;
    for (const AlleleValue& a : g.alleles)
        present += a.isPresent() ? 1 : 0;
    g.scoredLoci = scoredLociOfCells(present);
    return g;
}

// The reference population: locus 1 has three alleles, locus 2 two (coded as text), locus 3 is
// monomorphic. I5 lacks an allele at locus 1 and so counts only at loci 2 and 3.
//   locus 1: 1 in 4 of 8 genes, 2 and 3 in 2 each: p1 = 0.5, p2 = p3 = 0.25
//   locus 2: A in 4 of 10 genes, B in 6:             pA = 0.4, pB = 0.6
//   locus 3: 7 only
const Genotype I1 = genotype({n(1), n(1), t(u"A"_s), t(u"A"_s), n(7), n(7)});
const Genotype I2 = genotype({n(1), n(2), t(u"A"_s), t(u"B"_s), n(7), n(7)});
const Genotype I3 = genotype({n(2), n(3), t(u"B"_s), t(u"B"_s), n(7), n(7)});
const Genotype I4 = genotype({n(1), n(3), t(u"A"_s), t(u"B"_s), n(7), n(7)});
const Genotype I5 = genotype({n(1), missing, t(u"B"_s), t(u"B"_s), n(7), n(7)});

AlleleFrequencies reference() {
    return AlleleFrequencies::fromGenotypes({I1, I2, I3, I4, I5}, 3);
}

const Genotype& individual(int i) {
    static const Genotype* all[] = {&I1, &I2, &I3, &I4, &I5};
    return *all[i - 1];
}

bool near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

} // namespace

Q_DECLARE_METATYPE(RelatednessMetric)
Q_DECLARE_METATYPE(Genotype)

class tst_RelatednessEstimators : public QObject {
    Q_OBJECT
private slots:
    void frequencies();
    void estimates_data();
    void estimates();
    void withoutEstimate_data();
    void withoutEstimate();
    void populationOfTwo_data();
    void populationOfTwo();
    void distancesAndTexts();
    void sharedAllelesUnchanged();
    void searchReportsMetricRelatedness();
};

void tst_RelatednessEstimators::frequencies() {
    const AlleleFrequencies f = reference();
    QCOMPARE(f.lociCount(), 3);
    const LocusFrequencies& l1 = f.locus(0);
    QCOMPARE(l1.genes, 8); // I5 is left out at locus 1
    QCOMPARE(l1.alleleCount(), 3);
    QCOMPARE(l1.frequencies[std::size_t(l1.indexOf(n(1)))], 0.5);
    QCOMPARE(l1.frequencies[std::size_t(l1.indexOf(n(3)))], 0.25);
    QCOMPARE(l1.indexOf(n(4)), -1);
    const LocusFrequencies& l2 = f.locus(1);
    QCOMPARE(l2.genes, 10);
    QCOMPARE(l2.frequencies[std::size_t(l2.indexOf(t(u"B"_s)))], 0.6);
    QCOMPARE(l2.indexOf(t(u"b"_s)), -1); // text alleles keep their letter case
    QCOMPARE(l2.a2, 0.16 + 0.36);
    QCOMPARE(f.locus(2).alleleCount(), 1);

    // An animal absent from the genetics table counts nowhere.
    const AlleleFrequencies withAbsent =
        AlleleFrequencies::fromGenotypes({I1, Genotype::absentGenotype(3)}, 3);
    QCOMPARE(withAbsent.locus(0).genes, 2);

    // From table rows: ID, then the alleles.
    const QList<QVariantList> rows{{u"X"_s, 1, 2, QVariant()}, {u"Y"_s, 2, 2.0, u"C"_s}};
    const AlleleFrequencies fromRows = AlleleFrequencies::fromRows(rows, GenotypeLayout{2, 1, 0});
    QCOMPARE(fromRows.locus(0).genes, 4);
    QCOMPARE(fromRows.locus(0).frequencies[std::size_t(fromRows.locus(0).indexOf(n(2)))], 0.75);
    QCOMPARE(fromRows.locus(1).genes, 0); // X lacks an allele and Y's row ends early
}

void tst_RelatednessEstimators::estimates_data() {
    QTest::addColumn<RelatednessMetric>("metric");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<double>("expected");

    // Worked by hand on the reference population above (loci 1 and 2 take part; locus 3 is
    // monomorphic and carries no weight).
    //
    // Queller and Goodnight, I1 (1/1, A/A) and I2 (1/2, A/B):
    //   locus 1: shared term (1 + 0 + 1 + 0) / 2 = 1
    //            I1 as reference 1 - 0.5 - 0.5 = 0 over 2 - 1 = 1
    //            I2 as reference 1 - 0.5 - 0.25 = 0.25 over 1 - 0.75 = 0.25
    //   locus 2: shared term 1; I1: 1 - 0.8 = 0.2 over 2 - 0.8 = 1.2; I2: 0 over 0
    //   r = (0.2 / 2.2 + 0.25 / 0.25) / 2 = 0.545455
    QTest::newRow("QG I1 I2") << RelatednessMetric::QuellerGoodnight << 1 << 2 << 0.5454545;
    // I2 (1/2, A/B) and I4 (1/3, A/B): locus 1 -0.25 over 0.25 both ways, locus 2 0 over 0.
    QTest::newRow("QG I2 I4") << RelatednessMetric::QuellerGoodnight << 2 << 4 << -1.0;
    // I3 and I5 compare at locus 2 only, where both are B/B: identical, r = 1.
    QTest::newRow("QG I3 I5 missing allele")
        << RelatednessMetric::QuellerGoodnight << 3 << 5 << 1.0;

    // Lynch and Ritland, I1 and I2:
    //   I1 as reference: locus 1 numerator 0.5 + 0.5 - 1 = 0, weight 1 / 0.5 = 2 (w r = 0)
    //                    locus 2 numerator 0.8 - 0.64 = 0.16, w r = 0.16 / 0.32 = 0.5, w = 3
    //                    r = 0.5 / 5 = 0.1
    //   I2 as reference: locus 1 numerator 0.5 - 0.5 = 0, w = 0.25 / 0.25 = 1
    //                    locus 2 numerator 1.2 - 0.96 = 0.24, w r = 0.24 / 0.48 = 0.5,
    //                    w = 0.04 / 0.48 = 1/12
    //                    r = 0.5 / (13/12) = 0.461538
    //   r = (0.1 + 0.461538) / 2 = 0.280769
    QTest::newRow("LR I1 I2") << RelatednessMetric::LynchRitland << 1 << 2 << 0.2807692;
    QTest::newRow("LR I2 I4") << RelatednessMetric::LynchRitland << 2 << 4 << -0.8461538;
    QTest::newRow("LR I2 I5 missing allele") << RelatednessMetric::LynchRitland << 2 << 5 << -2.125;
    QTest::newRow("LR identical") << RelatednessMetric::LynchRitland << 3 << 5 << 1.0;

    // Ritland, I1 and I2: locus 1 sum x_i y_i / p_i = 1 * 0.5 / 0.5 = 1, minus 1 gives 0;
    // locus 2 1 * 0.5 / 0.4 - 1 = 0.25; weights n - 1 = 2 and 1; r = 2 * 0.25 / 3 = 0.166667.
    QTest::newRow("R I1 I2") << RelatednessMetric::Ritland << 1 << 2 << 1.0 / 6.0;
    // I1 and I3 share nothing: (0 - 1) + (0 - 1) over 3, r = -4/3.
    QTest::newRow("R I1 I3") << RelatednessMetric::Ritland << 1 << 3 << -4.0 / 3.0;
    // Identical B/B at locus 2 only: 2 * (1 / 0.6 - 1) / 1 = 4/3.
    QTest::newRow("R I3 I5 missing allele") << RelatednessMetric::Ritland << 3 << 5 << 4.0 / 3.0;

    // Wang: expected values from reference/wang2002.py, a script written from the paper's model
    // apart from this program (class probabilities counted by enumerating the genes of a pair,
    // least squares over the four classes in exact fractions). I1 and I2 fall into class P2 at
    // both loci: phi = 2.254181, Delta = -0.881519.
    QTest::newRow("W I1 I2") << RelatednessMetric::Wang << 1 << 2 << 0.2455712;
    QTest::newRow("W I2 I4") << RelatednessMetric::Wang << 2 << 4 << 0.1686689;
    // Locus 2 alone has two alleles, so class P3 cannot occur and three equations remain.
    QTest::newRow("W I2 I5 biallelic only") << RelatednessMetric::Wang << 2 << 5 << -0.0416667;
    QTest::newRow("W identical") << RelatednessMetric::Wang << 3 << 5 << 1.0;
}

void tst_RelatednessEstimators::estimates() {
    QFETCH(RelatednessMetric, metric);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(double, expected);
    const AlleleFrequencies f = reference();
    const double xy = estimateRelatedness(metric, individual(x), individual(y), f);
    const double yx = estimateRelatedness(metric, individual(y), individual(x), f);
    QVERIFY2(near(xy, expected), qPrintable(QString::number(xy, 'f', 7)));
    QVERIFY2(near(yx, xy), "the estimate depends on the order of the pair");
}

void tst_RelatednessEstimators::withoutEstimate_data() {
    QTest::addColumn<Genotype>("x");
    QTest::addColumn<Genotype>("y");
    // Locus 1 only for one, locus 2 only for the other: no locus in common.
    QTest::newRow("no common locus")
        << genotype({n(1), n(2), missing, missing, n(7), n(7)})
        << genotype({missing, missing, t(u"A"_s), t(u"B"_s), n(7), n(7)});
    QTest::newRow("monomorphic locus only")
        << genotype({missing, missing, missing, missing, n(7), n(7)})
        << genotype({missing, n(1), missing, missing, n(7), n(7)});
    // Allele 9 does not occur in the reference population; locus 2 is missing.
    QTest::newRow("allele not in the reference")
        << genotype({n(1), n(9), missing, missing, n(7), n(7)}) << I1;
    QTest::newRow("absent from the table") << Genotype::absentGenotype(3) << I1;
}

void tst_RelatednessEstimators::withoutEstimate() {
    QFETCH(Genotype, x);
    QFETCH(Genotype, y);
    const AlleleFrequencies f = reference();
    for (RelatednessMetric m : RelatednessMetrics::all()) {
        if (RelatednessMetrics::usesAlleleFrequencies(m))
            QVERIFY2(std::isnan(estimateRelatedness(m, x, y, f)),
                     qPrintable(RelatednessMetrics::displayName(m)));
    }
}

void tst_RelatednessEstimators::populationOfTwo_data() {
    QTest::addColumn<RelatednessMetric>("metric");
    QTest::addColumn<Genotype>("x");
    QTest::addColumn<Genotype>("y");
    QTest::addColumn<double>("expected");
    // X = 1/2, 5/6 and Y = 1/3, 5/5 are the whole population: p1 = 0.5, p2 = p3 = 0.25 and
    // p5 = 0.75, p6 = 0.25.
    const Genotype x = genotype({n(1), n(2), n(5), n(6)});
    const Genotype y = genotype({n(1), n(3), n(5), n(5)});
    // QG: locus 1 -0.25 over 0.25 both ways; locus 2 X: 1 - 1 = 0 over 0, Y: 1 - 1.5 = -0.5
    //     over 2 - 1.5 = 0.5. X alone: -1; Y: -0.75 / 0.75 = -1. r = -1.
    QTest::newRow("QG") << RelatednessMetric::QuellerGoodnight << x << y << -1.0;
    QTest::newRow("LR") << RelatednessMetric::LynchRitland << x << y << -1.0;
    // Ritland: locus 1 0.25 / 0.5 - 1 = -0.5; locus 2 0.5 / 0.75 - 1 = -1/3; weights 2 + 1;
    // r = 2 * (-5/6) / 3 = -5/9.
    QTest::newRow("R") << RelatednessMetric::Ritland << x << y << -5.0 / 9.0;
    // Wang from reference/wang2002.py ("population of two").
    QTest::newRow("W") << RelatednessMetric::Wang << x << y << -0.2067739;
    // One locus of four alleles at 0.25 each, 101/102 and 103/104: no allele shared. From
    // reference/wang2002.py: phi = -1.706667, Delta = 0.146667, r = -0.706667 (-53/75).
    QTest::newRow("W four alleles, nothing shared")
        << RelatednessMetric::Wang << genotype({n(101), n(102)}) << genotype({n(103), n(104)})
        << -53.0 / 75.0;
}

void tst_RelatednessEstimators::populationOfTwo() {
    QFETCH(RelatednessMetric, metric);
    QFETCH(Genotype, x);
    QFETCH(Genotype, y);
    QFETCH(double, expected);
    const AlleleFrequencies f = AlleleFrequencies::fromGenotypes({x, y}, x.lociCount());
    const double r = estimateRelatedness(metric, x, y, f);
    QVERIFY2(near(r, expected), qPrintable(QString::number(r, 'f', 7)));
}

void tst_RelatednessEstimators::distancesAndTexts() {
    QCOMPARE(distanceOfEstimate(0.25f), 0.75f);
    QCOMPARE(distanceOfEstimate(-0.5f), 1.5f);
    QCOMPARE(distanceOfEstimate(1.333f), 0.0f);  // clamped at 0
    QCOMPARE(distanceOfEstimate(-3.167f), 2.0f); // clamped at 2
    QCOMPARE(distanceOfEstimate(std::nanf("")), 0.0f);

    // Females I1 and a stranger; males I2, I3 and I5. Wang's relatedness of I1 and I5 (-3.167,
    // from reference/wang2002.py as the others) shows in full while its distance stops at 2.
    CandidateGenotypes c;
    c.females = {I1, Genotype::absentGenotype(3)};
    c.males = {I2, I3, I5};
    const AlleleFrequencies f = reference();
    const MetricMatrices w = metricMatrices(RelatednessMetric::Wang, c, &f);
    const QLocale C = QLocale::c();
    QCOMPARE(relatednessText(w.relatedness.at(0, 0), true, C), u"0.246"_s);
    QCOMPARE(w.distances.at(0, 0), 0.754f);
    QCOMPARE(relatednessText(w.relatedness.at(0, 1), true, C), u"-2.005"_s);
    QCOMPARE(w.distances.at(0, 1), 2.0f);
    QCOMPARE(relatednessText(w.relatedness.at(0, 2), true, C), u"-3.167"_s);
    QCOMPARE(w.distances.at(0, 2), 2.0f);
    QCOMPARE(relatednessText(w.relatedness.at(1, 0), true, C), u"NA"_s);
    QCOMPARE(w.distances.at(1, 0), 0.0f);
    QCOMPARE(relatednessText(-0.0004f, true, C), u"0.000"_s); // rounds to zero: no sign
    QCOMPARE(relatednessText(-0.25f, true, QLocale(u"de_DE"_s)), u"-0,250"_s);

    // Without frequencies no pair has an estimate.
    const MetricMatrices none = metricMatrices(RelatednessMetric::Ritland, c, nullptr);
    QVERIFY(std::isnan(none.relatedness.at(0, 0)));
    QCOMPARE(none.distances.at(0, 0), 0.0f);
}

void tst_RelatednessEstimators::sharedAllelesUnchanged() {
    // Shares 5 of 6, 1 of 4 (locus 2 missing) and nothing; an absent female shares nothing with
    // non-zero alleles: the known distances and texts.
    CandidateGenotypes c;
    c.females = {genotype({n(1), n(2), n(3), n(4), n(5), n(6)}), Genotype::absentGenotype(3)};
    c.males = {genotype({n(1), n(2), n(3), n(4), n(5), n(9)}),
               genotype({n(1), n(9), missing, n(4), n(8), n(8)}),
               genotype({n(7), n(7), n(8), n(8), n(9), n(9)})};
    const MetricMatrices m = metricMatrices(RelatednessMetric::SharedAlleles, c, nullptr);
    const DistanceMatrix expected = propSA(c);
    const QLocale C = QLocale::c();
    const QStringList texts{u"0.834"_s, u"0.250"_s, u"0.000"_s, u"0.000"_s, u"0.000"_s, u"0.000"_s};
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(m.distances.at(f, k), expected.at(f, k));
            QCOMPARE(m.relatedness.at(f, k), relatednessOfDistance(expected.at(f, k)));
            QCOMPARE(relatednessText(m.relatedness.at(f, k), true, C), texts.at(f * 3 + k));
        }
    }
    QCOMPARE(m.distances.at(0, 0), 0.182f);
}

void tst_RelatednessEstimators::searchReportsMetricRelatedness() {
    // Females I1 and I2, males I3 and I4 under Queller and Goodnight:
    //   I1-I3 -1.063, I1-I4 0.545, I2-I3 -0.577, I2-I4 -1.000.
    // Sums of distances: I1-I3 + I2-I4 = 2 + 2 = 4 beats I1-I4 + I2-I3 = 0.455 + 1.577.
    CandidateGenotypes c;
    c.females = {I1, I2};
    c.males = {I3, I4};
    const AlleleFrequencies f = reference();
    const MetricMatrices m = metricMatrices(RelatednessMetric::QuellerGoodnight, c, &f);
    PairingResult r = getMalesFast(m.distances);
    applyRelatedness(r, m.relatedness);
    QCOMPARE(r.chosenMale, (std::vector<int>{1, 2}));
    QCOMPARE(r.pairRelatedness, (std::vector<float>{-1.063f, -1.0f}));
}

QTEST_APPLESS_MAIN(tst_RelatednessEstimators)
#include "tst_relatednessestimators.moc"
