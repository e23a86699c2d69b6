// "perc_settings.plf": a read either fails and leaves the pairing engine's thresholds as they
// were, or hands over a table that survives being written and read again.
#include "FuzzSupport.h"

#include "database/settings/DatabaseSettings.h"
#include "warnings/FlagSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DatabaseSettings dbase;
    FlagSettings flags(dbase);
    PopulationThresholds engine;
    engine.rows.append(PopulationThreshold{QStringLiteral("Old"), QStringLiteral("0.5")});
    const PopulationThresholds before = engine;
    if (!flags.importPercBytes(fuzzBytes(data, size), engine)) {
        FUZZ_REQUIRE(engine == before && !flags.percValues() && !flags.viewQuartsEnabled());
        return 0;
    }
    FUZZ_REQUIRE(!engine.isEmpty() && engine == *flags.percValues());
    for (const PopulationThreshold& row : engine.rows) {
        const auto v = row.value();
        FUZZ_REQUIRE(row.threshold.isEmpty() || (v && *v >= 0.0 && *v <= 1.0));
    }
    PopulationThresholds again;
    FUZZ_REQUIRE(PopulationThresholds::fromFileLines(engine.toFileLines(), &again));
    FUZZ_REQUIRE(again == engine);
    return 0;
}
