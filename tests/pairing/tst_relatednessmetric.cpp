/*
 * Checks the relatedness metric catalogue: the display names and order of all(), that its first
 * entry is the default metric, and that the shared-alleles metric needs no allele frequencies.
 * byName_data feeds rows to byName through QFETCH, which tries lookup by display name, by name in
 * another letter case and by short name, and also an unknown name and an empty string.
 */
#include "pairing/RelatednessMetric.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_RelatednessMetric : public QObject {
    Q_OBJECT
private slots:
    void namesInOrder();
    void byName_data();
    void byName();
};

void tst_RelatednessMetric::namesInOrder() {
    QStringList names;
    for (RelatednessMetric m : RelatednessMetrics::all())
        names << RelatednessMetrics::displayName(m);
    QCOMPARE(names,
             (QStringList{u"Proportion of Shared Alleles"_s, u"Queller and Goodnight (1989)"_s,
                          u"Lynch and Ritland (1999)"_s, u"Wang (2002)"_s, u"Ritland (1996)"_s}));
    // The default metric has to lead the list.
    QCOMPARE(RelatednessMetrics::all().front(), RelatednessMetrics::defaultMetric);
    QVERIFY(!RelatednessMetrics::usesAlleleFrequencies(RelatednessMetric::SharedAlleles));
}

void tst_RelatednessMetric::byName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("metric"); // -1: none
    QTest::newRow("display name") << u"Wang (2002)"_s << int(RelatednessMetric::Wang);
    QTest::newRow("letter case") << u"proportion of shared alleles"_s
                                 << int(RelatednessMetric::SharedAlleles);
    QTest::newRow("short name") << u"Lynch-Ritland"_s << int(RelatednessMetric::LynchRitland);
    QTest::newRow("unknown") << u"Wang 2002"_s << -1;
    QTest::newRow("empty") << QString() << -1;
}

void tst_RelatednessMetric::byName() {
    QFETCH(QString, name);
    QFETCH(int, metric);
    const auto found = RelatednessMetrics::byName(name);
    // An empty result becomes -1, so "Wang 2002", which lacks the parentheses of the display name,
    // must match nothing.
    QCOMPARE(found ? int(*found) : -1, metric);
}

// No QApplication is needed, since only plain functions are tested.
QTEST_APPLESS_MAIN(tst_RelatednessMetric)
#include "tst_relatednessmetric.moc"
