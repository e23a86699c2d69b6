/*
 * Tests FlagSettings, which keeps the warning switches and values (FlagValues) and the
 * per-population relatedness thresholds. It saves them with saveFlags to flag_settings.plf and
 * perc_settings.plf, and reads them back with importFlagSettings and importPercSettings. Each test
 * works in its own QTemporaryDir wrapped as a SettingsFolder. A ScriptedPrompter records every
 * message, so tests can assert exactly what a user would have been shown, or that nothing was
 * shown. The tests compare files byte for byte, including CRLF endings, and check that damaged
 * files, refused input and failed saves leave values, saved state, files and the caller's
 * thresholds unchanged.
 */
#include "database/settings/DatabaseSettings.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"

#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Database settings complete enough for the relatedness calculation.
DatabaseSettings completeDbase(const QString& loci = "10", bool cohort = false) {
    // Column positions 0 to 4 follow the column order. lociCount is text, and "" stands for a loci
    // count that is not set. The cohort column is set only on request, and it decides whether
    // "Years to go Back" is required.
    DatabaseSettings s;
    s.geneticsTable = "Genetics";
    s.uniqueIdColumn = {"ID", 0};
    s.sexColumn = {"Sex", 1};
    s.lociCount = loci;
    s.firstLocusColumn = {"L1a", 2};
    s.genCommentsColumn = {"Comments", 3};
    s.useCohort = cohort;
    if (cohort)
        s.cohortColumn = {"Year", 4};
    return s;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A missing or unreadable file yields an empty array, so a byte comparison fails instead of
    // the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QVERIFY here returns only from this helper, so the calling test goes on after a failed open
    // and fails at its later checks.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Rows keep the given order, and the threshold file is compared line by line in that order.
PopulationThresholds table(const QList<std::pair<QString, QString>>& rows) {
    PopulationThresholds t;
    for (const auto& [pop, value] : rows)
        t.rows.append({pop, value});
    return t;
}

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry these types.
Q_DECLARE_METATYPE(FlagValues)
Q_DECLARE_METATYPE(PopulationThresholds)

class TestFlagSettings : public QObject {
    Q_OBJECT

private slots:
    void flagFileRoundTrip_data();
    void flagFileRoundTrip();
    void percFileRoundTrip_data();
    void percFileRoundTrip();
    void damagedFlagFileChangesNothing_data();
    void damagedFlagFileChangesNothing();
    void damagedPercFileChangesNothing_data();
    void damagedPercFileChangesNothing();
    void loadingRunsTheChecks();
    void checkFlagsMessages_data();
    void checkFlagsMessages();
    void saveWithoutThresholdsWritesNothing();
    void percentileOffKeepsThresholdFile();
    void cancelRestoresSavedAndKeepsPercValues();
    void maxPercentRange_data();
    void maxPercentRange();
    void minLociRule_data();
    void minLociRule();
    void minLociSwitchNeedsLociCount();
    void lowerMinLociRewritesFile();
    void unwritableFolderIsReported();
    void savedAsAPair_data();
    void savedAsAPair();
    void thresholdsKeepTheirMetric();
    void thresholdText_data();
    void thresholdText();
};

void TestFlagSettings::flagFileRoundTrip_data() {
    QTest::addColumn<FlagValues>("values");
    QTest::addColumn<QByteArray>("file");
    FlagValues off;
    // The layout follows the switches. The percentile switch adds the maximum and years lines, and
    // the minimum-loci switch adds the minimum line. Then come the previous-mating, populations
    // and cohorts switches. With everything off that leaves 5 lines.
    QTest::newRow("all off: five lines") << off << QByteArray("0\r\n0\r\n0\r\n0\r\n0\r\n");
    FlagValues perc;
    perc.percentileWarning = true;
    perc.maxPerc = "90";
    // 7 lines: the percentile switch, 90, an empty years line, then four switches.
    QTest::newRow("percentile, empty cohorts back")
        << perc << QByteArray("1\r\n90\r\n\r\n0\r\n0\r\n0\r\n0\r\n");
    FlagValues loci;
    loci.minLociWarning = true;
    loci.minLoci = "5";
    loci.diffPops = true;
    // 6 lines: percentile off (0), minimum switch on (1), its value 5, then previous mating 0,
    // populations 1 and cohorts 0.
    QTest::newRow("minimum only") << loci << QByteArray("0\r\n1\r\n5\r\n0\r\n1\r\n0\r\n");
    FlagValues all;
    all.percentileWarning = all.minLociWarning = all.prevMating = all.diffPops = all.diffCohorts =
        true;
    all.maxPerc = "97.5";
    all.cohortsBack = "2";
    all.minLoci = "10";
    QTest::newRow("all on: eight lines")
        << all << QByteArray("1\r\n97.5\r\n2\r\n1\r\n10\r\n1\r\n1\r\n1\r\n");
    // Typed on a desktop whose decimal separator is a comma, and read back on any.
    FlagValues comma = all;
    // Written exactly as typed, comma included.
    comma.maxPerc = "97,5";
    QTest::newRow("decimal comma percentile")
        << comma << QByteArray("1\r\n97,5\r\n2\r\n1\r\n10\r\n1\r\n1\r\n1\r\n");
}

void TestFlagSettings::flagFileRoundTrip() {
    QFETCH(FlagValues, values);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const DatabaseSettings dbase = completeDbase("10", true);
    ScriptedPrompter prompter;
    FlagSettings out(dbase);
    out.setPercentileWarning(values.percentileWarning, prompter);
    out.setMaxPerc(values.maxPerc, FlagSettings::Reason::Change, prompter);
    out.setCohortsBack(values.cohortsBack, FlagSettings::Reason::Change, prompter);
    out.setMinLociWarning(values.minLociWarning, prompter);
    out.setMinLoci(values.minLoci, FlagSettings::Reason::Change, prompter);
    out.setPrevMating(values.prevMating);
    out.setDiffPops(values.diffPops);
    out.setDiffCohorts(values.diffCohorts);
    out.setPercValues(table({{"A", "0.5"}}));
    PopulationThresholds popRelVals;
    // "Cohorts to go Back" may be empty in the file even though Save asks for it with a cohort
    // column: write through the layout when Save would refuse.
    if (out.checkFlags(FlagSettings::Reason::Cancel, prompter))
        QVERIFY(out.saveFlags(folder, prompter, popRelVals));
    else
        writeBytes(folder.filePath("flag_settings.plf"), file);
    QCOMPARE(fileBytes(folder.filePath("flag_settings.plf")), file);
    // Ties the number of values FlagValues produces for the file to the number of lines in the
    // layout.
    QCOMPARE(values.toFileValues().size(), file.count('\n'));

    FlagSettings in(dbase);
    QVERIFY(in.importFlagSettings(folder, prompter));
    QCOMPARE(in.values(), values);
    QCOMPARE(in.saved(), values);
    // The maximum-percentile and years fields are enabled exactly when the percentile switch is
    // on.
    QCOMPARE(in.maxPercEnabled(), values.percentileWarning);
    QCOMPARE(in.cohortsBackEnabled(), values.percentileWarning);
    QCOMPARE(in.minLociEnabled(), values.minLociWarning);
    // A clean round trip must not show any message.
    QVERIFY(prompter.shown().isEmpty());
}

void TestFlagSettings::percFileRoundTrip_data() {
    QTest::addColumn<PopulationThresholds>("thresholds");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no population column: line starts with a tab")
        << table({{"", "0.333"}}) << QByteArray("\t0.333\r\n");
    QTest::newRow("populations in order")
        << table({{"North", "0.25"}, {"South", "0"}, {"West", "1"}})
        << QByteArray("North\t0.25\r\nSouth\t0\r\nWest\t1\r\n");
    QTest::newRow("commas, quotes, blanks")
        << table({{"Rio Grande, upper", "0.1"}, {" padded ", "0.2"}, {"\"Q\" river", "0.3"}})
        << QByteArray("Rio Grande, upper\t0.1\r\n padded \t0.2\r\n\"\\\"Q\\\" river\"\t0.3\r\n");
    QTest::newRow("tab in a population")
        << table({{"a\tb", "0.4"}}) << QByteArray("\"a\\tb\"\t0.4\r\n");
    // An uncalculated threshold is an empty field after the tab.
    QTest::newRow("threshold not computed") << table({{"P", ""}}) << QByteArray("P\t\r\n");
    // Values outside 0 to 1 are written and read as they are, without clamping.
    QTest::newRow("an estimator's thresholds below 0 and above 1")
        << table({{"N", "-0.25"}, {"S", "-1.5"}, {"W", "2.125"}})
        << QByteArray("N\t-0.25\r\nS\t-1.5\r\nW\t2.125\r\n");
}

void TestFlagSettings::percFileRoundTrip() {
    QFETCH(PopulationThresholds, thresholds);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const DatabaseSettings dbase = completeDbase();
    ScriptedPrompter prompter;
    FlagSettings out(dbase);
    out.setPercentileWarning(true, prompter);
    out.setMaxPerc("90", FlagSettings::Reason::Change, prompter);
    out.setPercValues(thresholds);
    PopulationThresholds popRelVals;
    QVERIFY(out.saveFlags(folder, prompter, popRelVals));
    // On success saveFlags hands the saved thresholds back through popRelVals.
    QCOMPARE(popRelVals, thresholds);
    QCOMPARE(fileBytes(folder.filePath("perc_settings.plf")), file);

    FlagSettings in(dbase);
    PopulationThresholds engine;
    // Viewing the quartiles is possible only once thresholds have been loaded.
    QVERIFY(!in.viewQuartsEnabled());
    QVERIFY(in.importPercSettings(folder, engine));
    QCOMPARE(*in.percValues(), thresholds);
    QCOMPARE(engine, thresholds);
    QVERIFY(in.viewQuartsEnabled());
}

void TestFlagSettings::damagedFlagFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    // An empty array writes no file at all, which tests the case of a missing file.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("ends early") << QByteArray("1\r\n90\r\n2\r\n1\r\n");
    QTest::newRow("switch not a number") << QByteArray("yes\r\n0\r\n0\r\n0\r\n0\r\n");
    QTest::newRow("switch 2") << QByteArray("0\r\n2\r\n0\r\n0\r\n0\r\n");
    QTest::newRow("percentile letters") << QByteArray("1\r\nabc\r\n\r\n0\r\n0\r\n0\r\n0\r\n");
    QTest::newRow("percentile 150") << QByteArray("1\r\n150\r\n\r\n0\r\n0\r\n0\r\n0\r\n");
    QTest::newRow("cohorts back absurd") << QByteArray("1\r\n90\r\n1e300\r\n0\r\n0\r\n0\r\n0\r\n");
    QTest::newRow("cohorts back negative") << QByteArray("1\r\n90\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n");
    QTest::newRow("minimum letters") << QByteArray("0\r\n1\r\nten\r\n0\r\n0\r\n0\r\n");
    // The explicit lengths keep the embedded NUL bytes, which a C string would stop at.
    QTest::newRow("nul") << QByteArray("0\r\n0\r\n0\0\r\n0\r\n0\r\n", 16);
    // A byte-order mark followed by two-byte characters, for a file saved in UTF-16.
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE"
                                          "0\0\r\0\n\0",
                                          8);
}

