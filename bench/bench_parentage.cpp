// Parentage against the recorded matings: 10,000 offspring against 1,000 recorded crosses of
// 1,000 females and 1,000 males, at 20 microsatellites and at 400 SNPs; and with every female x
// male a candidate (1,000 x 1,000). Offspring come from recorded crosses (from unrecorded pairs
// with --all-parents) with 1% genotyping error and 2% missing genotypes.
//
//   bench_parentage --benchmark_filter=recorded
//   bench_parentage --benchmark_filter=fromFile
#include "warnings/Parentage.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <thread>

namespace {

// Adds user and system CPU time of the whole process: 2 s and 500000 µs of user time with 0.25 s
// of system time give 2.75.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One generated population. The panel holds the 2000 parents. `offspring` keeps two alleles per
// locus, and `codes` keeps the panel's codes for the same offspring, in the same order. `trueDam`
// and `trueSire` hold the parent indices each offspring was drawn from.
struct Population {
    std::unique_ptr<ParentagePanel> panel;
    std::vector<ParentageCross> recorded;
    std::vector<std::vector<AlleleValue>> offspring;
    std::vector<std::vector<std::int16_t>> codes;
    std::vector<int> trueDam, trueSire;
};

// `microsatellites`: 20 loci of 12 alleles at uneven frequencies; else 400 SNPs with minor
// allele frequencies between 0.05 and 0.5.
Population makePopulation(bool microsatellites, int offspringCount, bool fromUnrecorded) {
    // The fixed seed makes the same arguments give the same population on every run.
    QRandomGenerator random(42);
    const int loci = microsatellites ? 20 : 400;
    std::vector<std::vector<double>> frequencies(static_cast<std::size_t>(loci));
    for (auto& f : frequencies) {
        if (microsatellites) {
            double sum = 0.0;
            // Twelve weights in [0.2, 1.2) are divided by their sum, so the frequencies add to 1
            // and the most common allele is at most six times as frequent as the rarest.
            for (int a = 0; a < 12; ++a) {
                f.push_back(0.2 + random.generateDouble());
                sum += f.back();
            }
            for (double& v : f)
                v /= sum;
        } else {
            const double p = 0.05 + 0.45 * random.generateDouble();
            f = {p, 1.0 - p};
        }
    }
    // Inverse-cumulative draw: frequencies are subtracted from a uniform u until it goes negative.
    // With f = {0.3, 0.7} and u = 0.4, 0.1 is left after the first allele and the second one
    // returns 101. The last allele is returned if rounding leaves u non-negative.
    auto draw = [&](int l) {
        double u = random.generateDouble();
        const auto& f = frequencies[std::size_t(l)];
        for (std::size_t a = 0; a < f.size(); ++a) {
            if ((u -= f[a]) < 0.0)
                return 100 + int(a);
        }
        return 100 + int(f.size()) - 1;
    };
    auto missing = [&] { return random.generateDouble() < 0.02; };
    QStringList names;
    for (int l = 0; l < loci; ++l)
        names << QString::fromLatin1("L%1").arg(l);
    Population pop;
    pop.panel = std::make_unique<ParentagePanel>(names);
    std::vector<std::vector<AlleleValue>> parents;
    // Animals 0 to 999 are females and 1000 to 1999 males. Both alleles of a locus go missing
    // together, and both are drawn either way, so the random sequence does not depend on which
    // loci go missing.
    for (int a = 0; a < 2000; ++a) {
        std::vector<AlleleValue> g;
        for (int l = 0; l < loci; ++l) {
            const bool gone = missing();
            const int x = draw(l), y = draw(l);
            g.push_back(gone ? AlleleValue::missing() : AlleleValue::number(x));
            g.push_back(gone ? AlleleValue::missing() : AlleleValue::number(y));
        }
        parents.push_back(g);
        pop.panel->addAnimal(QString::fromLatin1("A%1").arg(a, 4, 10, QLatin1Char('0')),
                             a < 1000 ? ParentagePanel::Sex::Female : ParentagePanel::Sex::Male, g);
    }
    // The panel is finished only after every animal is added, and before `offspringCodes` is first
    // called below.
    pop.panel->finish();
    for (int c = 0; c < 1000; ++c) {
        ParentageCross cross;
        cross.dam = c;
        // 7919 and 1000 share no factor, so `c * 7919 % 1000` visits each male exactly once. For c
        // = 1 the sire is 1919; for c = 2 it is 1838. Batches 1 to 10 hold 100 crosses each.
        cross.sire = 1000 + (c * 7919) % 1000;
        cross.recorded = true;
        cross.batch = QString::number(1 + c / 100);
        cross.batchOrder = 1 + c / 100;
        pop.recorded.push_back(cross);
    }
    for (int o = 0; o < offspringCount; ++o) {
        int dam, sire;
        if (fromUnrecorded) {
            dam = int(random.bounded(1000));
            sire = 1000 + int(random.bounded(1000));
        } else {
            const ParentageCross& c = pop.recorded[std::size_t(random.bounded(1000))];
            dam = c.dam;
            sire = c.sire;
        }
        std::vector<AlleleValue> g;
        for (int l = 0; l < loci; ++l) {
            const bool gone = missing();
            // Each parent passes one of its two alleles at random. A missing allele, or a 1%
            // chance of error, is replaced by a fresh draw from the locus frequencies.
            for (int parent : {dam, sire}) {
                AlleleValue v =
                    parents[std::size_t(parent)][std::size_t(2 * l) + random.bounded(2)];
                if (!v.isPresent() || random.generateDouble() < 0.01)
                    v = AlleleValue::number(draw(l));
                g.push_back(gone ? AlleleValue::missing() : v);
            }
        }
        // Codes are made here, so the timing loop measures only assignment.
        pop.codes.push_back(pop.panel->offspringCodes(g));
        pop.offspring.push_back(std::move(g));
        pop.trueDam.push_back(dam);
        pop.trueSire.push_back(sire);
    }
    return pop;
}

Population& populationOf(bool microsatellites, int offspring, bool allParents) {
    // `std::map` keeps its elements in place, so a returned reference stays valid when later keys
    // are added. Each combination of markers, size and parents is generated once per process.
    static std::map<std::tuple<bool, int, bool>, Population> cache;
    const auto key = std::tuple{microsatellites, offspring, allParents};
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, makePopulation(microsatellites, offspring, allParents)).first;
    return it->second;
}

