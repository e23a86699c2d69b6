/*
 * Checks the warning messages PairWarnings builds for one proposed mating pair. These cover
 * relatedness over the female population's threshold, too few scored loci, different populations
 * or cohorts, and earlier matings of the same pair. The table-driven cases fix the message text,
 * the order of messages and what each flag or missing column turns off. The remaining slots check
 * the number formatting and message joining helpers. The earlier-matings slots query a real
 * matings table on each engine and show that a failed query reaches the caller as DatabaseError.
 */
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "warnings/FlagSettings.h"
#include "warnings/PairWarnings.h"
#include "warnings/PopulationThresholds.h"

#include "TestDatabases.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FlagValues)
Q_DECLARE_METATYPE(WarningPair)
Q_DECLARE_METATYPE(PopulationThresholds)

namespace {

// %1 is the pair's relatedness, %2 the female's population as spelled on her record and %3 the
// threshold text.
const QString over =
    u"The pair-wise genetic relatedness for this mating (%1) exceeds the threshold "
    u"value for the %2 population (>%3)."_s;
const QString fewFemale =
    u"This female has been scored for %1 loci, less than the specified minimum number (%2)."_s;
const QString fewMale =
    u"This male has been scored for %1 loci, less than the specified minimum number (%2)."_s;
const QString diffPops =
    u"The female (%1) and male (%2) for this mating pair come from two different populations."_s;
const QString diffCohorts =
    u"The female (%1) and male (%2) for this mating pair are from two different cohorts."_s;
const QString mated = u"This female and male pairing was previously mated on %1"_s;

// Builds a threshold table from (population, value) text pairs. An empty value gives a row that
// raises no warning.
PopulationThresholds thresholds(const QList<std::pair<QString, QString>>& rows) {
    PopulationThresholds t;
    for (const auto& [population, value] : rows)
        t.rows.append({population, value});
    return t;
}

// A well-scored pair of one population and cohort that raises nothing by itself.
WarningPair pair(float relatedness, const QString& femalePop = u"North"_s,
                 const QString& malePop = u"North"_s, int femaleCohort = 2020,
                 int maleCohort = 2020, int femaleLoci = 10, int maleLoci = 10) {
    // By default the relatedness is the only value that can raise anything. Each default sits well
    // inside every other check: 10 loci, one population, one cohort.
    return {u"F1"_s, u"M1"_s,      femaleLoci, maleLoci,   femalePop,
            malePop, femaleCohort, maleCohort, relatedness};
}

// Turns on every check except earlier matings, which would need a database. The loci minimum stays
// text, as the settings keep it.
FlagValues allOn(const QString& minLoci = u"5"_s) {
    FlagValues f;
    f.percentileWarning = true;
    f.minLociWarning = true;
    f.minLoci = minLoci;
    f.diffPops = true;
    f.diffCohorts = true;
    return f;
}

// Only these two switches are set. The matings table stays empty, so the table cases never look up
// earlier matings.
DatabaseSettingsFields columns(bool population, bool cohort) {
    DatabaseSettingsFields s;
    s.usePopulation = population;
    s.useCohort = cohort;
    return s;
}

} // namespace

class TestPairWarnings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messages_data();
    void messages();
    void shortestText_data();
    void shortestText();
    void flagTextEndsEveryMessageWithABlankLine();
    void earlierMatings_data() { addEngineColumn(); }
    void earlierMatings();
    void earlierMatingsNeedTheirColumns_data() { addEngineColumn(); }
    void earlierMatingsNeedTheirColumns();
};