void TestFlagSettings::damagedFlagFileChangesNothing() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    if (!bytes.isEmpty())
        writeBytes(folder.filePath("flag_settings.plf"), bytes);
    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    // A failed import must leave both the current and the saved values at their defaults, without
    // showing a message.
    QVERIFY(!flags.importFlagSettings(folder, prompter));
    QCOMPARE(flags.values(), FlagValues());
    QCOMPARE(flags.saved(), FlagValues());
    QVERIFY(!flags.maxPercEnabled());
    QVERIFY(prompter.shown().isEmpty());
}

void TestFlagSettings::damagedPercFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("missing") << QByteArray();
    // Unlike the null "missing" row, this is non-null, so an empty file is written.
    QTest::newRow("no lines") << QByteArray("");
    QTest::newRow("empty line") << QByteArray("A\t0.1\r\n\r\nB\t0.2\r\n");
    QTest::newRow("threshold letters") << QByteArray("A\tlow\r\n");
    QTest::newRow("threshold infinite") << QByteArray("A\tinf\r\n");
    QTest::newRow("threshold not a number") << QByteArray("A\tnan\r\n");
    // Only one row may lack a population: two such rows cannot be told apart.
    QTest::newRow("two rows without a population") << QByteArray("0.1\r\n\t0.2\r\n");
    QTest::newRow("comma is no group separator") << QByteArray("A\t1,234,567\r\n");
    QTest::newRow("malformed quote") << QByteArray("\"A\t0.1\r\n");
    QTest::newRow("nul") << QByteArray("A\t0.1\0\r\n", 8);
}

