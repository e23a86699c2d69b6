// A panel of 400 biallelic SNPs against one of 20 microsatellites, end to end from a SQLite
// file: the thresholds under every metric, the Genetic Summary under the proportion of shared
// alleles, and Proceed for 10 females and 10 males.
//
//   bench_snp_panel --benchmark_filter='thresholds/snp/5000'
//
// Each benchmark reports the process's peak resident set (peak_MB, getrusage) and the size of
// the database file (table_MB): run one benchmark per process for a peak of its own. The files
// are written once into the temporary folder and kept for later runs (they are deterministic).
#include "board/MatingBoard.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/ProceedAction.h"
#include "ui/Prompter.h"
#include "warnings/DemoSettings.h"
#include "warnings/FlagSettings.h"
#include "warnings/GeneticSummary.h"
#include "warnings/PopulationThresholds.h"
#include "warnings/RelatednessDistribution.h"

#include "BenchGenetics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Panel { Microsatellites, Snps };

int lociOf(Panel panel) {
    return panel == Panel::Snps ? 400 : 20;
}

QString columnOf(int locus, int k) {
    return u"L%1_%2"_s.arg(locus + 1, 3, 10, QLatin1Char('0')).arg(k + 1);
}

// Animals of one population, two cohorts, half of each sex. SNPs hold text alleles (two of
// A, C, G, T per locus, the minor allele's frequency between 0.05 and 0.5); microsatellites hold
// whole numbers (8 to 15 alleles). One call in a hundred is missing.
QString writeGenetics(Panel panel, int animals) {
    const int loci = lociOf(panel);
    const QString path = QDir::temp().filePath(
        u"pairloom-bench-%1-%2.sqlite"_s.arg(panel == Panel::Snps ? u"snp"_s : u"msat"_s)
            .arg(animals));
    if (QFileInfo::exists(path))
        return path;
    const QString partial = path + u".partial"_s;
    QFile::remove(partial);
    {
        MatingDatabase db;
        db.open(partial, MatingDatabase::OpenMode::CreateIfMissing);
        QList<ColumnDef> columns{{u"ID"_s, u"Text"_s},
                                 {u"Sex"_s, u"Text"_s},
                                 {u"Population"_s, u"Text"_s},
                                 {u"Cohort"_s, u"Long Integer"_s}};
        const QString type = panel == Panel::Snps ? u"Text"_s : u"Long Integer"_s;
        for (int l = 0; l < loci; ++l)
            for (int k = 0; k < 2; ++k)
                columns.append({columnOf(l, k), type});
        db.createTable(u"genetics"_s, columns);
        QRandomGenerator random(40);
        static const char* const bases = "ACGT";
        std::vector<std::pair<QString, QString>> alleles;
        std::vector<double> minor;
        for (int l = 0; l < loci; ++l) {
            const int a = int(random.bounded(4));
            const int b = (a + 1 + int(random.bounded(3))) % 4;
            alleles.emplace_back(QString(QLatin1Char(bases[a])), QString(QLatin1Char(bases[b])));
            minor.push_back(0.05 + 0.45 * random.generateDouble());
        }
        DatabaseTransaction transaction(db);
        for (int i = 0; i < animals; ++i) {
            DbValues values{{u"ID"_s, u"A%1"_s.arg(i)},
                            {u"Sex"_s, i % 2 ? u"M"_s : u"F"_s},
                            {u"Population"_s, u"North Fork"_s},
                            {u"Cohort"_s, 2020 + i % 2}};
            for (int l = 0; l < loci; ++l) {
                if (random.bounded(100) == 0)
                    continue;
                for (int k = 0; k < 2; ++k) {
                    if (panel == Panel::Snps) {
                        const bool second = random.generateDouble() < minor[size_t(l)];
                        values.append({columnOf(l, k), second ? alleles[size_t(l)].second
                                                              : alleles[size_t(l)].first});
                    } else {
                        values.append({columnOf(l, k), 100 + 2 * int(random.bounded(8 + l % 8))});
                    }
                }
            }
            db.addRecord(u"genetics"_s, values);
        }
        transaction.commit();
    }
    QFile::rename(partial, path);
    return path;
}

DatabaseSettings settingsOf(Panel panel, const QString& path) {
    DatabaseSettings s;
    s.databasePath = path;
    s.geneticsTable = u"genetics"_s;
    s.uniqueIdColumn = {u"ID"_s, 0};
    s.sexColumn = {u"Sex"_s, 1};
    s.usePopulation = true;
    s.populationColumn = {u"Population"_s, 2};
    s.useCohort = true;
    s.cohortColumn = {u"Cohort"_s, 3};
    s.lociCount = QString::number(lociOf(panel));
    s.firstLocusColumn = {columnOf(0, 0), 4};
    s.keepSaved();
    return s;
}

