/*
 * Tests the thresholds command, which prints per population a threshold taken at a percentile of
 * its pairs' relatedness values and the number of values. initTestCase builds a demo database and
 * replaces its genetics table with twelve animals of chosen genotypes, so every expected value can
 * be worked by hand. All tests share one settings folder. The warning flags file supplies the
 * percentile and cohort window when no options are given, --save writes the percentile thresholds
 * file, and the metric settings choose the relatedness estimator. Because the slots run in
 * declaration order, each test rewrites or removes the files it depends on.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/MetricSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int run(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    const int status = runThresholdsCommand(args, o, e);
    o.flush();
    e.flush();
    return status;
}

// Returns empty bytes if the file can't be opened, so a missing file fails the later check instead
// of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestThresholdsCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void printsOneLinePerPopulation();
    void takesTheWarningSettingsAndSaves();
    void estimatorThresholdsAndTheirMetric();
    void badInput_data();
    void badInput();

private:
    QTemporaryDir m_dir;
    QString m_settings;
};

void TestThresholdsCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_settings = m_dir.filePath("settings");
    const QString file = m_dir.filePath("demo.sqlite");
    QString out, err;
    {
        QTextStream o(&out), e(&err);
        QCOMPARE(runDemoDatabaseCommand({file, "--settings-dir", m_settings}, o, e), 0);
    }
    // The demo's genetics table with a few animals of known genotypes at loci 1 and 2.
    MatingDatabase db;
    db.open(file);
    // Removes the demo's animals so that only the rows below make up each population's pairs.
    db.execute("DELETE FROM genetics");
    // Each row holds ID, population, cohort, then two alleles at locus 1 and two at locus 2. An
    // empty QVariant leaves that locus ungenotyped, so some Gap pairs share no locus. D and E
    // differ only in case and contain a comma and quotes, which tests grouping across case and CSV
    // quoting.
    const QList<QVariantList> rows{
        {"A", "North Fork", 2020, 1, 2, 3, 4},     {"B", "North Fork", 2020, 1, 3, 3, 4},
        {"C", "North Fork", 2020, 1, 1, 5, 6},     {"D", "Bay, \"Upper\"", 2020, 1, 1, 1, 1},
        {"E", "bay, \"upper\"", 2020, 1, 1, 1, 1}, {"F", "South Fork", 2018, 1, 1, 1, 1},
        {"G", "South Fork", 2020, 1, 1, 1, 1},     {"H", "South Fork", 2020, 2, 2, 2, 2},
        {"W", "Gap", 2020, 4, 4, {}, {}},          {"X", "Gap", 2020, 1, 1, {}, {}},
        {"Y", "Gap", 2020, {}, {}, 2, 2},          {"Z", "Gap", 2020, {}, {}, 3, 3}};
    // The allele columns are taken by position from the table's own column names: names[4] to
    // names[7] receive the four allele values.
    const QStringList names = [&] {
        QStringList n;
        for (const ColumnInfo& c : db.columns("genetics"))
            n << c.name;
        return n;
    }();
    for (const QVariantList& row : rows) {
        DbValues values;
        values.append({"ID", row[0]});
        values.append({"Population", row[1]});
        values.append({"Cohort", row[2]});
        // Null alleles are left out of the record, so that column stays empty for the animal.
        for (int i = 0; i < 4; ++i)
            if (!row[3 + i].isNull())
                values.append({names[4 + i], row[3 + i]});
        db.addRecord("genetics", values);
    }
}

void TestThresholdsCommand::printsOneLinePerPopulation() {
    QString out, err;
    QCOMPARE(run({"--settings-dir", m_settings, "--percentile", "50", "--cohorts-back", "0"}, &out,
                 &err),
             0);
    // North Fork: 0.25, 0.25, 0.75; Gap: four pairs without a common locus and two at 0, the
    // value at position 3 is empty; South Fork 2018 is outside the window.
    QCOMPARE(out, QString("population,threshold,values\n"
                          "\"Bay, \"\"Upper\"\"\",0.000,1\n"
                          "Gap,,6\n"
                          "North Fork,0.750,3\n"
                          "South Fork,0.000,1\n"));
    QCOMPARE(err, QString());
    // Without --save, the percentile thresholds file must not be written.
    QVERIFY(!QFile::exists(SettingsFolder(m_settings).filePath(SettingsFolder::percSettingsFile)));
}

void TestThresholdsCommand::takesTheWarningSettingsAndSaves() {
    const SettingsFolder folder(m_settings);
    QFile flags(folder.filePath(SettingsFolder::flagSettingsFile));
    QVERIFY(flags.open(QIODevice::WriteOnly));
    // Writes the warning flags file as CRLF lines. With no --percentile or --cohorts-back given,
    // the command takes both from this file, which the output below shows as 0 % and two cohorts
    // back.
    flags.write("1\r\n0\r\n2\r\n0\r\n0\r\n0\r\n0\r\n");
    flags.close();
    QString out, err;
    QCOMPARE(run({"--settings-dir", m_settings, "--save"}, &out, &err), 0);
    // 0 %, two cohorts back: South Fork's 2018 animal enters.
    QCOMPARE(out, QString("population,threshold,values\n"
                          "\"Bay, \"\"Upper\"\"\",0.000,1\n"
                          "Gap,,6\n"
                          "North Fork,0.250,3\n"
                          "South Fork,0.000,3\n"));
    const QByteArray saved = fileBytes(folder.filePath(SettingsFolder::percSettingsFile));
    // The saved file is tab-separated with CRLF lines. Gap's threshold is empty and 0.25 is
    // written without the printed padding to three decimals.
    QVERIFY2(saved.endsWith("Gap\t\r\nNorth Fork\t0.25\r\nSouth Fork\t0\r\n"), saved.constData());
}

void TestThresholdsCommand::estimatorThresholdsAndTheirMetric() {
    const SettingsFolder folder(m_settings);
    MetricSettings metric;
    metric.chosen = RelatednessMetric::Ritland;
    // Ritland is stored as the chosen metric, and the first run passes no --metric, so the command
    // must take it from the settings.
    QVERIFY(metric.write(folder));
    // Ritland (1996), the metric chosen on the main screen. North Fork: A-B -0.05, A-C and B-C
    // -0.5; Gap: W-X and Y-Z -2, the other four pairs have no locus in common; Bay "Upper" is
    // monomorphic, so its one pair has no estimate (and one value gives 0).
    const QString expected("population,threshold,values\n"
                           "\"Bay, \"\"Upper\"\"\",0.000,1\n"
                           "Gap,,6\n"
                           "North Fork,-0.050,3\n"
                           "South Fork,0.000,1\n");
    QString out, err;
    QCOMPARE(
        run({"--settings-dir", m_settings, "--percentile", "50", "--cohorts-back", "0", "--save"},
            &out, &err),
        0);
    QCOMPARE(out, expected);
    const QByteArray saved = fileBytes(folder.filePath(SettingsFolder::percSettingsFile));
    QVERIFY2(saved.contains("North Fork\t-0.05\r\n"), saved.constData());
    // After --save, the metric settings must also record the metric the thresholds came from; the
    // expectation is the written settings with thresholdsMetric set to it.
    metric.thresholdsMetric = RelatednessMetric::Ritland;
    QCOMPARE(MetricSettings::read(folder), metric);

    // --metric overrides the choice and is what --save records.
    out.clear();
    QCOMPARE(run({"--settings-dir", m_settings, "--percentile", "50", "--cohorts-back", "0",
                  "--metric", "shared", "--save"},
                 &out, &err),
             0);
    // Shared alleles give North Fork 0.750 at the 50th percentile, the same as in
    // printsOneLinePerPopulation.
    QVERIFY2(out.contains("North Fork,0.750,3\n"), qPrintable(out));
    metric.thresholdsMetric = RelatednessMetric::SharedAlleles;
    QCOMPARE(MetricSettings::read(folder), metric);
    // Removes the files this test wrote, so the tests after it start with no saved metric and no
    // saved thresholds.
    QFile::remove(folder.filePath(MetricSettings::fileName));
    QFile::remove(folder.filePath(SettingsFolder::percSettingsFile));
}

void TestThresholdsCommand::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("percentile above 100") << QStringList{"--percentile", "101"} << "percentile";
    QTest::newRow("percentile not a number") << QStringList{"--percentile", "x"} << "percentile";
    QTest::newRow("negative cohorts")
        << QStringList{"--percentile", "5", "--cohorts-back", "-1"} << "Cohorts to go Back";
    QTest::newRow("no percentile in the settings") << QStringList{} << "--percentile";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "bogus";
    QTest::newRow("unknown metric")
        << QStringList{"--percentile", "5", "--metric", "kinship"} << "unknown metric \"kinship\"";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
    QTest::newRow("no database settings")
        << QStringList{"--settings-dir", "/nonexistent/pairloom", "--percentile", "5"}
        << "database settings";
}

void TestThresholdsCommand::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    if (!args.contains("--settings-dir"))
        args << "--settings-dir" << m_settings;
    // The demo's warning settings: the percentile warning off, no Maximum Percentile.
    const SettingsFolder folder(m_settings);
    QFile flags(folder.filePath(SettingsFolder::flagSettingsFile));
    QVERIFY(flags.open(QIODevice::WriteOnly));
    // Replaces whatever takesTheWarningSettingsAndSaves wrote, so the row without arguments finds
    // no percentile and must ask for --percentile.
    flags.write("0\r\n0\r\n0\r\n0\r\n0\r\n");
    flags.close();
    QString out, err;
    QCOMPARE(run(args, &out, &err), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
    // Exactly one error line and no output, whatever the cause of the failure.
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(out, QString());
}

QTEST_GUILESS_MAIN(TestThresholdsCommand)
#include "tst_thresholdscommand.moc"