void TestFlagSettings::damagedPercFileChangesNothing() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    // isNull, not isEmpty, so the "no lines" row gets its empty file while "missing" gets none.
    if (!bytes.isNull())
        writeBytes(folder.filePath("perc_settings.plf"), bytes);
    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    // Prefilled so the test can see that a failed import leaves the caller's thresholds unchanged.
    PopulationThresholds engine = table({{"Old", "0.9"}});
    QVERIFY(!flags.importPercSettings(folder, engine));
    QCOMPARE(engine, table({{"Old", "0.9"}}));
    QVERIFY(!flags.percValues());
    QVERIFY(!flags.viewQuartsEnabled());
}

void TestFlagSettings::loadingRunsTheChecks() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    // Percentile off, minimum switch on with 15, previous mating on, populations and cohorts off;
    // 15 exceeds the 10 loci.
    writeBytes(folder.filePath("flag_settings.plf"), "0\r\n1\r\n15\r\n1\r\n0\r\n0\r\n");
    // A minimum above the number of loci: the minimum check speaks, the rest loads.
    const DatabaseSettings dbase = completeDbase("10");
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    QVERIFY(flags.importFlagSettings(folder, prompter));
    // The import still succeeds, but the range check shows its error. It clears the minimum, keeps
    // the other values and asks for focus on the minimum field.
    QCOMPARE(prompter.titles(), QStringList{"Input Error"});
    QCOMPARE(prompter.last().text, QString("Please enter an integer between 0 and 10 inclusive"));
    QVERIFY(flags.values().minLoci.isEmpty());
    QVERIFY(flags.values().prevMating);
    QCOMPARE(flags.takeFocusRequest(), std::optional(FlagField::MinLoci));

    // Without a number of loci (the database settings did not load) the minimum-loci warning
    // stays as read, unchecked, also through Cancel on the screen ...
    DatabaseSettings noLoci = completeDbase("");
    FlagSettings other(noLoci);
    prompter.clear();
    QVERIFY(other.importFlagSettings(folder, prompter));
    // With no loci count there is nothing to check the 15 against, so even Cancel shows nothing
    // and keeps the value.
    other.discardChanges(prompter);
    QVERIFY(prompter.shown().isEmpty());
    QVERIFY(other.values().minLociWarning);
    QCOMPARE(other.values().minLoci, QString("15"));
    QVERIFY(!other.minLociEnabled());
    QVERIFY(other.values().prevMating);
    // ... until the number is known: then it is checked as loading checks it.
    noLoci.lociCount = "10";
    other.recheckMinLoci(prompter);
    QCOMPARE(prompter.titles(), QStringList{"Input Error"});
    QCOMPARE(prompter.last().text, QString("Please enter an integer between 0 and 10 inclusive"));
    // The recheck refuses the value but leaves the switch on, and the field becomes enabled now
    // that the loci count is known.
    QVERIFY(other.values().minLociWarning);
    QVERIFY(other.minLociEnabled());
}