// Peak memory and the CPU time of every thread per iteration: on a busy machine the CPU time is
// a better guide than the wall clock to what the work costs.
void reportMemory(benchmark::State& state, const QString& path, double cpuBefore) {
    state.counters["cpu_s_all_threads"] =
        (bench::processCpuSeconds() - cpuBefore) / double(std::max<qint64>(state.iterations(), 1));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["table_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// Arguments: panel, animals, the metric's place in the metric selector.
void thresholds(benchmark::State& state) {
    const auto panel = Panel(state.range(0));
    const QString path = writeGenetics(panel, int(state.range(1)));
    const DatabaseSettings settings = settingsOf(panel, path);
    const RelatednessMetric metric = RelatednessMetrics::all().at(state.range(2));
    state.SetLabel(RelatednessMetrics::shortName(metric).toStdString());
    qint64 threshold = -1;
    const double cpu = bench::processCpuSeconds();
    for (auto _ : state) {
        const auto result =
            RelatednessDistribution::calculate(settings, metric, u"95"_s, u"1"_s, {}, 2);
        threshold = result.populations.at(0).thresholdThousandths.value_or(-1);
    }
    reportMemory(state, path, cpu);
    state.counters["threshold"] = double(threshold) / 1000.0;
}

void summary(benchmark::State& state) {
    const auto panel = Panel(state.range(0));
    const QString path = writeGenetics(panel, int(state.range(1)));
    const DatabaseSettings settings = settingsOf(panel, path);
    double mean = 0.0;
    const double cpu = bench::processCpuSeconds();
    for (auto _ : state) {
        const auto groups =
            GeneticSummary::calculate(settings, RelatednessMetric::SharedAlleles, {}, 2);
        mean = groups.rows.last().meanRelatedness.value_or(-1.0);
    }
    reportMemory(state, path, cpu);
    state.counters["mean_r_all"] = mean;
}

class QuietPrompter final : public Prompter {
public:
    Answer message(const QString& title, const QString& text, Icon, Buttons,
                   Answer defaultAnswer) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return defaultAnswer;
    }
    QString promptText(const QString&, const QString&, const QString&) override { return {}; }
    void setBusy(bool) override {}
};

// Proceed with ten females and ten males of the file, optimized, one to one.
void propose(benchmark::State& state) {
    const auto panel = Panel(state.range(0));
    const QString path = writeGenetics(panel, int(state.range(1)));
    const DatabaseSettings settings = settingsOf(panel, path);
    MatingDatabase db;
    db.open(path);
    QuietPrompter prompter;
    FlagSettings flags(settings);
    flags.importFlagBytes(
        DemoSettings::flagValues().toFileValues().join(u"\r\n"_s).toUtf8() + "\r\n", prompter);
    const PopulationThresholds popRelVals;
    const ProceedAction action(db, settings, flags, popRelVals);
    ProceedInput in;
    in.designIndex = 0;
    in.females = 10;
    in.males = 10;
    in.optimize = true;
    for (int f = 0; f < 10; ++f)
        in.femalePositions.append(
            {u"A%1"_s.arg(2 * f * 37), QString::number(f + 1), false, u"North Fork"_s, 2020});
    for (int m = 0; m < 10; ++m)
        in.maleSlots.append({u"A%1"_s.arg(2 * m * 41 + 1), true, false, u"North Fork"_s, 2021});
    MatingBoard board;
    const double cpu = bench::processCpuSeconds();
    for (auto _ : state) {
        if (action.run(in, board, prompter) != ProceedAction::Ending::Done) {
            state.SkipWithError("Proceed did not finish");
            break;
        }
        benchmark::DoNotOptimize(board.averageRelatedness());
    }
    reportMemory(state, path, cpu);
}

void panels(benchmark::internal::Benchmark* b, bool everyMetric) {
    for (const int panel : {0, 1})
        for (const int animals : {2000, 5000})
            for (int metric = 0; metric < (everyMetric ? 5 : 1); ++metric)
                b->Args({panel, animals, metric});
}

} // namespace

BENCHMARK(thresholds)
    ->Apply([](auto* b) { panels(b, true); }) -> ArgNames({"snp", "animals", "metric"})
        -> Unit(benchmark::kMillisecond) -> UseRealTime();
BENCHMARK(summary)->Apply([](auto* b) { panels(b, false); })
    -> ArgNames({"snp", "animals", "metric"}) -> Unit(benchmark::kMillisecond) -> UseRealTime();
BENCHMARK(propose)->Apply([](auto* b) { panels(b, false); })
    -> ArgNames({"snp", "animals", "metric"}) -> Unit(benchmark::kMillisecond) -> UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the database drivers are plugins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
