/*
 * Runs the summary command end to end against a demo database built once in initTestCase inside a
 * temporary directory. Each test calls run, which gathers the command's output and error text into
 * strings. It then parses the CSV with records and checks the figures against counts read straight
 * from the database through MatingDatabase. reusedSire builds a second demo database of its own
 * and edits its matings, so the shared one stays as built for the other tests. badInput is
 * data-driven: every row must fail with status 2, exactly one error line and no output.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The streams are flushed before returning so that everything written is in the strings; the
// return value is the command's exit status.
int run(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    const int status = runSummaryCommand(args, o, e);
    o.flush();
    e.flush();
    return status;
}

// The CSV's lines after the header, split into fields (the demo's names hold no comma).
QList<QStringList> records(const QString& csv) {
    QList<QStringList> out;
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i)
        out.append(lines[i].split(','));
    return out;
}

} // namespace

class TestSummaryCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void groupsOfTheDemo();
    void seasonsOfTheDemo();
    void reusedSire();
    void badInput_data();
    void badInput();

private:
    // Lives as long as the test object, so the demo database and settings folder last across every
    // test function.
    QTemporaryDir m_dir;
    QString m_settings;
    QString m_database;
};

void TestSummaryCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_settings = m_dir.filePath("settings");
    m_database = m_dir.filePath("demo.sqlite");
    QString out, err;
    QTextStream o(&out), e(&err);
    // The command is pointed at a settings folder that refers to this database; later runs pass
    // only --settings-dir and reach the database through it.
    QCOMPARE(runDemoDatabaseCommand({m_database, "--settings-dir", m_settings}, o, e), 0);
}

// Every population's cohorts ascending and then its "all" row, which holds all its animals; the
// metric changes the mean relatedness only.
void TestSummaryCommand::groupsOfTheDemo() {
    QString out, err;
    QCOMPARE(run({"--settings-dir", m_settings, "--metric", "shared"}, &out, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(out.startsWith("population,cohort,animals,genotyped,loci,alleles_per_locus,ho,he,fis,"
                           "mean_relatedness,pairs\n"));
    MatingDatabase db;
    db.open(m_database);
    const int tableRows = db.query("SELECT COUNT(*) FROM genetics").first().first().toInt();
    int allRows = 0;
    int animalsInAll = 0;
    int cohortAnimals = 0;
    // Lies below any cohort, so the first cohort of a population always passes the ascending
    // check; it is reset after each "all" row to start the next population.
    double lastCohort = -1e300;
    for (const QStringList& r : records(out)) {
        QCOMPARE(r.size(), 11);
        if (r[1] == "all") {
            ++allRows;
            animalsInAll += r[2].toInt();
            // A population's "all" row must hold at least as many animals as its cohort rows
            // listed above it.
            QVERIFY(r[2].toInt() >= cohortAnimals);
            cohortAnimals = 0;
            lastCohort = -1e300;
            continue;
        }
        QVERIFY2(r[1].toDouble() > lastCohort, qPrintable(r.join(',')));
        lastCohort = r[1].toDouble();
        cohortAnimals += r[2].toInt();
    }
    // The demo has at least two populations.
    QVERIFY(allRows >= 2);
    // Only the "all" rows are summed, so each animal is counted once.
    QCOMPARE(animalsInAll, tableRows); // every demo animal has a population

    QString estimated;
    QCOMPARE(run({"--settings-dir", m_settings, "--metric", "lynch-ritland"}, &estimated, &err), 0);
    const auto shared = records(out);
    const auto lr = records(estimated);
    QCOMPARE(lr.size(), shared.size());
    bool anyDifferent = false;
    for (qsizetype i = 0; i < lr.size(); ++i) {
        // Columns 0 to 8 (population through fis) must match row for row; column 9,
        // mean_relatedness, must differ in at least one row, which shows the metric reached the
        // calculation.
        QCOMPARE(lr[i].mid(0, 9), shared[i].mid(0, 9));
        anyDifferent = anyDifferent || lr[i][9] != shared[i][9];
    }
    QVERIFY(anyDifferent);
}

// One row per season and metric; the pairs add up to the matings table's rows.
void TestSummaryCommand::seasonsOfTheDemo() {
    QString out, err;
    QCOMPARE(run({"--settings-dir", m_settings, "--matings"}, &out, &err), 0);
    QVERIFY(out.startsWith("season,metric,batches,pairs,dams,sires,nb,nb_sex_ratio,"
                           "mean_relatedness,mean_natural_relatedness\n"));
    MatingDatabase db;
    db.open(m_database);
    // The matings table is found by a case-insensitive name match, taking the first hit.
    const QString matings = db.tableNames().filter("matings", Qt::CaseInsensitive).first();
    const int matingRows =
        db.query("SELECT COUNT(*) FROM " + db.quoteName(matings)).first().first().toInt();
    int pairs = 0;
    for (const QStringList& r : records(out)) {
        QCOMPARE(r.size(), 10);
        pairs += r[3].toInt();
        QVERIFY2(!r[9].isEmpty(), "every demo batch has its pairs as they came");
    }
    QVERIFY(matingRows > 0);
    // Each matings row is one pair, so the pairs summed over every season and metric row equal the
    // table's row count.
    QCOMPARE(pairs, matingRows);
}

// Ten of the demo's fifteen pairs (one season, fifteen dams) given one sire, his ID in two
// spellings. Worked by hand: the sires are that one and the five others, so nb_sex_ratio is
// 4 x 15 x 6 / 21 = 17.14. Weighted by families the dams stay Nf = 15; the sires' shares are
// 10/15 and five times 1/15, sum of squares (100 + 5) / 225, so Nm = 225 / 105 = 2.143 and
// nb = 4 x 15 x 2.143 / (15 + 2.143) = 7.50.
void TestSummaryCommand::reusedSire() {
    // A separate settings folder and database, so editing the matings here leaves the shared demo
    // untouched.
    const QString settings = m_dir.filePath("reused");
    const QString database = m_dir.filePath("reused.sqlite");
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(runDemoDatabaseCommand({database, "--settings-dir", settings}, o, e), 0);
        MatingDatabase db;
        db.open(database);
        const QString matings = db.tableNames().filter("matings", Qt::CaseInsensitive).first();
        const QList<DbRow> rowids =
            db.query("SELECT rowid, Sire FROM " + db.quoteName(matings) + " ORDER BY rowid");
        QCOMPARE(rowids.size(), 15);
        const QString sire = rowids.first().at(1).toString();
        // Rows 1 to 9 get the first row's sire, and row 0 already has him, giving ten pairs. Odd i
        // write him in lower case, so he must be matched across case to count as one sire.
        for (int i = 1; i < 10; ++i)
            db.execute("UPDATE " + db.quoteName(matings) + " SET Sire = ? WHERE rowid = ?",
                       {i % 2 ? sire.toLower() : sire, rowids[i].at(0)});
    }
    QString out, err;
    QCOMPARE(run({"--settings-dir", settings, "--matings"}, &out, &err), 0);
    const auto rows = records(out);
    QCOMPARE(rows.size(), 1);
    // Columns 3 to 7 are pairs, dams, sires, nb and nb_sex_ratio: 15, 15, 6, then the hand-worked
    // 7.50 and 17.14 as printed.
    QCOMPARE(rows[0].mid(3, 5), (QStringList{"15", "15", "6", "7.5", "17.1"}));
}

void TestSummaryCommand::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown metric")
        << QStringList{"--metric", "kinship"} << "unknown metric \"kinship\"";
    QTest::newRow("metric with matings")
        << QStringList{"--matings", "--metric", "wang"} << "--metric";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
    QTest::newRow("no database settings")
        << QStringList{"--settings-dir", "/nonexistent/pairloom"} << "database settings";
}

void TestSummaryCommand::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Rows without a folder of their own get the demo's, so only the argument under test can cause
    // the failure.
    if (!args.contains("--settings-dir"))
        args << "--settings-dir" << m_settings;
    QString out, err;
    QCOMPARE(run(args, &out, &err), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
    // Exactly one error line.
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(out, QString());
}

QTEST_GUILESS_MAIN(TestSummaryCommand)
#include "tst_summarycommand.moc"