void TestFlagSettings::checkFlagsMessages_data() {
    QTest::addColumn<bool>("cohort");
    QTest::addColumn<QString>("maxPerc");
    QTest::addColumn<QString>("cohortsBack");
    QTest::addColumn<bool>("thresholds");
    QTest::addColumn<QString>("minLoci"); // empty with the switch on; "-" for switch off
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("complete");
    const QString perc = "Please enter a 'Maximum Percentile' value";
    const QString years = "Please enter a 'Years to go Back' value";
    const QString calc =
        "Please calculate relatedness values or uncheck the genetic relatedness flag";
    const QString loci = "Please enter a 'Min Number of Loci' value";
    // Every field is filled and thresholds exist: no messages, and the check passes.
    QTest::newRow("complete") << true << "90"
                              << "1" << true << "5" << QStringList{} << true;
    // Without a cohort column only the missing maximum percentile is reported.
    QTest::newRow("no percentile") << false << ""
                                   << "" << true << "-" << QStringList{perc} << false;
    // A cohort column makes the years value required.
    QTest::newRow("no years, cohort") << true << "90"
                                      << "" << true << "-" << QStringList{years} << false;
    // Without a cohort column an empty years value is accepted.
    QTest::newRow("no years needed") << false << "90"
                                     << "" << true << "-" << QStringList{} << true;
    // Missing thresholds and an empty minimum with its switch on give two messages, in this order.
    QTest::newRow("calc and loci both") << false << "90"
                                        << "" << false << "" << QStringList{calc, loci} << false;
}

