#include "pairing/BiallelicPlanes.h"
#include "pairing/GenotypeCodes.h"
#include "pairing/Relatedness.h"
#include "pairing/RelatednessEstimators.h"
#include "warnings/PairCounting.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <map>

namespace {

// A random panel: `biallelic` of the loci have at most two alleles (some of them one), the
// others up to six; calls are missing now and then, sometimes one allele alone on a general
// locus; alleles are texts on some loci and numbers on others; a few animals have nothing.
GenotypeCodes randomPanel(QRandomGenerator& random, int animals, int loci, double biallelic) {
    GenotypeCodes codes(loci);
    std::vector<int> alleles(static_cast<size_t>(loci));
    std::vector<bool> text(static_cast<size_t>(loci));
    for (int l = 0; l < loci; ++l) {
        const bool two = random.generateDouble() < biallelic;
        alleles[size_t(l)] = two ? 1 + int(random.bounded(2)) : 3 + int(random.bounded(4));
        text[size_t(l)] = random.bounded(2) == 0;
    }
    for (int a = 0; a < animals; ++a) {
        QVariantList cells;
        const bool nothing = random.bounded(40) == 0;
        for (int l = 0; l < loci; ++l) {
            const int n = alleles[size_t(l)];
            auto allele = [&]() -> QVariant {
                const int k = int(random.bounded(n));
                return text[size_t(l)] ? QVariant(QString(QChar(u'A' + k))) : QVariant(100 + 2 * k);
            };
            const int roll = int(random.bounded(100));
            if (nothing || roll < 6) {
                cells << QVariant() << QVariant();
            } else if (roll < 8 && n > 2) {
                cells << allele() << QVariant(); // one allele alone: the general path's case
            } else {
                cells << allele() << allele();
            }
        }
        codes.addRow(cells);
    }
    return codes;
}

// Every pair counted one locus at a time with the rule the general path has always had: a locus
// is compared when both first alleles are present, and adds what GenotypeCodes::shared says.
// Per group also the pairs of each (compared loci, shared alleles).
using PairSums = std::map<std::pair<int, int>, quint64>;
std::vector<PairValueCounts> referenceCounts(const GenotypeCodes& codes,
                                             const QList<PairGroup>& groups,
                                             std::vector<PairSums>& bySum) {
    std::vector<PairValueCounts> out(size_t(groups.size()));
    bySum.assign(size_t(groups.size()), {});
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (qsizetype i = groups[g].begin; i < groups[g].end; ++i) {
            for (qsizetype j = i + 1; j < groups[g].end; ++j) {
                int compared = 0, shared = 0;
                for (int l = 0; l < codes.lociCount(); ++l) {
                    const std::uint32_t a = codes.code(i, l), b = codes.code(j, l);
                    if (a == 0 || b == 0)
                        continue;
                    ++compared;
                    shared += codes.shared(l, a, b);
                }
                PairValueCounts& p = out[size_t(g)];
                ++bySum[size_t(g)][{compared, shared}];
                if (compared == 0)
                    ++p.empty;
                else
                    ++p.counts[std::llround(
                        roundToThousandths(double(shared) / double(2 * compared)) * 1000.0)];
            }
        }
    }
    return out;
}

} // namespace

// The proportion of shared alleles counted through bit planes for loci with two alleles or
// fewer and through tables for the others gives every pair the count the locus-by-locus rule
// gives.
class TestPackedCounting : public QObject {
    Q_OBJECT

private slots:
    void packableLoci();
    void randomPanels_data();
    void randomPanels();
    void estimators_data();
    void estimators();
};

// Which loci go on the packed path: a triallelic SNP stays on the general path, and so does a
// locus with a call of one allele alone; a monomorphic locus and one missing in an animal are
// packed.
void TestPackedCounting::packableLoci() {
    GenotypeCodes codes(5);
    // Loci: biallelic, triallelic, monomorphic, missing in the second animal, one allele alone.
    codes.addRow({"A", "G", "A", "C", "T", "T", "C", "C", "A", "A"});
    codes.addRow({"G", "G", "G", "T", "T", "T", QVariant(), QVariant(), "A", QVariant()});
    codes.addRow({"A", "A", "C", "C", "T", "T", "C", "T", "G", "G"});
    std::vector<int> packed, general;
    BiallelicPlanes::splitLoci(codes, packed, general);
    QCOMPARE(packed, (std::vector<int>{0, 2, 3}));
    QCOMPARE(general, (std::vector<int>{1, 4}));

    const BiallelicPlanes planes(codes, packed);
    // Dosages count the second allele seen: G at locus 0, none at the monomorphic locus, T at
    // locus 3.
    QCOMPARE(planes.dosage(0, 0), 1);
    QCOMPARE(planes.dosage(1, 0), 2);
    QCOMPARE(planes.dosage(2, 0), 0);
    QCOMPARE(planes.dosage(1, 1), 0);
    QCOMPARE(planes.dosage(1, 2), -1);
    QCOMPARE(planes.dosage(2, 2), 1);
    // Animals 0 and 2 over the packed loci, by hand: AG-AA 1, TT-TT 2, CC-CT 1 of 3 loci.
    const auto s = BiallelicPlanes::shared(planes.row(0), planes.row(2), planes.words());
    QCOMPARE(s.compared, 3);
    QCOMPARE(s.shared, 4);
    // Animals 0 and 1: locus 3 is missing in animal 1.
    const auto t = BiallelicPlanes::shared(planes.row(0), planes.row(1), planes.words());
    QCOMPARE(t.compared, 2);
    QCOMPARE(t.shared, 1 + 2);
}

