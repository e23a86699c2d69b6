// The Genetic Summary of one population of genotyped animals (20 loci, two cohorts) on a SQLite
// file: reading the table, the per-locus diversity and the mean relatedness of every pair of each
// cohort and of the whole population.
//
//   bench_summary --benchmark_filter=5000
#include "warnings/GeneticSummary.h"

#include "BenchGenetics.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the database drivers are plugins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
