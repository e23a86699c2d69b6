// "flag_settings.plf": a read either fails and changes nothing, or loads values that survive
// being written and read again.
#include "FuzzSupport.h"

#include "database/settings/DatabaseSettings.h"
#include "files/LineFile.h"
#include "warnings/FlagSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DatabaseSettings dbase;
    dbase.lociCount = QStringLiteral("10");
    // The parity of the input's length chooses whether cohorts are used, so both layouts get
    // fuzzed without spending any input bytes.
    dbase.useCohort = size % 2 == 1;
    SilentPrompter prompter;
    FlagSettings flags(dbase);
    if (!flags.importFlagBytes(fuzzBytes(data, size), prompter)) {
        // A failed import must leave both the edited and the saved values at their defaults.
        FUZZ_REQUIRE(flags.values() == FlagValues() && flags.saved() == FlagValues());
        return 0;
    }
    QByteArray written;
    // Writes the saved values as the file would hold them, one encoded value per CRLF-ended line.
    for (const QString& value : flags.saved().toFileValues())
        written += LineFile::encodeValue(value).toUtf8() + "\r\n";
    FlagValues again;
    FUZZ_REQUIRE(FlagValues::fromFileBytes(written, &again));
    FUZZ_REQUIRE(again == flags.saved());
    flags.discardChanges(prompter);
    PopulationThresholds engine;
    (void)flags.checkFlags(FlagSettings::Reason::Cancel, prompter);
    return 0;
}