void TestPackedCounting::randomPanels_data() {
    QTest::addColumn<int>("loci");
    QTest::addColumn<double>("biallelic");
    QTest::addColumn<int>("threads");
    // Word boundaries at 64 and 128 loci; every share of biallelic loci from none to all.
    for (const int loci : {1, 20, 64, 65, 150}) {
        for (const double share : {0.0, 0.3, 0.7, 1.0}) {
            for (const int threads : {1, 2})
                QTest::newRow(qPrintable(
                    QString("%1 loci, %2 biallelic, %3 threads").arg(loci).arg(share).arg(threads)))
                    << loci << share << threads;
        }
    }
}

void TestPackedCounting::randomPanels() {
    QFETCH(int, loci);
    QFETCH(double, biallelic);
    QFETCH(int, threads);
    QRandomGenerator random(quint32(loci * 1000 + int(biallelic * 10)));
    const GenotypeCodes codes = randomPanel(random, 90, loci, biallelic);
    const qsizetype half = codes.rowCount() / 2;
    const QList<PairGroup> groups{{"North", 0, half}, {"South", half, codes.rowCount()}};

    const auto counted =
        PairCounting::countValues(codes, groups, RelatednessMetric::SharedAlleles, {}, threads);
    QVERIFY(counted);
    std::vector<PairSums> bySum;
    const auto expected = referenceCounts(codes, groups, bySum);
    for (size_t g = 0; g < expected.size(); ++g) {
        QCOMPARE((*counted)[g].empty, expected[g].empty);
        QCOMPARE((*counted)[g].counts, expected[g].counts);
    }

    // The mean relatedness: pairs x shared / compared alleles added per (compared, shared) in
    // ascending order, as the general path has always added them, agree to the bit.
    const auto sums =
        PairCounting::sumValues(codes, groups, RelatednessMetric::SharedAlleles, {}, threads);
    QVERIFY(sums);
    for (size_t g = 0; g < expected.size(); ++g) {
        quint64 pairs = 0;
        double sum = 0.0;
        for (const auto& [key, n] : bySum[g]) {
            if (key.first == 0)
                continue;
            pairs += n;
            sum += double(n) * double(key.second) / double(2 * key.first);
        }
        QCOMPARE((*sums)[g].pairs, pairs);
        QCOMPARE((*sums)[g].empty, expected[g].empty);
        QCOMPARE(std::memcmp(&(*sums)[g].sum, &sum, sizeof sum), 0);
    }
}

void TestPackedCounting::estimators_data() {
    QTest::addColumn<int>("metric");
    QTest::addColumn<int>("loci");
    QTest::addColumn<double>("biallelic");
    for (const RelatednessMetric metric :
         {RelatednessMetric::QuellerGoodnight, RelatednessMetric::LynchRitland,
          RelatednessMetric::Wang, RelatednessMetric::Ritland}) {
        for (const int loci : {12, 70}) {
            for (const double share : {0.0, 0.5, 1.0})
                QTest::newRow(qPrintable(QString("%1, %2 loci, %3 biallelic")
                                             .arg(RelatednessMetrics::shortName(metric))
                                             .arg(loci)
                                             .arg(share)))
                    << int(metric) << loci << share;
        }
    }
}

// Every pair's estimate, rounded to thousandths, is the one Proceed's estimator gives the pair
// with the group's allele frequencies, whichever path its loci take.
void TestPackedCounting::estimators() {
    QFETCH(int, metric);
    QFETCH(int, loci);
    QFETCH(double, biallelic);
    QRandomGenerator random(quint32(metric * 7 + loci * 1000 + int(biallelic * 10)));
    const GenotypeCodes codes = randomPanel(random, 60, loci, biallelic);
    const qsizetype half = codes.rowCount() / 2;
    QList<PairGroup> groups{{"North", 0, half}, {"South", half, codes.rowCount()}};
    std::vector<std::vector<Genotype>> genotypes(2);
    for (qsizetype r = 0; r < codes.rowCount(); ++r)
        genotypes[r < half ? 0 : 1].push_back(codes.genotype(r));
    for (int g = 0; g < 2; ++g)
        groups[g].frequencies = AlleleFrequencies::fromGenotypes(genotypes[size_t(g)], loci);

    const auto counted = PairCounting::countValues(codes, groups, RelatednessMetric(metric), {}, 2);
    QVERIFY(counted);
    for (int g = 0; g < 2; ++g) {
        PairValueCounts expected;
        const auto& rows = genotypes[size_t(g)];
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t j = i + 1; j < rows.size(); ++j) {
                const double r = estimateRelatedness(RelatednessMetric(metric), rows[i], rows[j],
                                                     groups[g].frequencies);
                if (std::isfinite(r))
                    ++expected.counts[thousandthsOf(r)];
                else
                    ++expected.empty;
            }
        QCOMPARE((*counted)[size_t(g)].empty, expected.empty);
        QCOMPARE((*counted)[size_t(g)].counts, expected.counts);
    }
}

QTEST_GUILESS_MAIN(TestPackedCounting)
#include "tst_packedcounting.moc"
