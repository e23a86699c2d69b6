/*
 * Checks the fixed table of five mating designs, reached by index and by name. Each design's
 * facts, the female and male counts it offers, its defaults, and its tooltip and caption text are
 * compared with hand-written values. checkNumbers returns no value when the numbers are accepted
 * and the exact message text when they are not. The tests compare these messages word for word.
 * byName matches names exactly and returns the same object byIndex gives.
 */
#include "pairing/MatingDesign.h"

#include <QTest>

class tst_MatingDesign : public QObject {
    Q_OBJECT
private slots:
    void designFacts_data();
    void designFacts();
    void checkNumbers_data();
    void checkNumbers();
    void byName();
};

void tst_MatingDesign::designFacts_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QList<int>>("females");
    QTest::addColumn<QList<int>>("males");
    QTest::addColumn<int>("defFemales");
    QTest::addColumn<int>("defMales");
    QTest::addColumn<QString>("tip");

    QTest::newRow("1 to 1") << 0 << "1 to 1" << 1 << false
                            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 5 << 5
                            << "1 female to 1 male mating design";
    QTest::newRow("1 to 2") << 1 << "1 to 2" << 2 << false << QList<int>{1, 2, 3, 4, 5}
                            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << 5 << 10
                            << "1 female to 2 males mating design";
    // Group designs offer only female counts that fill whole groups: {2, 4} for 2 to 2 and {3} for
    // 3 to 3.
    QTest::newRow("2 to 2") << 2 << "2 to 2" << 2 << true << QList<int>{2, 4}
                            << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10} << 4 << 4
                            << "2 females to 2 males mating design";
    QTest::newRow("1 to 3") << 3 << "1 to 3" << 3 << false << QList<int>{1, 2, 3}
                            << QList<int>{3, 4, 5, 6, 7, 8, 9, 10} << 3 << 9
                            << "1 female to 3 males mating design";
    QTest::newRow("3 to 3") << 4 << "3 to 3" << 3 << true << QList<int>{3}
                            << QList<int>{3, 4, 5, 6, 7, 8, 9, 10} << 3 << 3
                            << "3 females to 3 males mating design";
}

void tst_MatingDesign::designFacts() {
    QFETCH(int, index);
    const MatingDesign& d = MatingDesign::byIndex(index);
    QCOMPARE(d.index(), index);
    // QTEST compares with the named column of the current row without a separate QFETCH.
    QTEST(d.name(), "name");
    QTEST(d.malesPerFemale(), "k");
    QTEST(d.isGroupDesign(), "group");
    QTEST(d.femaleCounts(), "females");
    QTEST(d.maleCounts(), "males");
    QTEST(d.defaultFemales(), "defFemales");
    QTEST(d.defaultMales(), "defMales");
    QTEST(d.toolTip(), "tip");
    // name is also fetched, because the caption is built from it: "1 to 1" becomes "1 to 1 Mating
    // Design".
    QFETCH(QString, name);
    QCOMPARE(d.caption(), name + " Mating Design");
    // The defaults always pass the design's own check.
    QVERIFY(!d.checkNumbers(d.defaultFemales(), d.defaultMales()));
}

void tst_MatingDesign::checkNumbers_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("females");
    QTest::addColumn<int>("males");
    QTest::addColumn<QString>("message"); // empty: passes

    const QString m11 = "In a 1 to 1 mating design the number of males must be equal to or "
                        "greater than the number of females.";
    const QString m12 = "In a 1 to 2 mating design the number of males must be equal to or "
                        "greater than twice the number of females.";
    // The messages are compared verbatim, so their wording must match the design's text exactly,
    // character for character.
    const QString m22 = "In a 2 to 2 mating design there must an even number of females greater "
                        "than or equal to 2, and the number of males must be equal to or greater "
                        "than the number of females.";
    const QString m13 = "In a 1 to 3 mating design the number of males must be equal to or "
                        "greater than three times the number of females.";
    const QString m33 = "In a 3 to 3 mating design there must a multiple of three females greater "
                        "than or equal to 3, and the number of males must be equal to or greater "
                        "than the number of females.";

    QTest::newRow("1to1 5f 4m") << 0 << 5 << 4 << m11;
    QTest::newRow("1to1 5f 5m") << 0 << 5 << 5 << QString();
    QTest::newRow("1to2 3f 5m") << 1 << 3 << 5 << m12;
    QTest::newRow("1to2 3f 6m") << 1 << 3 << 6 << QString();
    // One 2 to 2 message covers three failures: too few males (4f 3m), an odd number of females
    // (3f) and no females (0f).
    QTest::newRow("2to2 4f 3m") << 2 << 4 << 3 << m22;
    QTest::newRow("2to2 3f 4m") << 2 << 3 << 4 << m22;
    QTest::newRow("2to2 0f 4m") << 2 << 0 << 4 << m22;
    QTest::newRow("2to2 2f 2m") << 2 << 2 << 2 << QString();
    // 1 to 3 needs 3 × 3 = 9 males, so 8 is one short.
    QTest::newRow("1to3 3f 8m") << 3 << 3 << 8 << m13;
    QTest::newRow("1to3 3f 9m") << 3 << 3 << 9 << QString();
    QTest::newRow("3to3 3f 2m") << 4 << 3 << 2 << m33;
    // Four females is not a multiple of three, so 3 to 3 rejects it even with enough males.
    QTest::newRow("3to3 4f 6m") << 4 << 4 << 6 << m33;
    QTest::newRow("3to3 3f 3m") << 4 << 3 << 3 << QString();
}

void tst_MatingDesign::checkNumbers() {
    QFETCH(int, index);
    QFETCH(int, females);
    QFETCH(int, males);
    QFETCH(QString, message);
    const std::optional<QString> result = MatingDesign::byIndex(index).checkNumbers(females, males);
    // An empty expected message means the numbers must be accepted, so no value may come back.
    if (message.isEmpty())
        QVERIFY(!result);
    else
        QCOMPARE(result.value_or(QString()), message);
}

void tst_MatingDesign::byName() {
    // The address is compared, so byName must return the very entry that byIndex gives.
    QCOMPARE(MatingDesign::byName("2 to 2"), &MatingDesign::byIndex(2));
    // Matching is case-sensitive ("2 To 2" fails), and an unknown design ("4 to 4") also gives
    // nullptr.
    QCOMPARE(MatingDesign::byName("2 To 2"), nullptr);
    QCOMPARE(MatingDesign::byName("4 to 4"), nullptr);
    QCOMPARE(MatingDesign::inputErrorTitle(), QString("Input Error"));
}

QTEST_GUILESS_MAIN(tst_MatingDesign)
#include "tst_matingdesign.moc"
