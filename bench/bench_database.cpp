// The database work that runs in loops: appending the threshold calculation's scratch rows,
// looking up a scanned ID, and reading a table's columns. On a SQLite file in a temporary folder.
#include "database/engine/MatingDatabase.h"
#include "database/settings/DemoDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The temporary folder is declared before `path` so that it exists when `path` is initialised from
// it; the demo SQLite file is written into it once, on construction.
struct DemoFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("demo.sqlite"));
    DemoFile() { DemoDatabase::write(path); }
};

// The function-local static builds the file on the first call, which each benchmark makes before
// its timing loop, so writing the demo database is never timed and all three benchmarks share one
// file.
DemoFile& demo() {
    static DemoFile file;
    return file;
}

void appendScratchRows(benchmark::State& state) {
    MatingDatabase db;
    db.open(demo().path);
    const int rows = int(state.range(0));
    // Each iteration creates Temp, fills it and drops it again, so every iteration starts with no
    // Temp table and `createTable` never meets an existing one.
    for (auto _ : state) {
        db.createTable(QStringLiteral("Temp"),
                       {{QStringLiteral("Population"), QStringLiteral("Text")},
                        {QStringLiteral("PropShared"), QStringLiteral("Single")}});
        {
            // The whole batch of inserts goes through one transaction, committed once per
            // iteration.
            DatabaseTransaction transaction(db);
            // PropShared cycles through 0.000 to 0.999 in steps of 0.001, as `i % 1000` repeats
            // every thousand rows.
            for (int i = 0; i < rows; ++i)
                db.addRecord(QStringLiteral("Temp"),
                             {{QStringLiteral("Population"), QStringLiteral("North Fork")},
                              {QStringLiteral("PropShared"), 0.001 * (i % 1000)}});
            transaction.commit();
        }
        db.dropTable(QStringLiteral("Temp"));
    }
    // Items count every inserted row: 5 iterations at 10000 rows report 50,000 items.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(appendScratchRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void lookUpScannedId(benchmark::State& state) {
    MatingDatabase db;
    db.open(demo().path);
    // The ID of the 151st row (index 150) of the genetics table is read once, outside the loop;
    // this needs at least 151 rows in the demo data.
    const QString id =
        db.query(QStringLiteral("SELECT \"ID\" FROM genetics")).at(150).at(0).toString();
    const QString sql = QStringLiteral("SELECT * FROM genetics WHERE ") +
                        db.caseInsensitiveEquals(db.quoteName(QStringLiteral("ID")));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.query(sql, {id.toUpper()}));
}
BENCHMARK(lookUpScannedId)->Unit(benchmark::kMicrosecond);

void readColumns(benchmark::State& state) {
    MatingDatabase db;
    db.open(demo().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.columns(QStringLiteral("genetics")));
}
BENCHMARK(readColumns)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