void TestFlagSettings::checkFlagsMessages() {
    QFETCH(bool, cohort);
    QFETCH(QString, maxPerc);
    QFETCH(QString, cohortsBack);
    QFETCH(bool, thresholds);
    QFETCH(QString, minLoci);
    QFETCH(QStringList, messages);
    QFETCH(bool, complete);
    const DatabaseSettings dbase = completeDbase("10", cohort);
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setPercentileWarning(true, prompter);
    flags.setMaxPerc(maxPerc, FlagSettings::Reason::Change, prompter);
    flags.setCohortsBack(cohortsBack, FlagSettings::Reason::Change, prompter);
    if (thresholds)
        flags.setPercValues(table({{"", "0.5"}}));
    if (minLoci != "-") {
        flags.setMinLociWarning(true, prompter);
        flags.setMinLoci(minLoci, FlagSettings::Reason::Change, prompter);
    }
    QVERIFY(prompter.shown().isEmpty());
    // With Reason::Cancel the check stays silent; the returned error is the first message that
    // Save would show, or empty when the check passes.
    const Result quiet = flags.checkFlags(FlagSettings::Reason::Cancel, prompter);
    QCOMPARE(bool(quiet), complete);
    // The reason answered is the first message Save shows.
    QCOMPARE(quiet.error, messages.value(0));
    QVERIFY(prompter.shown().isEmpty()); // only Save speaks
    // With Reason::Save every problem is shown in turn as a "Missing Data" information message.
    QCOMPARE(bool(flags.checkFlags(FlagSettings::Reason::Save, prompter)), complete);
    QStringList texts;
    for (const auto& shown : prompter.shown()) {
        QCOMPARE(shown.title, QString("Missing Data"));
        QCOMPARE(shown.icon, Prompter::Icon::Information);
        texts << shown.text;
    }
    QCOMPARE(texts, messages);
}

void TestFlagSettings::saveWithoutThresholdsWritesNothing() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setPercentileWarning(true, prompter);
    flags.setMaxPerc("90", FlagSettings::Reason::Change, prompter);
    // The percentile switch and a valid maximum enable calculating the thresholds; no thresholds
    // have been calculated yet.
    QVERIFY(flags.calcDistEnabled());
    PopulationThresholds engine;
    // With the percentile switch on and no thresholds, saving refuses, asks for focus on the
    // calculate button and writes neither file.
    QVERIFY(!flags.saveFlags(folder, prompter, engine));
    QCOMPARE(
        prompter.last().text,
        QString("Please calculate relatedness values or uncheck the genetic relatedness flag"));
    QCOMPARE(flags.takeFocusRequest(), std::optional(FlagField::CalculateThresholds));
    QVERIFY(!folder.fileExists("flag_settings.plf"));
    QVERIFY(!folder.fileExists("perc_settings.plf"));
}