void TestPairWarnings::messages_data() {
    QTest::addColumn<FlagValues>("flags");
    QTest::addColumn<bool>("usePopulation");
    QTest::addColumn<bool>("useCohort");
    QTest::addColumn<PopulationThresholds>("table");
    QTest::addColumn<WarningPair>("pair");
    QTest::addColumn<QStringList>("expected");

    const auto north = thresholds({{u"North"_s, u"0.5"_s}, {u"South"_s, u"0.2"_s}});
    // The threshold is exceeded only when the relatedness is strictly greater, so 0.5 against 0.5
    // gives nothing.
    QTest::newRow("equal to the threshold")
        << allOn() << true << true << north << pair(0.5f) << QStringList();
    QTest::newRow("above the threshold") << allOn() << true << true << north << pair(0.834f)
                                         << QStringList{over.arg(u"0.834"_s, u"North"_s, u"0.5"_s)};
    // The male's population plays no part in choosing the threshold.
    QTest::newRow("female's population decides")
        << allOn() << true << false << north << pair(0.3f, u"South"_s, u"North"_s)
        << QStringList{over.arg(u"0.3"_s, u"South"_s, u"0.2"_s),
                       diffPops.arg(u"South"_s, u"North"_s)};
    // A female scored at 0 loci gets no threshold message even at relatedness 1.0, which the case
    // treats as not available. Only her loci warning remains.
    QTest::newRow("NA relatedness: only the loci warning")
        << allOn(u"3"_s) << true << true << north
        << pair(1.0f, u"North"_s, u"North"_s, 2020, 2020, 0, 12)
        << QStringList{fewFemale.arg(0).arg(3)};
    // With a minimum of 0, an animal scored at 0 loci is not under it.
    QTest::newRow("minimum 0") << allOn(u"0"_s) << true << true << north
                               << pair(0.1f, u"North"_s, u"North"_s, 2020, 2020, 0, 0)
                               << QStringList();
    QTest::newRow("female, then male under the minimum")
        << allOn(u"8"_s) << true << true << north
        << pair(0.1f, u"North"_s, u"North"_s, 2020, 2020, 7, 2)
        << QStringList{fewFemale.arg(7).arg(8), fewMale.arg(2).arg(8)};
    // Both warnings compare populations without regard to letter case; the message names the
    // female's own spelling.
    QTest::newRow("letter case of populations")
        << allOn() << true << true << thresholds({{u"north"_s, u"0.1"_s}})
        << pair(0.9f, u"North"_s, u"NORTH"_s)
        << QStringList{over.arg(u"0.9"_s, u"North"_s, u"0.1"_s)};
    // A population missing from the table is not compared with anything, so 0.9 raises nothing.
    QTest::newRow("population without a threshold row")
        << allOn() << true << true << north << pair(0.9f, u"East"_s, u"East"_s) << QStringList();
    QTest::newRow("threshold row without a value")
        << allOn() << true << true << thresholds({{u"North"_s, QString()}}) << pair(0.9f)
        << QStringList();
    // Without a population column the one row with an empty population serves every pair.
    QTest::newRow("population column off")
        << allOn() << false << true << thresholds({{QString(), u"0.25"_s}})
        << pair(0.5f, u"North"_s, u"South"_s)
        << QStringList{over.arg(u"0.5"_s, QString(), u"0.25"_s)};
    // The cohorts differ (2019 and 2021), but with the cohort column off no cohort message is
    // raised.
    QTest::newRow("cohort column off")
        << allOn() << true << false << north << pair(0.1f, u"North"_s, u"North"_s, 2019, 2021)
        << QStringList();
    // Cohort 0 on both sides counts as equal. In "every warning in order", 2019 against 0 differs.
    QTest::newRow("cohort 0 on both") << allOn() << true << true << north
                                      << pair(0.1f, u"North"_s, u"North"_s, 0, 0) << QStringList();
    // Fixes the order: threshold, female loci, male loci, populations, cohorts. 0.715 shows as
    // "0.715" and 10 loci is under 11.
    QTest::newRow("every warning in order")
        << allOn(u"11"_s) << true << true << north << pair(0.715f, u"North"_s, u"South"_s, 2019, 0)
        << QStringList{over.arg(u"0.715"_s, u"North"_s, u"0.5"_s), fewFemale.arg(10).arg(11),
                       fewMale.arg(10).arg(11), diffPops.arg(u"North"_s, u"South"_s),
                       diffCohorts.arg(2019).arg(0)};
    // A default FlagValues has every check off, even for a pair that would trip them all.
    QTest::newRow("all switched off")
        << FlagValues() << true << true << north
        << pair(0.9f, u"North"_s, u"South"_s, 2019, 2021, 0, 0) << QStringList();
}

void TestPairWarnings::messages() {
    QFETCH(FlagValues, flags);
    QFETCH(bool, usePopulation);
    QFETCH(bool, useCohort);
    QFETCH(PopulationThresholds, table);
    QFETCH(WarningPair, pair);
    QFETCH(QStringList, expected);

    const DatabaseSettingsFields settings = columns(usePopulation, useCohort);
    // No database is passed, so earlier matings are never looked up in these cases.
    const PairWarnings warnings(flags, table, settings, nullptr, PairWarnings::Style::Portable);
    QCOMPARE(warnings.messages(pair), expected);
}

void TestPairWarnings::shortestText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale c = QLocale::c();
    QTest::newRow("0.5") << 0.5f << c << u"0.5"_s;
    QTest::newRow("0.834") << 0.834f << c << u"0.834"_s;
    QTest::newRow("0.062") << 0.062f << c << u"0.062"_s;
    QTest::newRow("0.001") << 0.001f << c << u"0.001"_s;
    QTest::newRow("1") << 1.0f << c << u"1"_s;
    QTest::newRow("decimal comma") << 0.834f << QLocale(QLocale::German) << u"0,834"_s;
}

