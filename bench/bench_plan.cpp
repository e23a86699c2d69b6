// The day's planner on realistic distances: random genotypes of 12 loci with 8 alleles each,
// scored as the board scores them (proportion of shared alleles), so that many pairs tie.
#include "pairing/DayPlanner.h"
#include "pairing/Genotypes.h"
#include "pairing/MatingDesign.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Twelve loci, with each allele drawn on its own from the eight values 100 to 107.
Genotype randomGenotype(std::mt19937& random) {
    std::uniform_int_distribution<int> allele(100, 107);
    Genotype g;
    for (int l = 0; l < 12; ++l) {
        g.alleles.push_back(AlleleValue::number(allele(random)));
        g.alleles.push_back(AlleleValue::number(allele(random)));
    }
    g.scoredLoci = 12;
    return g;
}

DistanceMatrix dayDistances(int females, int males) {
    // The seed comes from the sizes (200 x 200 gives 200200), so each argument set gets the same
    // matrix on every run.
    std::mt19937 random(unsigned(females * 1000 + males));
    CandidateGenotypes genotypes;
    for (int f = 0; f < females; ++f)
        genotypes.females.push_back(randomGenotype(random));
    for (int m = 0; m < males; ++m)
        genotypes.males.push_back(randomGenotype(random));
    return propSA(genotypes);
}

// Arguments: design index, females, males.
void BM_Plan(benchmark::State& state) {
    const MatingDesign& design = MatingDesign::byIndex(int(state.range(0)));
    // The distances are built once, outside the timing loop.
    const DistanceMatrix distances = dayDistances(int(state.range(1)), int(state.range(2)));
    DayPlan plan;
    for (auto _ : state) {
        plan = planSpawnDay(design, distances);
        benchmark::DoNotOptimize(plan.objectiveThousandths);
    }
    // The counters come from the plan of the last iteration. Thousandths are divided by 1000, so
    // 1234 reports 1.234.
    state.SetLabel(design.name().toStdString());
    state.counters["pairs"] = plan.pairCount();
    state.counters["objective"] = double(plan.objectiveThousandths) / 1000.0;
    state.counters["proven"] = plan.provenOptimal ? 1 : 0;
    state.counters["gap"] = double(plan.gapThousandths) / 1000.0;
    state.counters["nodes"] = double(plan.nodes);
}

} // namespace

// Each configuration runs exactly three iterations; the 1000 x 1000 case keeps this from repeating
// many times.
BENCHMARK(BM_Plan)
    ->Args({0, 200, 200})
    ->Args({3, 100, 300})
    ->Args({0, 1000, 1000})
    ->Args({2, 30, 30})
    ->Args({4, 30, 30})
    ->Args({2, 60, 60})
    ->Args({4, 60, 60})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