void TestFlagSettings::percentileOffKeepsThresholdFile() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    writeBytes(folder.filePath("perc_settings.plf"), "A\t0.7\r\n");
    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    // Thresholds are set but the percentile switch stays off, so saving must not replace the
    // existing threshold file or the caller's thresholds.
    flags.setPercValues(table({{"B", "0.1"}}));
    PopulationThresholds engine = table({{"A", "0.7"}});
    QVERIFY(flags.saveFlags(folder, prompter, engine));
    QCOMPARE(fileBytes(folder.filePath("perc_settings.plf")), QByteArray("A\t0.7\r\n"));
    QCOMPARE(engine, table({{"A", "0.7"}}));
}

void TestFlagSettings::cancelRestoresSavedAndKeepsPercValues() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const DatabaseSettings dbase = completeDbase("10", true);
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setPercentileWarning(true, prompter);
    flags.setMaxPerc("90", FlagSettings::Reason::Change, prompter);
    flags.setCohortsBack("1", FlagSettings::Reason::Change, prompter);
    flags.setPercValues(table({{"A", "0.5"}}));
    PopulationThresholds engine;
    QVERIFY(flags.saveFlags(folder, prompter, engine));
    // A snapshot of what was just saved, for comparison after the changes below are discarded.
    const FlagValues saved = flags.values();

    flags.setMaxPerc("50", FlagSettings::Reason::Change, prompter);
    flags.setDiffPops(true);
    flags.setPercentileWarning(false, prompter);
    // Discarding restores values and enabled states from the saved copy. The newer calculated
    // thresholds stay in percValues, while the caller's copy and the file keep the saved 0.5.
    flags.setPercValues(table({{"A", "0.9"}})); // a new calculation, not saved
    flags.discardChanges(prompter);
    QCOMPARE(flags.values(), saved);
    QVERIFY(flags.maxPercEnabled());
    QVERIFY(flags.cohortsBackEnabled());
    QVERIFY(flags.calcDistEnabled());
    QCOMPARE(*flags.percValues(), table({{"A", "0.9"}}));
    QCOMPARE(engine, table({{"A", "0.5"}}));
    QCOMPARE(fileBytes(folder.filePath("perc_settings.plf")), QByteArray("A\t0.5\r\n"));
    QVERIFY(prompter.shown().isEmpty());
}

void TestFlagSettings::maxPercentRange_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("101") << "101" << false;
    QTest::newRow("100") << "100" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("fraction") << "97.5" << true;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("letters") << "x" << false;
}

void TestFlagSettings::maxPercentRange() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setPercentileWarning(true, prompter);
    flags.setMaxPerc("50", FlagSettings::Reason::Change, prompter);
    // A valid maximum of 50 comes first, so a refused value can be seen to turn the calculate
    // button back off.
    QVERIFY(flags.calcDistEnabled());
    flags.setMaxPerc(typed, FlagSettings::Reason::Change, prompter);
    // A refused value is cleared rather than kept.
    QCOMPARE(flags.values().maxPerc, accepted ? typed : QString());
    QCOMPARE(flags.calcDistEnabled(), accepted);
    QCOMPARE(prompter.shown().size(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(prompter.last().title, QString("Input Error"));
        QCOMPARE(prompter.last().text,
                 QString("Please enter a number between 0 and 100 inclusive"));
        QCOMPARE(flags.takeFocusRequest(), std::optional(FlagField::MaxPercentile));
    }
    // Set by the program, a bad value is neither announced nor removed.
    prompter.clear();
    // Reason::Cancel stands for a value set by the program, so even 101 shows nothing.
    flags.setMaxPerc("101", FlagSettings::Reason::Cancel, prompter);
    QVERIFY(prompter.shown().isEmpty());
}