// The text must read back through the same locale to exactly the same float, so it is the shortest
// round-tripping form. That gives "1" rather than "1.0", and a decimal comma in German.
void TestPairWarnings::shortestText() {
    QFETCH(float, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    const QString text = PairWarnings::shortestText(value, locale);
    QCOMPARE(text, expected);
    QCOMPARE(locale.toFloat(text), value);
}

void TestPairWarnings::flagTextEndsEveryMessageWithABlankLine() {
    // Every message, the last included, is followed by a blank line; an empty list gives an empty
    // string.
    QCOMPARE(PairWarnings::flagText({u"One."_s, u"Two."_s}), u"One.\n\nTwo.\n\n"_s);
    QCOMPARE(PairWarnings::flagText({}), QString());
}

namespace {

// A matings table with the pair F1 x M1 mated three times (once written in lower case), and
// F1 x M2 once.
DatabaseSettingsFields matingsFixture(MatingDatabase& db) {
    db.createTable(
        u"Matings"_s,
        {{u"Dam"_s, u"Text"_s}, {u"Sire"_s, u"Text"_s}, {u"Spawn Date"_s, u"Date/Time"_s}});
    const QList<std::array<QString, 3>> records{{u"F1"_s, u"M1"_s, u"05/01/2024"_s},
                                                {u"F1"_s, u"M2"_s, u"05/02/2024"_s},
                                                {u"f1"_s, u"m1"_s, u"04/20/2025"_s},
                                                {u"F1"_s, u"M1"_s, u"06/03/2025"_s}};
    for (const auto& r : records)
        db.addRecord(u"Matings"_s, {{u"Dam"_s, r[0]}, {u"Sire"_s, r[1]}, {u"Spawn Date"_s, r[2]}});
    DatabaseSettingsFields s;
    s.matingsTable = u"Matings"_s;
    // Each column is given with its name and its index in the created table.
    s.matingsColumn(MatingsColumn::DamId) = {u"Dam"_s, 0};
    s.matingsColumn(MatingsColumn::SireId) = {u"Sire"_s, 1};
    s.matingsColumn(MatingsColumn::Date) = {u"Spawn Date"_s, 2};
    return s;
}

} // namespace

// Dam and sire ids match without regard to letter case, so f1 x m1 counts as F1 x M1, while F1 x
// M2 does not. Each earlier mating gives one message with its date in year-month-day form; here
// the dates are listed oldest first.
void TestPairWarnings::earlierMatings() {
    QFETCH(QString, engine);
    ScratchDatabase scratch(engine);
    MatingDatabase db;
    db.open(scratch.location());
    const DatabaseSettingsFields settings = matingsFixture(db);
    FlagValues flags;
    flags.prevMating = true;
    flags.diffCohorts = true; // its column is not in use: no message
    const PopulationThresholds none;
    const PairWarnings warnings(flags, none, settings, &db, PairWarnings::Style::Portable);
    QVERIFY(warnings.looksUpEarlierMatings());
    // The cohorts differ (1 and 2), but the settings use no cohort column, so diffCohorts adds
    // nothing.
    QCOMPARE(warnings.messages(pair(0.1f, u"N"_s, u"N"_s, 1, 2)),
             (QStringList{mated.arg(u"2024-05-01"_s), mated.arg(u"2025-04-20"_s),
                          mated.arg(u"2025-06-03"_s)}));
    WarningPair never = pair(0.1f);
    never.maleId = u"M3"_s;
    QCOMPARE(warnings.messages(never), QStringList());

    // A table that is gone is reported to the caller.
    db.dropTable(u"Matings"_s);
    // Once the table is dropped, the lookup's failure must reach the caller as DatabaseError
    // instead of giving an empty list.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, warnings.messages(pair(0.1f)));
}

// The database has no matings table, so any lookup would throw. Getting an empty list proves that
// no query is made without a date column or a table name.
void TestPairWarnings::earlierMatingsNeedTheirColumns() {
    QFETCH(QString, engine);
    ScratchDatabase scratch(engine);
    MatingDatabase db;
    db.open(scratch.location()); // no matings table: a query would fail
    FlagValues flags;
    flags.prevMating = true;
    const PopulationThresholds none;
    DatabaseSettingsFields settings;
    settings.matingsTable = u"Matings"_s;
    settings.matingsColumn(MatingsColumn::DamId) = {u"Dam"_s, 0};
    settings.matingsColumn(MatingsColumn::SireId) = {u"Sire"_s, 1};
    const PairWarnings noDate(flags, none, settings, &db);
    QVERIFY(!noDate.looksUpEarlierMatings());
    QCOMPARE(noDate.messages(pair(0.1f)), QStringList());

    settings.matingsColumn(MatingsColumn::Date) = {u"Date"_s, 2};
    // With all three columns set but no table name, earlier matings are still not looked up.
    settings.matingsTable.clear();
    const PairWarnings noTable(flags, none, settings, &db);
    QCOMPARE(noTable.messages(pair(0.1f)), QStringList());
}

QTEST_GUILESS_MAIN(TestPairWarnings)
#include "tst_pairwarnings.moc"
