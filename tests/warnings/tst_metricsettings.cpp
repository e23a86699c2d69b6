/*
 * Checks how MetricSettings stores the chosen relatedness metric and the metric the population
 * thresholds were calculated with. write puts each metric's display name on its own CRLF-ended
 * line. read and fromFileBytes accept line-ending and letter-case variants, falling back to
 * defaults on anything unreadable. The thresholds slot checks when the two metrics count as
 * matching and the text shown when they do not.
 */
#include "database/settings/SettingsFolder.h"
#include "warnings/MetricSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MetricSettings)

class tst_MetricSettings : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void lenientReading_data();
    void lenientReading();
    void thresholds();
};

void tst_MetricSettings::roundTrip() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    // A missing file reads as the default settings, not as an error.
    QCOMPARE(MetricSettings::read(folder), MetricSettings{}); // no file yet
    MetricSettings s;
    s.chosen = RelatednessMetric::Wang;
    s.thresholdsMetric = RelatednessMetric::Ritland;
    QVERIFY(s.write(folder));
    QFile f(folder.filePath(MetricSettings::fileName));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("Wang (2002)\r\nRitland (1996)\r\n"));
    QCOMPARE(MetricSettings::read(folder), s);
    // An unset thresholds metric must survive a write and read as unset.
    s.thresholdsMetric.reset();
    QVERIFY(s.write(folder));
    QCOMPARE(MetricSettings::read(folder), s);
}

void tst_MetricSettings::lenientReading_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("thresholds"); // -1: unknown
    const int shared = int(RelatednessMetric::SharedAlleles);
    // Lower case and bare LF still parse.
    QTest::newRow("LF and letter case")
        << QByteArray("lynch and ritland (1999)\nWang (2002)\n")
        << int(RelatednessMetric::LynchRitland) << int(RelatednessMetric::Wang);
    // With the second line missing, the thresholds metric takes the default value (shared
    // alleles), not unset.
    QTest::newRow("chosen only") << QByteArray("Wang (2002)") << int(RelatednessMetric::Wang)
                                 << shared;
    // Unknown names give the default chosen metric but leave the thresholds metric unset.
    QTest::newRow("unknown names") << QByteArray("Kinship\r\nKinship\r\n") << shared << -1;
    QTest::newRow("empty") << QByteArray() << shared << shared;
    QTest::newRow("damaged") << QByteArray("W\0a", 3) << shared << shared;
}

void tst_MetricSettings::lenientReading() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, chosen);
    QFETCH(int, thresholds);
    const MetricSettings s = MetricSettings::fromFileBytes(bytes);
    QCOMPARE(int(s.chosen), chosen);
    QCOMPARE(s.thresholdsMetric ? int(*s.thresholdsMetric) : -1, thresholds);
}

// The defaults match each other. Changing only the chosen metric breaks the match, and an unset
// thresholds metric never matches. The text then names both metrics, or says "another metric" when
// the thresholds one is unknown.
void tst_MetricSettings::thresholds() {
    MetricSettings s;
    QVERIFY(s.thresholdsFitChosen());
    s.chosen = RelatednessMetric::QuellerGoodnight;
    QVERIFY(!s.thresholdsFitChosen());
    QCOMPARE(s.thresholdsMismatchText(),
             u"The population thresholds were calculated with \"Proportion of Shared Alleles\", "
             u"not with \"Queller and Goodnight (1989)\".\nThey are not used until they are "
             u"calculated again in Warning Flag Settings."_s);
    s.thresholdsMetric.reset();
    QVERIFY(!s.thresholdsFitChosen());
    QVERIFY(s.thresholdsMismatchText().startsWith(u"The population thresholds were calculated "
                                                  u"with another metric, not with"_s));
}

QTEST_GUILESS_MAIN(tst_MetricSettings)
#include "tst_metricsettings.moc"