// Arguments: microsatellites (1) or SNPs (0), offspring, --all-parents, threads.
void assign(benchmark::State& state) {
    const bool microsatellites = state.range(0) != 0;
    const bool allParents = state.range(2) != 0;
    const int threads = int(state.range(3));
    Population& pop = populationOf(microsatellites, int(state.range(1)), allParents);
    ParentageOptions options;
    options.allParents = allParents;
    const ParentageEngine engine(*pop.panel, pop.recorded, options);
    state.SetLabel(microsatellites ? "20 microsatellites" : "400 SNPs");
    std::vector<ParentageAssignment> answers(pop.codes.size());
    double cpu = 0.0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        // Thread t takes offspring t, t + threads, t + 2·threads, and so on. With 2 threads, the
        // main thread takes the even indices and one extra thread the odd ones. No two threads
        // write the same element of `answers`.
        auto work = [&](int first) {
            for (std::size_t i = std::size_t(first); i < pop.codes.size();
                 i += std::size_t(threads))
                answers[i] = engine.assign(pop.codes[i]);
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(work, t);
        work(0);
        for (std::thread& t : pool)
            t.join();
        // CPU time is summed over iterations and divided by the iteration count; the wall time is
        // reported by UseRealTime.
        cpu += processCpuSeconds() - cpuBefore;
    }
    state.counters["cpu_s_all_threads"] = cpu / double(state.iterations());
    int right = 0;
    // An answer counts only when both dam and sire match the parents the offspring was drawn from.
    for (std::size_t i = 0; i < answers.size(); ++i)
        right += answers[i].cross.dam == pop.trueDam[i] && answers[i].cross.sire == pop.trueSire[i];
    state.counters["true_cross_share"] = double(right) / double(answers.size());
}
BENCHMARK(assign)
    ->Name("recorded")
    ->Args({1, 10000, 0, 2})
    ->Args({0, 10000, 0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The every-pair search runs once, on 1,000 offspring.
BENCHMARK(assign)
    ->Name("allParents")
    ->Args({1, 1000, 1, 2})
    ->Args({0, 1000, 1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The command's whole path from a GenePop file: reading one offspring at a time, the loci matched
// by name, two threads.
void fromFile(benchmark::State& state) {
    const bool microsatellites = state.range(0) != 0;
    Population& pop = populationOf(microsatellites, int(state.range(1)), false);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("offspring.gen"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the offspring file");
        // GenePop text: a title line, the loci joined by commas, "Pop", then one line per
        // offspring. Each locus is written as two three-digit allele codes run together, with
        // "000" for a missing allele: 103 and 107 give " 103107".
        QByteArray text =
            "offspring\n" + pop.panel->loci().join(QLatin1Char(',')).toLatin1() + "\nPop\n";
        for (std::size_t o = 0; o < pop.offspring.size(); ++o) {
            text += "O" + QByteArray::number(qulonglong(o)) + ",";
            const auto& g = pop.offspring[o];
            for (std::size_t a = 0; a < g.size(); a += 2) {
                auto code = [&](const AlleleValue& v) {
                    return v.isPresent() ? QByteArray::number(int(v.numberValue()))
                                         : QByteArray("000");
                };
                text += " " + code(g[a]) + code(g[a + 1]);
            }
            text += "\n";
        }
        file.write(text);
    }
    const ParentageEngine engine(*pop.panel, pop.recorded, {});
    Parentage::OffspringSource source;
    source.path = path;
    double cpu = 0.0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        // Two threads. A non-empty refusal marks the benchmark as failed with that message.
        const Parentage::Run run = Parentage::run(engine, source, nullptr, {}, 2);
        if (!run.refusal.isEmpty())
            state.SkipWithError(run.refusal.toStdString().c_str());
        benchmark::DoNotOptimize(run.rows.size());
        cpu += processCpuSeconds() - cpuBefore;
    }
    state.counters["cpu_s_all_threads"] = cpu / double(state.iterations());
    state.SetLabel(microsatellites ? "20 microsatellites" : "400 SNPs");
}
BENCHMARK(fromFile)
    ->Args({1, 10000})
    ->Args({0, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
