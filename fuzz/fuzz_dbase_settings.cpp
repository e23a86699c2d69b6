// "dbase_settings.plf": the layout is read without touching a database (a fuzzed path must not
// reach a server or a file); what reads survives being written and read again, and the column
// rules take its number of loci without failing.
#include "FuzzSupport.h"

#include "database/ColumnRules.h"
#include "database/DatabaseSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DbaseFileValues values;
    if (!DbaseFileValues::fromFileBytes(fuzzBytes(data, size), &values))
        return 0;
    const QStringList lines = values.toFileValues();
    FUZZ_REQUIRE(lines.size() >= 31 && lines.size() <= 34);
    DbaseFileValues again;
    FUZZ_REQUIRE(DbaseFileValues::fromFileValues(lines, &again));
    FUZZ_REQUIRE(again == values);

    DatabaseSettings settings;
    DatabaseSpecState state;
    SilentPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    const QString loci = rules.lociTextChanged(values.lociCount);
    FUZZ_REQUIRE(rules.lociTextChanged(loci) == loci);
    FUZZ_REQUIRE(checkDbase(settings, DbaseCheck::Check) == 7);
    return 0;
}
