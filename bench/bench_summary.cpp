// The Genetic Summary of one population of genotyped animals (20 loci, two cohorts) on a SQLite
// file: reading the table, the per-locus diversity and the mean relatedness of every pair of each
// cohort and of the whole population. Then the Ne from linkage disequilibrium of the same groups
// (each cohort and the whole population), on tables held in memory and on the SQLite file.
//
//   bench_summary --benchmark_filter=5000
//   bench_summary --benchmark_filter=effectiveSize
#include "warnings/GeneticSummary.h"
#include "warnings/GeneticsRows.h"

#include "BenchGenetics.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <tuple>

namespace {

using namespace bench;

// Arguments: animals, threads, and the relatedness metric's place in the metric selector.
void summary(benchmark::State& state) {
    GeneticsFile& file = fileOf(int(state.range(0)));
    const int threads = int(state.range(1));
    const RelatednessMetric metric = RelatednessMetrics::all().at(state.range(2));
    state.SetLabel(RelatednessMetrics::shortName(metric).toStdString());
    double cpu = 0.0;
    double mean = 0.0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const auto groups = GeneticSummary::calculate(file.settings, metric, {}, threads);
        cpu += processCpuSeconds() - cpuBefore;
        mean = groups.rows.last().meanRelatedness.value_or(-1.0);
    }
    state.counters["cpu_s_all_threads"] = cpu / double(state.iterations());
    state.counters["mean_r_all"] = mean;
}
BENCHMARK(summary)
    ->Args({5000, 2, 0})
    ->Args({5000, 1, 0})
    ->Args({20000, 2, 0})
    ->Args({5000, 2, 1})
    ->Args({5000, 2, 2})
    ->Args({5000, 2, 3})
    ->Args({5000, 2, 4})
    ->Args({20000, 2, 1})
    ->Args({20000, 2, 2})
    ->Args({20000, 2, 3})
    ->Args({20000, 2, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A genetics table held in memory: `animals` animals of one population in two cohorts, `loci`
// loci of `alleles` alleles (equally frequent), one genotype in 40 missing.
GeneticsRows memoryTable(int animals, int lociCount, int alleles) {
    GeneticsRows table;
    table.usePopulation = true;
    table.useCohort = true;
    table.anyCohort = true;
    table.layout = {lociCount, 3, 0};
    table.codes = GenotypeCodes(lociCount);
    PopulationRows population{u"North Fork"_s, 2021.0, {}};
    QRandomGenerator random(38);
    for (int a = 0; a < animals; ++a) {
        DbRow row{u"A%1"_s.arg(a), population.name, 2020 + a % 2};
        for (int l = 0; l < lociCount; ++l) {
            const bool missing = random.bounded(40) == 0;
            for (int k = 0; k < 2; ++k)
                row.append(missing ? QVariant() : QVariant(100 + int(random.bounded(alleles))));
        }
        population.rows.append({table.codes.rowCount(), 2020.0 + a % 2});
        table.codes.appendRow(row, table.layout.firstLocusColumn);
    }
    table.populations.append(population);
    return table;
}

// Arguments: animals, loci, alleles per locus. The table is made once; each run codes the
// groups' genotypes and estimates every group at the default cut-off.
void effectiveSize(benchmark::State& state) {
    static std::map<std::tuple<int, int, int>, GeneticsRows> tables;
    const auto key = std::make_tuple(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    if (!tables.count(key))
        tables[key] = memoryTable(std::get<0>(key), std::get<1>(key), std::get<2>(key));
    const GeneticsRows& table = tables[key];
    double ne = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const auto rows =
            GeneticSummary::effectiveSizes(table, LinkageDisequilibriumNe::defaultCutOff);
        cpu += processCpuSeconds() - cpuBefore;
        ne = rows.last().estimate.ne.value_or(-1.0);
    }
    state.counters["cpu_s_all_threads"] = cpu / double(state.iterations());
    state.counters["ne_all"] = ne;
}
BENCHMARK(effectiveSize)
    ->Args({5000, 20, 10})
    ->Args({500, 400, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What pairloom-cli effective-size does on the SQLite file of the summary above (20 loci of 8 to
// 15 alleles): reading the table too.
void effectiveSizeFromFile(benchmark::State& state) {
    GeneticsFile& file = fileOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(GeneticSummary::calculateEffectiveSizes(
            file.settings, LinkageDisequilibriumNe::defaultCutOff));
}
BENCHMARK(effectiveSizeFromFile)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the database drivers are plugins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
