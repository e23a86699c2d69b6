// Proceed end to end on the demo database (SQLite): the query for all candidates, genotypes,
// distances, the search, the warnings (with one earlier-matings query per row) and the board
// rows, as the Proceed button runs it.
#include "board/MatingBoard.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DemoDatabase.h"
#include "entry/ProceedAction.h"
#include "ui/Prompter.h"
#include "warnings/DemoSettings.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lets Proceed run with no one at the screen. Every message is printed to stderr and answered with
// its default. Text prompts get an empty string, and busy state is ignored.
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

// The demo database with the warnings its settings start with, and ten females and ten males.
struct DemoProceed {
    QTemporaryDir dir;
    DatabaseSettings settings;
    MatingDatabase db;
    std::unique_ptr<FlagSettings> flags;
    PopulationThresholds popRelVals;
    QuietPrompter prompter;
    QStringList females;
    QStringList males;

    // The order matters: the settings are derived from the written file, the database is opened at
    // that path, and the flags are built from the settings before the demo flag values are
    // imported. Those values are joined with CRLF, given a trailing CRLF, and encoded as UTF-8.
    DemoProceed() {
        const QString path = dir.filePath(u"demo.sqlite"_s);
        DemoDatabase::write(path);
        settings = DemoDatabase::settingsFor(path);
        db.open(path);
        flags = std::make_unique<FlagSettings>(settings);
        flags->importFlagBytes(
            DemoSettings::flagValues().toFileValues().join(u"\r\n"_s).toUtf8() + "\r\n", prompter);
        // Keeps the first ten F and the first ten M rows in query order, with IDs upper-cased.
        // Rows with any other sex are skipped.
        for (const DbRow& row : db.query(u"SELECT \"ID\", \"Sex\" FROM \"genetics\""_s)) {
            const QString sex = row.at(1).toString();
            if (sex == u"F"_s && females.size() < 10)
                females << row.at(0).toString().toUpper();
            else if (sex == u"M"_s && males.size() < 10)
                males << row.at(0).toString().toUpper();
        }
    }

    // `femaleCount` must not exceed the ten stored females. `designIndex` is set before `design()`
    // is asked for k.
    ProceedInput input(int design, int femaleCount, bool optimize) const {
        ProceedInput in;
        in.designIndex = design;
        in.females = femaleCount;
        in.males = int(males.size());
        in.optimize = optimize;
        const int k = in.design().malesPerFemale();
        // Each female fills k positions. Only the first position carries her ID, and the labels
        // run consecutively from 1: with k = 2, female 1 gets labels "3" and "4".
        for (int f = 0; f < femaleCount; ++f) {
            for (int j = 0; j < k; ++j)
                in.femalePositions.append({j == 0 ? females.at(f) : QString(),
                                           QString::number(f * k + j + 1), false, u"North"_s,
                                           2021});
        }
        for (const QString& id : males)
            in.maleSlots.append({id, true, false, u"North"_s, 2021});
        return in;
    }
};

// Built on first use and shared by all four benchmarks, so writing and opening the database is not
// timed.
DemoProceed& demo() {
    static DemoProceed d;
    return d;
}

void runProceed(benchmark::State& state, int design, int females, bool optimize,
                RelatednessMetric metric = RelatednessMetric::SharedAlleles) {
    DemoProceed& d = demo();
    // The action, input and board are set up once, before the loop, and reused by every iteration.
    const ProceedAction action(d.db, d.settings, *d.flags, d.popRelVals);
    ProceedInput in = d.input(design, females, optimize);
    in.metric = metric;
    in.thresholdsMetric = metric;
    if (metric != RelatednessMetric::SharedAlleles) {
        // The estimators' reference is the female's population, one of the demo's.
        for (ProceedFemalePosition& position : in.femalePositions)
            position.population = u"North Fork"_s;
    }
    MatingBoard board;
    for (auto _ : state) {
        // The benchmark stops at the first run that does not end Done, and reports the error.
        if (action.run(in, board, d.prompter) != ProceedAction::Ending::Done) {
            state.SkipWithError("Proceed did not finish");
            break;
        }
        benchmark::DoNotOptimize(board.averageRelatedness());
    }
}

void BM_Proceed_1to1_10x10(benchmark::State& state) {
    runProceed(state, 0, 10, true);
}
void BM_Proceed_1to1_10x10_NotOptimized(benchmark::State& state) {
    runProceed(state, 0, 10, false);
}
// Design 1 with 5 females, so 10 female positions for the ten males when the design gives k = 2.
void BM_Proceed_1to2_5x10(benchmark::State& state) {
    runProceed(state, 1, 5, true);
}
// Allele frequencies are read on the first run and cached for the others.
void BM_Proceed_1to1_10x10_Wang(benchmark::State& state) {
    runProceed(state, 0, 10, true, RelatednessMetric::Wang);
}

} // namespace

BENCHMARK(BM_Proceed_1to1_10x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proceed_1to1_10x10_NotOptimized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proceed_1to2_5x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proceed_1to1_10x10_Wang)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments the benchmark library did not consume end the program with status 1 before
    // anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
