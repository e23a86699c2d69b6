/*
 * Runs the `propose` command function in the same process against a demo database and settings
 * that initTestCase writes into m_dir, and reads the JSON it prints. run always points the command
 * at that fixture folder. Slots that alter the cohorts or the matings table make a demo of their
 * own through writeOwnDemo, so the shared database keeps the demo's data. badInput hashes the
 * shared file before and after each run to show that a refused run leaves it unchanged. Some slots
 * change the default locale, and cleanup puts back the C locale after each slot.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DemoDatabase.h"
#include "pairing/AlleleFrequencies.h"
#include "pairing/Relatedness.h"
#include "pairing/RelatednessEstimators.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// pairloom-cli propose on the demo database and its settings.
class tst_ProposeCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // QLocale::setDefault is process-wide, so a German locale left behind would change how later
    // slots read and write numbers.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void optimizedProposal();
    void pairsAsEnteredWithTheirWarnings();
    void estimatorOfTheFemalesPopulation();
    void cohortsAsTheScreensReadThem_data();
    void cohortsAsTheScreensReadThem();
    void badInput_data();
    void badInput();
    void earlierMatingsCheckThatCannotRunIsSaid();

private:
    int run(const QStringList& args, QString* out, QString* err);
    QByteArray databaseHash() const;
    // A demo database with its settings in `dir`, for a test that changes them; its path, or
    // empty when it could not be written.
    static QString writeOwnDemo(const QTemporaryDir& dir);

    // Holds the shared demo database and its settings for the whole test object.
    QTemporaryDir m_dir;
    QString m_database;
    // The first five females and the first five males of the genetics table, upper-cased, in query
    // order.
    QStringList m_females;
    QStringList m_males;
    // The dam and sire of the first batch-1 mating, kept as stored.
    QString m_matedDam;
    QString m_matedSire;
};

// Puts the fixture's --settings-dir before the given arguments, flushes both streams so the
// strings are complete, and returns the exit status; slots that need another settings folder call
// runProposeCommand themselves.
int tst_ProposeCommand::run(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    const int status =
        runProposeCommand(QStringList{u"--settings-dir"_s, m_dir.path()} + args, o, e);
    o.flush();
    e.flush();
    return status;
}

QString tst_ProposeCommand::writeOwnDemo(const QTemporaryDir& dir) {
    const QString database = dir.filePath(u"demo.sqlite"_s);
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    // The command's output is not kept, and only its exit status decides whether the path is
    // returned.
    if (runDemoDatabaseCommand({database, u"--settings-dir"_s, dir.path()}, o, e) != 0)
        return {};
    return database;
}

QByteArray tst_ProposeCommand::databaseHash() const {
    QFile f(m_database);
    // Returns an empty array when the file cannot be opened.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void tst_ProposeCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_database = m_dir.filePath(u"demo.sqlite"_s);
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    QCOMPARE(runDemoDatabaseCommand({m_database, u"--settings-dir"_s, m_dir.path()}, o, e), 0);

    MatingDatabase db;
    db.open(m_database);
    for (const DbRow& row : db.query(u"SELECT \"ID\", \"Sex\" FROM \"genetics\""_s)) {
        const QString sex = row.at(1).toString();
        // Only the first five of each sex are kept, and the rest are skipped.
        if (sex == u"F"_s && m_females.size() < 5)
            m_females << row.at(0).toString().toUpper();
        else if (sex == u"M"_s && m_males.size() < 5)
            m_males << row.at(0).toString().toUpper();
    }
    QCOMPARE(m_females.size(), 5);
    QCOMPARE(m_males.size(), 5);
    const QList<DbRow> mated =
        db.query(u"SELECT \"Dam\", \"Sire\" FROM \"matings\" WHERE \"Batch\" = 1"_s);
    // The earlier-mating checks below rely on this pair appearing in batch 1.
    QVERIFY(!mated.isEmpty());
    m_matedDam = mated.at(0).at(0).toString();
    m_matedSire = mated.at(0).at(1).toString();
    // A male that was tagged but never genotyped.
    db.execute(u"INSERT INTO \"genetics\" (\"ID\", \"Sex\") VALUES ('NOT.GENOTYPED', 'M')"_s);
}

void tst_ProposeCommand::optimizedProposal() {
    // Numbers come out with a decimal point whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German));
    QString out;
    QString err;
    QCOMPARE(run({u"--design"_s, u"1 to 1"_s, u"--females"_s, m_females.join(u','), u"--males"_s,
                  m_males.join(u',')},
                 &out, &err),
             0);
    QCOMPARE(err, QString());
    // The exact spacing and key order of the text are checked, not only that it parses as JSON.
    QVERIFY2(out.startsWith(u"{\"design\": \"1 to 1\", \"average\": \""_s), qPrintable(out));
    QVERIFY(out.contains(u"\"rows\": [{\"row\": 0, \"family\": \"1\", \"female\": "_s));
    QVERIFY(out.endsWith(u"]}\n"_s));
    QJsonParseError parseError;
    const QJsonObject proposal = QJsonDocument::fromJson(out.toUtf8(), &parseError).object();
    QCOMPARE(parseError.error, QJsonParseError::NoError);

    const QJsonArray rows = proposal.value(u"rows"_s).toArray();
    // A 1 to 1 design gives one row per female.
    QCOMPARE(rows.size(), 5);
    QSet<QString> shownMales;
    float shownSum = 0;
    float naturalSum = 0;
    // Matches a 0 or 1, a point and three decimals.
    const QRegularExpression number(u"^[01]\\.[0-9]{3}$"_s);
    for (int r = 0; r < 5; ++r) {
        const QJsonObject row = rows.at(r).toObject();
        // Each row carries exactly ten keys.
        QCOMPARE(row.keys().size(), 10);
        QCOMPARE(row.value(u"row"_s).toInt(), r);
        // The female column keeps the entered order, and the natural pairing matches female r with
        // male r as entered.
        QCOMPARE(row.value(u"female"_s).toString(), m_females.at(r));
        QCOMPARE(row.value(u"natural_female"_s).toString(), m_females.at(r));
        QCOMPARE(row.value(u"natural_male"_s).toString(), m_males.at(r));
        QCOMPARE(row.value(u"optimized"_s).toString(), u"YES"_s);
        QVERIFY(row.value(u"warnings"_s).isArray());
        const QString shown = row.value(u"relatedness"_s).toString();
        const QString natural = row.value(u"natural_relatedness"_s).toString();
        QVERIFY2(number.match(shown).hasMatch(), qPrintable(shown));
        QVERIFY2(number.match(natural).hasMatch(), qPrintable(natural));
        shownSum += shown.toFloat();
        naturalSum += natural.toFloat();
        shownMales.insert(row.value(u"male"_s).toString());
    }
    // The optimized rows use each entered male exactly once.
    QCOMPARE(shownMales, QSet<QString>(m_males.begin(), m_males.end()));
    // Summed from the printed three-decimal values, the optimized pairing's relatedness is never
    // above the natural pairing's.
    QVERIFY(shownSum <= naturalSum);
    // The average is the mean of the five printed values, formatted by QString::number, which does
    // not follow the default locale.
    QCOMPARE(proposal.value(u"average"_s).toString(), QString::number(shownSum / 5, 'f', 3));
}

void tst_ProposeCommand::pairsAsEnteredWithTheirWarnings() {
    QString out;
    QString err;
    // Lower-case IDs are taken as the program takes them: upper-cased.
    QCOMPARE(run({u"--design"_s, u"1 to 2"_s, u"--females"_s, m_matedDam.toLower(), u"--males"_s,
                  m_matedSire + u",NOT.GENOTYPED"_s, u"--family-ids"_s, u"A-1,A-2"_s,
                  u"--no-optimize"_s},
                 &out, &err),
             0);
    QCOMPARE(err, QString());
    const QJsonArray rows =
        QJsonDocument::fromJson(out.toUtf8()).object().value(u"rows"_s).toArray();
    // One female and two males in 1 to 2 give a row for each male, and the family IDs are taken in
    // row order.
    QCOMPARE(rows.size(), 2);
    const QJsonObject mated = rows.at(0).toObject();
    QCOMPARE(mated.value(u"family"_s).toString(), u"A-1"_s);
    QCOMPARE(mated.value(u"female"_s).toString(), m_matedDam);
    QCOMPARE(mated.value(u"male"_s).toString(), m_matedSire);
    // With --no-optimize the pairs stay as entered.
    QCOMPARE(mated.value(u"optimized"_s).toString(), u"NO"_s);
    QVERIFY(mated.value(u"warnings"_s)
                .toArray()
                .contains(u"This female and male pairing was previously mated on 2024-04-09"_s));
    // A male without a genotype, population or cohort.
    const QJsonObject absent = rows.at(1).toObject();
    // With no genotype the relatedness is NA instead of a number.
    QCOMPARE(absent.value(u"relatedness"_s).toString(), u"NA"_s);
    const QJsonArray warnings = absent.value(u"warnings"_s).toArray();
    QVERIFY(warnings.contains(
        u"This male has been scored for 0 loci, less than the specified minimum number (8)."_s));
    // The cohort warning comes last and shows the missing cohort as 0.
    QVERIFY(warnings.last().toString().contains(u"and male (0) for this mating pair"_s));
    // Each warning is a single line of text.
    for (const QJsonValue& w : warnings)
        QVERIFY(!w.toString().contains(u'\n'));
}

// --metric: each pair's relatedness is the estimator's, from the allele frequencies of the
// female's population.
void tst_ProposeCommand::estimatorOfTheFemalesPopulation() {
    QString out;
    QString err;
    QCOMPARE(run({u"--design"_s, u"1 to 1"_s, u"--females"_s, m_females.join(u','), u"--males"_s,
                  m_males.join(u','), u"--no-optimize"_s, u"--metric"_s, u"Lynch-Ritland"_s},
                 &out, &err),
             0);
    const QJsonArray rows =
        QJsonDocument::fromJson(out.toUtf8()).object().value(u"rows"_s).toArray();
    QCOMPARE(rows.size(), 5);

    // The column positions and the loci count come from the demo's settings, so the check reads
    // the table the way the command is set up to.
    const DatabaseSettings s = DemoDatabase::settingsFor(m_database);
    const GenotypeLayout layout{s.lociCount.toInt(), s.firstLocusColumn.position,
                                s.uniqueIdColumn.position};
    MatingDatabase db;
    db.open(m_database);
    const QList<DbRow> table = db.query(u"SELECT * FROM \"genetics\""_s);
    // Finds the row whose ID matches regardless of case, or returns an empty DbRow when none does.
    const auto rowOf = [&](const QString& id) {
        for (const DbRow& row : table) {
            if (row.at(s.uniqueIdColumn.position).toString().compare(id, Qt::CaseInsensitive) == 0)
                return row;
        }
        return DbRow();
    };
    bool negative = false;
    for (int r = 0; r < 5; ++r) {
        const DbRow female = rowOf(m_females.at(r));
        const QString population = female.at(s.populationColumn.position).toString();
        // The reference is every genetics row of the female's population, the female herself
        // included.
        QList<DbRow> reference;
        for (const DbRow& row : table) {
            if (row.at(s.populationColumn.position).toString() == population)
                reference << row;
        }
        // The estimate is worked out again from the library functions and formatted in the C
        // locale, and the command must print the same text.
        const double estimate =
            lynchRitland(genotypeOfRow(female, layout), genotypeOfRow(rowOf(m_males.at(r)), layout),
                         AlleleFrequencies::fromRows(reference, layout));
        const QString expected = relatednessText(roundedEstimate(estimate), true, QLocale::c());
        QCOMPARE(rows.at(r).toObject().value(u"relatedness"_s).toString(), expected);
        // At least one of the five pairs must come out negative for the sign check at the end to
        // mean anything.
        negative = negative || expected.startsWith(u'-');
    }
    // The demo's warning settings have no percentile warning, so nothing is said about thresholds.
    QCOMPARE(err, QString());
    QVERIFY(negative); // a negative estimate keeps its sign
}

// A candidate's cohort is read by the Individual Input screen's rule: 32 bits, and the
// operator's locale as well as the C locale. The different-cohorts warning shows the numbers.
void tst_ProposeCommand::cohortsAsTheScreensReadThem_data() {
    QTest::addColumn<QString>("locale");
    // The cohort is stored as given, an integer or a text, through the QVariant.
    QTest::addColumn<QVariant>("femaleCohort"); // as stored
    QTest::addColumn<QVariant>("maleCohort");
    QTest::addColumn<QString>("cohorts"); // worked out by hand; empty: refused
    // 20190101 needs 25 bits.
    QTest::newRow("above 16 bits") << u"C"_s << QVariant(20190101) << QVariant(20190102)
                                   << u"female (20190101) and male (20190102)"_s;
    // A text with a decimal comma: 2019.5 rounds to the even neighbour, 2020.
    QTest::newRow("decimal comma") << u"de_DE"_s << QVariant(u"2019,5"_s) << QVariant(2021)
                                   << u"female (2020) and male (2021)"_s;
    // Not a number: the screen refuses to place the candidate, and so does the command.
    QTest::newRow("not a number") << u"C"_s << QVariant(u"spring"_s) << QVariant(2021) << QString();
}

void tst_ProposeCommand::cohortsAsTheScreensReadThem() {
    QFETCH(QString, locale);
    QFETCH(QVariant, femaleCohort);
    QFETCH(QVariant, maleCohort);
    QFETCH(QString, cohorts);
    // A database of its own, so that the other tests keep the demo's cohorts.
    QTemporaryDir dir;
    const QString database = writeOwnDemo(dir);
    QVERIFY(!database.isEmpty());
    {
        // The braces end db's scope before the command opens the same file.
        MatingDatabase db;
        db.open(database);
        // Using lower() on both sides matches the ID whatever its stored case, and each update
        // must change exactly one row.
        const QString update =
            u"UPDATE \"genetics\" SET \"Cohort\" = ? WHERE lower(\"ID\") = lower(?)"_s;
        QCOMPARE(db.execute(update, {femaleCohort, m_females.at(0)}), 1);
        QCOMPARE(db.execute(update, {maleCohort, m_males.at(0)}), 1);
    }
    // The locale is set just before the run so the command reads the cohorts in it, and cleanup
    // restores the C locale afterward.
    QLocale::setDefault(QLocale(locale));
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    // Called directly so that the copy's own settings folder is used instead of the fixture's.
    const int status = runProposeCommand({u"--settings-dir"_s, dir.path(), u"--design"_s,
                                          u"1 to 1"_s, u"--females"_s, m_females.join(u','),
                                          u"--males"_s, m_males.join(u','), u"--no-optimize"_s},
                                         o, e);
    o.flush();
    e.flush();
    if (cohorts.isEmpty()) {
        // A cohort that is not a number exits with 1, not the 2 of the argument refusals, and the
        // one error line names the female.
        QCOMPARE(status, 1);
        QCOMPARE(out, QString());
        QCOMPARE(err, u"propose: %1: The cohort must be a whole number from -2147483648 to "
                      u"2147483647.\n"_s.arg(m_females.at(0)));
        return;
    }
    QCOMPARE(status, 0);
    // Row 0 pairs the first female with the first male, whose cohorts were changed, because
    // --no-optimize keeps the entered order.
    const QJsonArray warnings = QJsonDocument::fromJson(out.toUtf8())
                                    .object()
                                    .value(u"rows"_s)
                                    .toArray()
                                    .at(0)
                                    .toObject()
                                    .value(u"warnings"_s)
                                    .toArray();
    const QString expected =
        u"The %1 for this mating pair are from two different cohorts."_s.arg(cohorts);
    QVERIFY2(warnings.contains(expected), qPrintable(out));
}

void tst_ProposeCommand::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // a part of the one line on standard error
    // Rows that use these lists expect a refusal about the design, the options or the lists
    // themselves.
    const QString f = u"F1,F2"_s;
    const QString m = u"M1,M2"_s;
    QTest::newRow("unknown design")
        << QStringList{u"--design"_s, u"2 to 1"_s, u"--females"_s, f, u"--males"_s, m}
        << u"unknown design \"2 to 1\""_s;
    QTest::newRow("males missing")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, f} << u"--males is missing"_s;
    QTest::newRow("design check")
        << QStringList{u"--design"_s, u"1 to 2"_s, u"--females"_s, f, u"--males"_s, u"M1,M2,M3"_s}
        << u"In a 1 to 2 mating design the number of males must be equal to or greater than "
           u"twice the number of females."_s;
    // A 3 to 3 design takes exactly three females, so two are refused.
    QTest::newRow("too many females for the design")
        << QStringList{u"--design"_s, u"3 to 3"_s, u"--females"_s, f, u"--males"_s, m}
        << u"the 3 to 3 design takes 3 females, not 2"_s;
    // The count must equal the number of rows: two in 1 to 1 with two females, just as one female
    // in 1 to 2 took two in pairsAsEnteredWithTheirWarnings.
    QTest::newRow("family IDs per position")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s,    f,
                       u"--males"_s,  m,           u"--family-ids"_s, u"1,2,3"_s}
        << u"need 2 family IDs, not 3"_s;
    QTest::newRow("empty family ID")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s,    f,
                       u"--males"_s,  m,           u"--family-ids"_s, u"1,"_s}
        << u"an empty family ID"_s;
    QTest::newRow("ID listed twice")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, u"F1,f1"_s, u"--males"_s, m}
        << u"F1 is listed twice"_s;
    QTest::newRow("female and male")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, f, u"--males"_s, u"M1,F2"_s}
        << u"F2 is listed as a female and as a male"_s;
    // Only the option's name has to appear in the message.
    QTest::newRow("unknown option") << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, f,
                                                   u"--males"_s,  m,           u"--optimise"_s}
                                    << u"optimise"_s;
    // Only the start of the list of metrics is checked.
    QTest::newRow("unknown metric")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, f,
                       u"--males"_s,  m,           u"--metric"_s,  u"kinship"_s}
        << u"unknown metric \"kinship\"; the metrics are \"Proportion of Shared Alleles\", "_s;
    QTest::newRow("stray argument")
        << QStringList{u"--design"_s, u"1 to 1"_s, u"--females"_s, f, u"--males"_s, m, u"extra"_s}
        << u"unexpected argument \"extra\""_s;
    // As the Individual Input screen, which would not place them.
    QTest::newRow("IDs not in the table")
        << QStringList{u"--design"_s,  u"1 to 1"_s,
                       u"--females"_s, u"NOPE,"_s + m_females.at(1),
                       u"--males"_s,   u"X' OR '1'='1,"_s + m_males.at(1)}
        << u"not in the genetics table 'genetics': NOPE, X' OR '1'='1"_s;
    // A female ID given in --males is refused because of her recorded sex.
    QTest::newRow("a female among the males")
        << QStringList{u"--design"_s,   u"1 to 1"_s,  u"--females"_s,
                       m_females.at(1), u"--males"_s, m_females.at(2)}
        << m_females.at(2) + u" is recorded as female"_s;
    // This row brings its own --settings-dir, so badInput passes its arguments unchanged.
    QTest::newRow("no settings") << QStringList{u"--settings-dir"_s, u"/nonexistent"_s,
                                                u"--design"_s,       u"1 to 1"_s,
                                                u"--females"_s,      f,
                                                u"--males"_s,        m}
                                 << u"the database settings in /nonexistent are missing"_s;
}

void tst_ProposeCommand::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The hash is taken before the run so the check at the end can show that a refused run wrote
    // nothing to the shared database.
    const QByteArray before = databaseHash();
    QString out;
    QString err;
    // The fixture's settings folder unless the row names its own.
    QTextStream o(&out);
    QTextStream e(&err);
    const bool ownFolder = args.contains(u"--settings-dir"_s);
    const int status = runProposeCommand(
        ownFolder ? args : QStringList{u"--settings-dir"_s, m_dir.path()} + args, o, e);
    o.flush();
    e.flush();
    // Every bad-input refusal exits with 2, prints nothing on standard output and writes one line
    // that begins with the command's name.
    QCOMPARE(status, 2);
    QCOMPARE(out, QString());
    QVERIFY2(err.startsWith(u"propose: "_s) && err.endsWith(u'\n') && err.count(u'\n') == 1,
             qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(databaseHash(), before);
}

void tst_ProposeCommand::earlierMatingsCheckThatCannotRunIsSaid() {
    // A demo database of its own whose matings table lost the dam column the settings name.
    QTemporaryDir dir;
    const QString database = writeOwnDemo(dir);
    QVERIFY(!database.isEmpty());
    {
        MatingDatabase db;
        db.open(database);
        // The settings still name Dam, so the command cannot find that column in this copy.
        db.execute(u"ALTER TABLE \"matings\" RENAME COLUMN \"Dam\" TO \"Mother\""_s);
    }
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    // The command still proposes and exits with 0, because the missing column stops only the
    // earlier-mating check.
    QCOMPARE(runProposeCommand({u"--settings-dir"_s, dir.path(), u"--design"_s, u"1 to 1"_s,
                                u"--females"_s, m_matedDam, u"--males"_s, m_matedSire,
                                u"--no-optimize"_s},
                               o, e),
             0);
    e.flush();
    o.flush();
    // One line on standard error names the check that did not run, the missing column and the
    // table.
    QCOMPARE(err, u"propose: Pairs were not checked for earlier matings: column Dam not found in "
                  u"matings. Choose the matings table and its columns in Database Settings.\n"_s);
    // Otherwise the batch-1 pair would carry the previously-mated warning, as
    // pairsAsEnteredWithTheirWarnings shows.
    QVERIFY(!out.contains(u"previously mated"_s));
}

QTEST_GUILESS_MAIN(tst_ProposeCommand)
#include "tst_proposecommand.moc"
