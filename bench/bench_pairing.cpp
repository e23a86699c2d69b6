// Speed of building the permutation tables and of the two pairing searches.
//
// The searches run on distance matrices made from random genotypes (ten loci, six alleles a
// locus), on matrices where every female has the same genotype (many pairings tie before
// rounding), on near-additive matrices (a part per female plus a part per male plus a little
// noise: a great many near ties), and on matrices whose distances are all equal or all zero. Before
// the benchmarks, one build of the tables in the fresh process reports its time and memory.
#include "pairing/Genotypes.h"
#include "pairing/MatingDesign.h"
#include "pairing/PairingSearch.h"
#include "pairing/PermutationTables.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sys/resource.h>

namespace {

// Resident memory of the process in kB, from /proc/self/status (VmRSS).
long statusKb(const char* field = "VmRSS:") {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        const std::size_t n = std::strlen(field);
        if (std::strncmp(line, field, n) == 0) {
            kb = std::atol(line + n);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

const PermutationTables& sharedTables() {
    static PermutationTables tables;
    tables.build();
    return tables;
}

Genotype randomGenotype(std::mt19937& rng, int loci) {
    std::uniform_int_distribution<int> allele(1, 6);
    Genotype g;
    for (int i = 0; i < 2 * loci; ++i)
        g.alleles.push_back(AlleleValue::number(allele(rng)));
    g.scoredLoci = loci;
    return g;
}

enum class Fill { RandomGenotypes, SameFemale, NearAdditive, AllEqual, AllZero };

DistanceMatrix makeDistances(int positions, int males, int k, Fill fill, unsigned seed) {
    if (fill == Fill::AllEqual)
        return DistanceMatrix(positions, males, 0.693f);
    if (fill == Fill::AllZero)
        return DistanceMatrix(positions, males, 0.0f);
    std::mt19937 rng(seed);
    if (fill == Fill::NearAdditive) {
        // A part per female plus a part per male and a little noise: a great many near ties.
        std::uniform_real_distribution<float> part(0.0f, 1.5f), noise(0.0f, 0.02f);
        std::vector<float> a, b;
        for (int p = 0; p < positions; ++p)
            a.push_back(p % k == 0 ? part(rng) : a.back());
        for (int m = 0; m < males; ++m)
            b.push_back(part(rng));
        DistanceMatrix d(positions, males);
        for (int p = 0; p < positions; ++p) {
            for (int m = 0; m < males; ++m)
                d.set(p, m,
                      std::round((a[std::size_t(p)] + b[std::size_t(m)] + noise(rng)) * 1000.0f) /
                          1000.0f);
        }
        return d;
    }
    CandidateGenotypes c;
    // A female fills k consecutive positions with the same genotype.
    for (int p = 0; p < positions; ++p) {
        if (p == 0 || (p % k == 0 && fill == Fill::RandomGenotypes))
            c.females.push_back(randomGenotype(rng, 10));
        else
            c.females.push_back(c.females.back());
    }
    for (int m = 0; m < males; ++m)
        c.males.push_back(randomGenotype(rng, 10));
    return propSA(c);
}

void BM_BuildTables(benchmark::State& state) {
    long deltaKb = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const long before = statusKb();
        PermutationTables tables;
        tables.build();
        deltaKb = statusKb() - before;
        bytes = tables.byteSize();
        benchmark::DoNotOptimize(tables.table(10).entry(0));
    }
    state.counters["table_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["rss_delta_MB"] = static_cast<double>(deltaKb) * 1024.0 / 1e6;
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Search(benchmark::State& state) {
    const MatingDesign& design = MatingDesign::byIndex(static_cast<int>(state.range(0)));
    const int females = static_cast<int>(state.range(1));
    const int males = static_cast<int>(state.range(2));
    const auto method = static_cast<SearchMethod>(state.range(3));
    const auto fill = static_cast<Fill>(state.range(4));
    const int positions = design.positions(females);
    const PermutationTables& tables = sharedTables();

    // Several matrices so that one lucky matrix does not decide the figure.
    std::vector<DistanceMatrix> matrices;
    for (unsigned seed = 1; seed <= 16; ++seed)
        matrices.push_back(
            makeDistances(positions, males, design.malesPerFemale(), fill, seed * 7919u));
    std::size_t i = 0;
    for (auto _ : state) {
        PairingResult r =
            optimizePairing(design, females, matrices[i++ % matrices.size()], method, &tables);
        benchmark::DoNotOptimize(r.chosenMale.data());
    }
    static const char* const fills[] = {"random genotypes", "same female", "near additive",
                                        "all equal", "all zero"};
    state.SetLabel(design.name().toStdString() + " " + std::to_string(females) + "x" +
                   std::to_string(males) + (method == SearchMethod::Fast ? " fast " : " tables ") +
                   fills[state.range(4)]);
}

void searchArguments(benchmark::internal::Benchmark* b) {
    const int designs[][3] = {{0, 10, 10}, {1, 5, 10}, {2, 4, 10}, {3, 3, 10}, {4, 3, 10}};
    for (int fill = 0; fill < 5; ++fill) {
        for (const auto& d : designs) {
            for (int method = 0; method < 2; ++method)
                b->Args({d[0], d[1], d[2], method, fill});
        }
    }
}
BENCHMARK(BM_Search)->Apply(searchArguments)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Time and memory of the first build in this process, as at program start.
    const long rssBefore = statusKb("VmRSS:");
    const long hwmBefore = statusKb("VmHWM:");
    rusage usageBefore{};
    getrusage(RUSAGE_SELF, &usageBefore);
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    long rssAfter = 0;
    {
        PermutationTables tables;
        tables.build();
        bytes = tables.byteSize();
        rssAfter = statusKb("VmRSS:");
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usageAfter{};
    getrusage(RUSAGE_SELF, &usageAfter);
    const long hwmAfter = statusKb("VmHWM:");
    std::printf("First table build: %.1f ms wall; tables %.2f MB; VmRSS +%.2f MB; VmHWM +%.2f MB; "
                "ru_maxrss +%.2f MB\n",
                ms, static_cast<double>(bytes) / 1e6,
                static_cast<double>(rssAfter - rssBefore) * 1024 / 1e6,
                static_cast<double>(hwmAfter - hwmBefore) * 1024 / 1e6,
                static_cast<double>(usageAfter.ru_maxrss - usageBefore.ru_maxrss) * 1024 / 1e6);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
