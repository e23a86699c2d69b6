#include "entry/Cohort.h"

#include <QLocale>
#include <QtTest>

// The cohort a candidate slot keeps for the Cohort box's text. Expected values by hand: halves
// go to the even neighbour, and a group separator has always been taken here.
class TestCohort : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void forSlot_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<int>("cohort");
        QTest::newRow("empty is 0") << "  " << true << 0;
        QTest::newRow("whole") << "2019" << true << 2019;
        QTest::newRow("half up to even") << "2019.5" << true << 2020;
        QTest::newRow("half down to even") << "2018.5" << true << 2018;
        QTest::newRow("small negative") << "-0.4" << true << 0;
        QTest::newRow("exponent") << "2e3" << true << 2000;
        QTest::newRow("group separator") << "1,000" << true << 1000;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("rounds past the largest") << "2147483647.5" << false << 0;
        QTest::newRow("text") << "spring" << false << 0;
    }
    void forSlot() {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QFETCH(int, cohort);
        const std::optional<qint32> read = Cohort::forSlot(text);
        QCOMPARE(read.has_value(), kept);
        if (kept)
            QCOMPARE(*read, cohort);
    }
};

QTEST_GUILESS_MAIN(TestCohort)
#include "tst_cohort.moc"