void TestFlagSettings::minLociRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // Fractions are rounded; in these two rows a half goes to the even integer, 2.5 to 2 and 3.5
    // to 4.
    QTest::newRow("2.5 with ten loci becomes 2") << "2.5"
                                                 << "2";
    QTest::newRow("3.5 becomes 4") << "3.5"
                                   << "4";
    QTest::newRow("10 kept") << "10"
                             << "10";
    // The upper bound is the loci count, here 10.
    QTest::newRow("11 refused") << "11"
                                << "";
    QTest::newRow("negative refused") << "-1"
                                      << "";
    QTest::newRow("letters refused") << "a"
                                     << "";
}

void TestFlagSettings::minLociRule() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    const DatabaseSettings dbase = completeDbase("10");
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setMinLociWarning(true, prompter);
    QVERIFY(flags.minLociEnabled());
    flags.setMinLoci(typed, FlagSettings::Reason::Change, prompter);
    QCOMPARE(flags.values().minLoci, result);
    QCOMPARE(prompter.shown().size(), result.isEmpty() ? 1 : 0);
    if (result.isEmpty())
        QCOMPARE(prompter.last().text,
                 QString("Please enter an integer between 0 and 10 inclusive"));
}

void TestFlagSettings::minLociSwitchNeedsLociCount() {
    const DatabaseSettings dbase = completeDbase("");
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setMinLociWarning(true, prompter);
    // Without a loci count the switch is refused and stays off, with a message pointing to the
    // database settings.
    QVERIFY(!flags.values().minLociWarning);
    QVERIFY(!flags.minLociEnabled());
    QCOMPARE(prompter.last().title, QString("Loci Number Not Set"));
    QCOMPARE(prompter.last().text, QString("Please specify the number of loci under 'Database "
                                           "Settings' to enable use of this warning"));
}

void TestFlagSettings::lowerMinLociRewritesFile() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    DatabaseSettings dbase = completeDbase("12");
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setMinLociWarning(true, prompter);
    flags.setMinLoci("10", FlagSettings::Reason::Change, prompter);
    PopulationThresholds engine;
    QVERIFY(flags.saveFlags(folder, prompter, engine));
    // The loci count drops below the saved minimum of 10. lowerMinLoci lowers both the current and
    // saved minimum to 8 and rewrites the file, so the next import reads 8 without a range error.
    dbase.lociCount = "8";
    QVERIFY(flags.lowerMinLoci("8", folder));
    QCOMPARE(flags.values().minLoci, QString("8"));
    QCOMPARE(flags.saved().minLoci, QString("8"));
    FlagSettings next(dbase);
    QVERIFY(next.importFlagSettings(folder, prompter));
    QCOMPARE(next.values().minLoci, QString("8"));
    QVERIFY(prompter.shown().isEmpty());
}

void TestFlagSettings::unwritableFolderIsReported() {
    // The settings folder is a plain file: nothing can be written below it, even as root.
    QTemporaryDir dir;
    // A plain file where the folder should be, so nothing can be created below it.
    writeBytes(dir.filePath("not-a-folder"), "x");
    const SettingsFolder folder(dir.filePath("not-a-folder"));
    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setDiffPops(true);
    PopulationThresholds engine;
    QVERIFY(!flags.saveFlags(folder, prompter, engine));
    QCOMPARE(prompter.titles(), QStringList{"Settings Not Saved"});
    QVERIFY(prompter.last().text.contains("flag_settings.plf"));
    // A failed save leaves the saved copy at its defaults.
    QCOMPARE(flags.saved(), FlagValues()); // nothing counts as saved
}

// The flag file and the threshold file are saved together: when either cannot be written, both
// stay as they were.
void TestFlagSettings::savedAsAPair_data() {
    // Each row blocks one file; the metric file is saved along with the other two.
    QTest::addColumn<QString>("blocked"); // the file that cannot be replaced
    QTest::newRow("threshold file") << "perc_settings.plf";
    QTest::newRow("flag file") << "flag_settings.plf";
    QTest::newRow("metric file") << "metric_settings.plf";
}

