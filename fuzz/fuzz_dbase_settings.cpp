// "dbase_settings.plf": the layout must read into values that survive being written and read
// again. What reads is then loaded for real against a fixed SQLite database made at start (the
// fuzzed path is replaced, so no input reaches another file or a server): the load may fail,
// but what it selects is always a column of the listed tables, and a successful load is
// complete and closes the database.
#include "FuzzSupport.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/ColumnRules.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/MatingsTables.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

QString databasePath;

void makeDatabase() {
    static QTemporaryDir dir;
    databasePath = dir.filePath(QStringLiteral("fuzz.sqlite"));
    MatingDatabase db;
    db.open(databasePath, MatingDatabase::OpenMode::CreateIfMissing);
    QList<ColumnDef> genetics;
    for (const char* name : {"ID", "Sex", "L1a", "L1b", "Comments", "Pop", "Flag"})
        genetics.append({QString::fromLatin1(name), QStringLiteral("Text")});
    genetics.append({QStringLiteral("Year"), QStringLiteral("Long Integer")});
    db.createTable(QStringLiteral("Genetics"), genetics);
    db.createTable(QStringLiteral("Matings"), MatingsTables::matingsTableDefinition());
    db.createTable(QStringLiteral("matings_nonopt"), MatingsTables::nonoptTableDefinition());
    db.close();
}

bool listed(const ColumnRef& ref, const QList<ColumnInfo>& columns) {
    return !ref.isSet() ||
           (ref.position < columns.size() && columns[ref.position].name == ref.name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    makeDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DbaseFileValues values;
    if (!DbaseFileValues::fromFileBytes(fuzzBytes(data, size), &values))
        return 0;
    const QStringList lines = values.toFileValues();
    FUZZ_REQUIRE(lines.size() >= 31 && lines.size() <= 34);
    DbaseFileValues again;
    FUZZ_REQUIRE(DbaseFileValues::fromFileValues(lines, &again));
    FUZZ_REQUIRE(again == values);

    values.databasePath = databasePath;
    DatabaseSettings settings;
    DatabaseScreenState state;
    MatingDatabase db;
    SilentPrompter prompter;
    const bool loaded = importDbaseValues(values, settings, state, db, prompter);
    FUZZ_REQUIRE(settings.saved() == settings.fields());
    for (const ColumnRef* ref :
         {&settings.uniqueIdColumn, &settings.sexColumn, &settings.firstLocusColumn,
          &settings.genCommentsColumn, &settings.populationColumn, &settings.cohortColumn,
          &settings.flagColumn})
        FUZZ_REQUIRE(listed(*ref, state.geneticsColumns));
    for (const ColumnRef& ref : settings.matingsColumns)
        FUZZ_REQUIRE(listed(ref, state.matingsColumns));
    if (loaded) {
        FUZZ_REQUIRE(checkDbase(settings, DbaseCheck::Check) == 0);
        FUZZ_REQUIRE(!db.isOpen());
    }
    DatabaseScreenState scratch;
    ColumnRules rules(settings, scratch, prompter);
    const QString loci = rules.acceptLociText(values.lociCount);
    FUZZ_REQUIRE(rules.acceptLociText(loci) == loci);
    return 0;
}
