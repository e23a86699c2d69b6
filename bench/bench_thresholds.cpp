// The relatedness thresholds of one population of genotyped animals (20 loci) on a SQLite file:
// the in-memory count per value against a table of one row per pair read back sorted.
//
//   bench_thresholds --benchmark_filter=5000
//
// The counter peak_extra_MB is the growth of the resident set during one calculation (the peak
// is reset through /proc/self/clear_refs before it starts).
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "pairing/Genotypes.h"
#include "pairing/Relatedness.h"
#include "warnings/RelatednessDistribution.h"

#include "BenchGenetics.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

using namespace bench;

// Reads one field of /proc/self/status, whose values are in kB, and returns it in MB: a line
// "VmHWM:   204800 kB" gives 200, as std::stod skips the leading blanks and stops at " kB". It
// returns 0 when the file or the field is absent, so the memory counters read zero where /proc is
// missing.
double residentMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        // The line must start with the key, and the colon in the key keeps a field name from
        // matching a longer one that begins with it.
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    }
    return 0.0;
}

// After this write VmHWM starts again from the current resident set, so VmHWM read later minus
// VmRSS read now is the growth in between.
void resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Arguments: animals, threads, and the relatedness metric's place in the metric selector.
void inMemory(benchmark::State& state) {
    GeneticsFile& file = fileOf(int(state.range(0)));
    const int threads = int(state.range(1));
    const RelatednessMetric metric = RelatednessMetrics::all().at(state.range(2));
    state.SetLabel(RelatednessMetrics::shortName(metric).toStdString());
    // extra keeps the largest growth over all iterations, while cpu sums every thread's CPU
    // seconds and is averaged per iteration below.
    double extra = 0.0;
    double cpu = 0.0;
    qint64 threshold = -1;
    for (auto _ : state) {
        resetPeak();
        const double before = residentMB("VmRSS");
        const double cpuBefore = processCpuSeconds();
        const auto result =
            RelatednessDistribution::calculate(file.settings, metric, u"95"_s, u"1"_s, {}, threads);
        cpu += processCpuSeconds() - cpuBefore;
        extra = std::max(extra, residentMB("VmHWM") - before);
        // The threshold of the first population in thousandths, or -1 when it has none; dividing
        // by 1000 below turns 437 into 0.437.
        threshold = result.populations.at(0).thresholdThousandths.value_or(-1);
    }
    state.counters["cpu_s_all_threads"] = cpu / double(state.iterations());
    const double n = double(state.range(0));
    // Every unordered pair of animals: 5000 animals give 12,497,500 pairs.
    state.counters["pairs"] = n * (n - 1) / 2;
    state.counters["peak_extra_MB"] = extra;
    state.counters["threshold"] = double(threshold) / 1000.0;
}
BENCHMARK(inMemory)
    ->Args({5000, 2, 0})
    ->Args({5000, 1, 0})
    ->Args({20000, 2, 0})
    ->Args({5000, 2, 1})
    ->Args({5000, 2, 2})
    ->Args({5000, 2, 3})
    ->Args({5000, 2, 4})
    ->Args({20000, 2, 1})
    ->Args({20000, 2, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The two halves: reading the genetics table into genotype codes, and counting the pairs.
void readOnly(benchmark::State& state) {
    GeneticsFile& file = fileOf(int(state.range(0)));
    for (auto _ : state) {
        MatingDatabase db;
        db.open(file.path);
        // The database is opened inside the loop, so each iteration times opening as well as
        // reading the table with one thread.
        benchmark::DoNotOptimize(RelatednessDistribution::select(db, file.settings, 1));
    }
}
BENCHMARK(readOnly)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void countOnly(benchmark::State& state) {
    GeneticsFile& file = fileOf(int(state.range(0)));
    MatingDatabase db;
    db.open(file.path);
    // The selection is read once, outside the timed loop, so only the counting is measured, with
    // the thread count from the second argument.
    const auto selection = RelatednessDistribution::select(db, file.settings, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(RelatednessDistribution::count(selection.codes, selection.groups,
                                                                RelatednessMetric::SharedAlleles,
                                                                u"95"_s, {}, int(state.range(1))));
}
BENCHMARK(countOnly)
    ->Args({5000, 2})
    ->Args({5000, 1})
    ->Args({20000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One row per pair appended to a "Temp" table (prepared statement, one transaction), then the
// values read back sorted and the one at the percentile taken.
void tableMethod(benchmark::State& state) {
    GeneticsFile& file = fileOf(int(state.range(0)));
    double extra = 0.0;
    qint64 threshold = -1;
    for (auto _ : state) {
        resetPeak();
        const double before = residentMB("VmRSS");
        {
            // The named connection is removed after the inner scope, which destroys db and every
            // query first, since Qt warns when a connection still in use is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"table-method"_s);
            db.setDatabaseName(file.path);
            db.open();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // Loci are read in pairs from column 3 onward; the rows are only ordered by
            // population, and every pair is filed under North Fork below.
            q.exec(u"SELECT * FROM genetics ORDER BY Population"_s);
            std::vector<std::vector<AlleleValue>> rows;
            while (q.next()) {
                std::vector<AlleleValue> g;
                for (int c = 0; c < 2 * loci; ++c)
                    g.push_back(AlleleValue::fromVariant(q.value(3 + c)));
                rows.push_back(std::move(g));
            }
            // Drops a Temp table left behind by an interrupted run, so that CREATE TABLE does not
            // fail.
            q.exec(u"DROP TABLE IF EXISTS Temp"_s);
            q.exec(u"CREATE TABLE Temp (Population TEXT, PropShared REAL)"_s);
            // One transaction for all the inserts, so SQLite commits once instead of once for each
            // pair row.
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare(u"INSERT INTO Temp (Population, PropShared) VALUES (?, ?)"_s);
            const QVariant population(u"North Fork"_s);
            for (size_t i = 0; i < rows.size(); ++i) {
                for (size_t j = i + 1; j < rows.size(); ++j) {
                    int total = 0;
                    int shared = 0;
                    for (size_t l = 0; l < 2 * loci; l += 2) {
                        // A locus counts only when both animals have its first allele, and each
                        // counted locus adds 2 to the total.
                        if (!rows[i][l].isPresent() || !rows[j][l].isPresent())
                            continue;
                        total += 2;
                        shared += sharedAllelesAtLocus(rows[i][l], rows[i][l + 1], rows[j][l],
                                                       rows[j][l + 1]);
                    }
                    insert.bindValue(0, population);
                    // The proportion shared/total, so 30 of 40 alleles gives 0.75, rounded to
                    // thousandths and stored as float; a pair with no locus in common gets NULL.
                    insert.bindValue(
                        1, total == 0
                               ? QVariant()
                               : QVariant(float(roundToThousandths(double(shared) / total))));
                    insert.exec();
                }
            }
            db.commit();
            q.exec(u"SELECT count(*) FROM Temp WHERE Population = 'North Fork'"_s);
            q.next();
            // count(*) includes the NULL rows, which SQLite sorts first, so they take the lowest
            // positions.
            const qint64 m = q.value(0).toLongLong();
            const auto pos = RelatednessDistribution::position(u"95"_s, quint64(m));
            q.exec(u"SELECT PropShared FROM Temp WHERE Population = 'North Fork' "
                   "ORDER BY PropShared"_s);
            for (qint64 k = 0; q.next(); ++k) {
                // Steps through the sorted values to the index that position returns; when it
                // returns none, threshold stays -1.
                if (pos && quint64(k) == *pos) {
                    threshold =
                        q.value(0).isNull() ? -1 : int(std::lround(q.value(0).toDouble() * 1000));
                    break;
                }
            }
            // Releases the open SELECT before its table is dropped.
            q.finish();
            q.exec(u"DROP TABLE Temp"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"table-method"_s);
        extra = std::max(extra, residentMB("VmHWM") - before);
    }
    const double n = double(state.range(0));
    state.counters["pairs"] = n * (n - 1) / 2;
    state.counters["peak_extra_MB"] = extra;
    state.counters["threshold"] = double(threshold) / 1000.0;
}
// A single iteration, since one run writes a row per pair: 12,497,500 rows at 5000 animals.
BENCHMARK(tableMethod)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The application object exists before any database is opened, so the SQL driver plugins can
    // load.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
