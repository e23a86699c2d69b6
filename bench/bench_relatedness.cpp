// Speed of the relatedness measures for one Proceed: distances of 10 females by 10 males at 20
// loci with each measure. The frequency-based estimators take their allele frequencies from the
// cache, as a Proceed after the first one does; computing them (300 animals) is timed on its own.
#include "pairing/AlleleFrequencies.h"
#include "pairing/Genotypes.h"
#include "pairing/RelatednessEstimators.h"
#include "pairing/RelatednessMetric.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int loci = 20;
constexpr int population = 300;

// A genetics table of `population` animals: ID, then two alleles per locus (eight alleles of
// unequal frequency a locus, one cell in fifty missing).
QList<QVariantList> tableRows() {
    std::mt19937 rng(17);
    std::discrete_distribution<int> allele({30, 20, 15, 10, 10, 7, 5, 3});
    std::uniform_int_distribution<int> gap(0, 49);
    QList<QVariantList> rows;
    for (int i = 0; i < population; ++i) {
        QVariantList row{u"ID%1"_s.arg(i)};
        for (int c = 0; c < 2 * loci; ++c)
            row << (gap(rng) == 0 ? QVariant() : QVariant(100 + 2 * allele(rng)));
        rows << row;
    }
    return rows;
}

const GenotypeLayout layout{loci, 1, 0};

CandidateGenotypes candidates(const QList<QVariantList>& rows) {
    QStringList females, males;
    for (int i = 0; i < 10; ++i) {
        females << u"ID%1"_s.arg(i);
        males << u"ID%1"_s.arg(100 + i);
    }
    return getAlleles(rows, layout, females, males);
}

void BM_Distances(benchmark::State& state) {
    const auto metric = static_cast<RelatednessMetric>(state.range(0));
    const QList<QVariantList> rows = tableRows();
    const CandidateGenotypes genotypes = candidates(rows);
    AlleleFrequencyCache cache;
    const auto compute = [&] { return AlleleFrequencies::fromRows(rows, layout); };
    cache.frequencies(u"bench.sqlite"_s, u"North"_s, u"1"_s, compute);
    for (auto _ : state) {
        std::shared_ptr<const AlleleFrequencies> frequencies;
        if (RelatednessMetrics::usesAlleleFrequencies(metric))
            frequencies = cache.frequencies(u"bench.sqlite"_s, u"North"_s, u"1"_s, compute);
        MetricMatrices m = metricMatrices(metric, genotypes, frequencies.get());
        benchmark::DoNotOptimize(m.distances.at(9, 9));
    }
    state.SetLabel(RelatednessMetrics::displayName(metric).toStdString());
}
BENCHMARK(BM_Distances)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ComputeFrequencies(benchmark::State& state) {
    const QList<QVariantList> rows = tableRows();
    for (auto _ : state) {
        AlleleFrequencies f = AlleleFrequencies::fromRows(rows, layout);
        benchmark::DoNotOptimize(f.locus(0).a2);
    }
}
BENCHMARK(BM_ComputeFrequencies)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