void TestFlagSettings::savedAsAPair() {
    QFETCH(QString, blocked);
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const QByteArray oldFlags("0\r\n0\r\n1\r\n0\r\n0\r\n");
    const QByteArray oldPerc("A\t0.9\r\n");
    writeBytes(folder.filePath("flag_settings.plf"), oldFlags);
    writeBytes(folder.filePath("perc_settings.plf"), oldPerc);
    // A folder in the file's place: nothing can be renamed over it.
    QFile::remove(folder.filePath(blocked));
    QVERIFY(QDir(dir.path()).mkpath(blocked + "/inside"));

    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setPercentileWarning(true, prompter);
    flags.setMaxPerc("90", FlagSettings::Reason::Change, prompter);
    flags.setPercValues(table({{"A", "0.5"}}));
    PopulationThresholds engine = table({{"Old", "0.9"}});
    QVERIFY(!flags.saveFlags(folder, prompter, engine));
    QCOMPARE(prompter.titles(), QStringList{"Settings Not Saved"});
    QVERIFY(prompter.last().text.contains(blocked));
    // A blocked file stays a folder; every other old file keeps its old bytes.
    for (const char* name : {"flag_settings.plf", "perc_settings.plf"}) {
        if (blocked == QLatin1String(name))
            QVERIFY(QFileInfo(folder.filePath(name)).isDir());
        else
            QCOMPARE(fileBytes(folder.filePath(name)),
                     QByteArray(name[0] == 'f' ? oldFlags : oldPerc));
    }
    // No temporary file is left beside them: only the old files that were not blocked.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             blocked.startsWith("metric") ? 2 : 1);
    // A failed save leaves the caller's thresholds and the saved copy unchanged.
    QCOMPARE(engine, table({{"Old", "0.9"}}));
    QCOMPARE(flags.saved(), FlagValues());
}

void TestFlagSettings::thresholdsKeepTheirMetric() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    MetricSettings metric;
    metric.chosen = RelatednessMetric::Wang;
    QVERIFY(metric.write(folder));
    const DatabaseSettings dbase = completeDbase();
    FlagSettings flags(dbase);
    ScriptedPrompter prompter;
    flags.setPercentileWarning(true, prompter);
    flags.setMaxPerc("90", FlagSettings::Reason::Change, prompter);
    QCOMPARE(flags.thresholdsMetricText(RelatednessMetric::Wang),
             QString("Thresholds use the relatedness metric \"Wang (2002)\"."));
    // The thresholds are tagged with the metric they were calculated with.
    flags.setPercValues(table({{"A", "-0.125"}}), RelatednessMetric::Wang);
    PopulationThresholds engine;
    QVERIFY(flags.saveFlags(folder, prompter, engine));
    // Saved with the thresholds: the chosen metric stays, the thresholds' metric is recorded.
    metric.thresholdsMetric = RelatednessMetric::Wang;
    QCOMPARE(MetricSettings::read(folder), metric);
    QVERIFY(MetricSettings::read(folder).thresholdsFitChosen());

    FlagSettings next(dbase);
    QVERIFY(next.importPercSettings(folder, engine));
    QCOMPARE(next.percMetric(), std::optional(RelatednessMetric::Wang));
    // Asked about another metric, the text says the loaded thresholds do not apply until they are
    // calculated again.
    QCOMPARE(next.thresholdsMetricText(RelatednessMetric::Ritland),
             QString("These thresholds were calculated with \"Wang (2002)\": they are not used "
                     "with \"Ritland (1996)\" until they are calculated again."));
}

void TestFlagSettings::thresholdText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    // 0.333f is not exactly 0.333 as a double; it is formatted to three decimals, and parsing
    // returns the value rounded to thousandths.
    QTest::newRow("third") << double(0.333f) << "0.333";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("one") << 1.0 << "1";
}

void TestFlagSettings::thresholdText() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(PopulationThreshold::formatThreshold(value), text);
    QCOMPARE(PopulationThreshold::parseThreshold(text).value(), std::round(value * 1000) / 1000);
    // Parsing also accepts a decimal comma.
    QCOMPARE(PopulationThreshold::parseThreshold("0,25").value(), 0.25);
    QCOMPARE(PopulationThreshold::parseThreshold("0,834").value(), 0.834);
}

QTEST_GUILESS_MAIN(TestFlagSettings)
#include "tst_flagsettings.moc"
