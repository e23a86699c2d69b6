/*
 * Unit tests for the shared-allele relatedness path: rounding to thousandths, turning a
 * shared-of-total count into a distance and then into relatedness text, allele equality, sharing
 * at one locus, counting scored loci, reading genotypes from table rows with getAlleles, pair
 * distances and the propSA matrix. Each data-driven slot pairs a _data function, which declares
 * columns and adds rows, with a test function that fetches those columns by name through QFETCH or
 * QTEST, and QtTest runs it once per row. The helpers in the anonymous namespace build AlleleValue
 * and Genotype values so that rows stay short.
 */
#include "pairing/Genotypes.h"
#include "pairing/Relatedness.h"

#include <QTest>

namespace {

AlleleValue n(double v) {
    return AlleleValue::number(v);
}
AlleleValue t(const char* v) {
    return AlleleValue::text(QString::fromUtf8(v));
}
const AlleleValue missing = AlleleValue::missing();

// Alleles are listed two cells per locus, and scoredLoci comes from the number of present cells
// through scoredLociOfCells. For example, three present cells give 2 per the scoredLoci rows.
Genotype genotype(std::initializer_list<AlleleValue> alleles) {
    Genotype g;
    g.alleles = alleles;
    int present = 0;
    for (const AlleleValue& a : g.alleles)
        present += a.isPresent() ? 1 : 0;
    g.scoredLoci = scoredLociOfCells(present);
    return g;
}

} // namespace

// Registers AlleleValue with the meta-type system so it can be a QTest data column and be read
// back by QFETCH.
Q_DECLARE_METATYPE(AlleleValue)

class tst_Relatedness : public QObject {
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void distanceAndRelatedness_data();
    void distanceAndRelatedness();
    void relatednessText_data();
    void relatednessText();
    void alleleEquality_data();
    void alleleEquality();
    void sharedAlleles_data();
    void sharedAlleles();
    void scoredLoci_data();
    void scoredLoci();
    void cellsFromDatabase();
    void getAllelesFindsRows();
    void getAllelesWithoutRows();
    void pairDistances_data();
    void pairDistances();
    void propSAFillsMatrix();
};

// The rows expect rounding half away from zero, judged on the value's decimal text rather than its
// binary value. 1.2345 and -2.0005 are stored just below the half and still round outward, and so
// does 0.12349999999999999, whose 15th digit makes the half.
void tst_Relatedness::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::newRow("down") << 0.18232155679395 << 0.182;
    QTest::newRow("up") << 0.83360 << 0.834;
    QTest::newRow("half away from zero") << 0.0005 << 0.001;
    QTest::newRow("half of the text form") << 1.2345 << 1.235; // binary 1.23449999...
    QTest::newRow("negative half") << -0.0025 << -0.003;
    QTest::newRow("below half") << 0.00049999 << 0.0;
    QTest::newRow("whole") << 10.0 << 10.0;
    QTest::newRow("tiny") << 4.5e-5 << 0.0;
    // The carry crosses the units digit: 0.9996 becomes 1.0.
    QTest::newRow("carry") << 0.9996 << 1.0;
    QTest::newRow("half above 1") << -2.0005 << -2.001; // binary 2.000499999...
    QTest::newRow("far from a half, large") << 1234.5674 << 1234.567;
    QTest::newRow("the 15th digit makes the half") << 0.12349999999999999 << 0.124;
}

void tst_Relatedness::rounding() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(roundToThousandths(value), rounded);
}

// The distances fit minus the natural log of shared over total, rounded to thousandths. For
// example, 2 of 4 gives ln 2 = 0.693. Sharing nothing is capped at 10, and comparing nothing gives
// 0.
void tst_Relatedness::distanceAndRelatedness_data() {
    QTest::addColumn<int>("shared");
    QTest::addColumn<int>("total");
    QTest::addColumn<float>("distance");
    QTest::addColumn<QString>("relatedness");
    // The relatedness is taken from the rounded distance, so it can differ from the rounded
    // proportion (5 of 6 is 0.8333...).
    QTest::newRow("5 of 6") << 5 << 6 << 0.182f << "0.834";
    QTest::newRow("1 of 16") << 1 << 16 << 2.773f << "0.062";
    QTest::newRow("10 of 14") << 10 << 14 << 0.336f << "0.715";
    QTest::newRow("nothing shared") << 0 << 6 << 10.0f << "0.000";
    QTest::newRow("all shared") << 6 << 6 << 0.0f << "1.000";
    QTest::newRow("nothing compared") << 0 << 0 << 0.0f << "1.000";
    QTest::newRow("half") << 2 << 4 << 0.693f << "0.500";
}

void tst_Relatedness::distanceAndRelatedness() {
    QFETCH(int, shared);
    QFETCH(int, total);
    QFETCH(float, distance);
    QFETCH(QString, relatedness);
    const float d = distanceOfShared(shared, total);
    QCOMPARE(d, distance);
    // The :: is needed because inside the class, unqualified lookup would find the relatednessText
    // slot before the free function.
    QCOMPARE(::relatednessText(relatednessOfDistance(d), true, QLocale::c()), relatedness);
}

// The text always has three decimals, the unscored flag gives NA whatever the value, and the
// locale chooses the decimal separator.
void tst_Relatedness::relatednessText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("scored");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("three decimals") << 0.834f << true << "C"
                                    << "0.834";
    QTest::newRow("one") << 1.0f << true << "C"
                         << "1.000";
    QTest::newRow("zero") << 0.0f << true << "C"
                          << "0.000";
    QTest::newRow("unscored") << 0.5f << false << "C"
                              << "NA";
    QTest::newRow("decimal comma") << 0.062f << true << "de_DE"
                                   << "0,062";
}

void tst_Relatedness::relatednessText() {
    QFETCH(float, value);
    QFETCH(bool, scored);
    QFETCH(QString, locale);
    QTEST(::relatednessText(value, scored, QLocale(locale)), "text");
}

// Numbers compare by value and texts compare with case. A number never matches its text form, and
// missing matches nothing, not even missing. The empty allele matches itself, zero and the empty
// text, but not a non-zero number, a non-empty text or missing.
void tst_Relatedness::alleleEquality_data() {
    QTest::addColumn<AlleleValue>("a");
    QTest::addColumn<AlleleValue>("b");
    QTest::addColumn<bool>("equal");
    const AlleleValue empty = AlleleValue::empty();
    QTest::newRow("numbers numerically") << n(152) << n(152.0) << true;
    QTest::newRow("different numbers") << n(152) << n(154) << false;
    QTest::newRow("texts exactly") << t("A") << t("A") << true;
    QTest::newRow("texts with case") << t("a") << t("A") << false;
    QTest::newRow("number against its text") << n(2) << t("2") << false;
    QTest::newRow("missing equals nothing") << missing << missing << false;
    QTest::newRow("empty and empty") << empty << empty << true;
    QTest::newRow("empty and zero") << empty << n(0) << true;
    QTest::newRow("zero and empty") << n(0) << empty << true;
    QTest::newRow("empty and empty text") << empty << t("") << true;
    QTest::newRow("empty and number") << empty << n(1) << false;
    QTest::newRow("empty and text") << empty << t("A") << false;
    QTest::newRow("empty and missing") << empty << missing << false;
}

void tst_Relatedness::alleleEquality() {
    QFETCH(AlleleValue, a);
    QFETCH(AlleleValue, b);
    QTEST(a.sameAs(b), "equal");
}

// Each pair string holds two genotypes split by a dash. Order within a genotype does not matter
// (AB-BA shares 2), and a homozygote shares at most one copy with a heterozygote (AA-AB shares 1).
void tst_Relatedness::sharedAlleles_data() {
    QTest::addColumn<QString>("pair");
    QTest::addColumn<int>("shared");
    QTest::newRow("AA-AA") << "AA-AA" << 2;
    QTest::newRow("AA-AB") << "AA-AB" << 1;
    QTest::newRow("AA-BA") << "AA-BA" << 1;
    QTest::newRow("AA-BB") << "AA-BB" << 0;
    QTest::newRow("AB-AA") << "AB-AA" << 1;
    QTest::newRow("AB-BB") << "AB-BB" << 1;
    QTest::newRow("AB-CC") << "AB-CC" << 0;
    QTest::newRow("AB-AB") << "AB-AB" << 2;
    QTest::newRow("AB-BA") << "AB-BA" << 2;
    QTest::newRow("AB-AC") << "AB-AC" << 1;
    QTest::newRow("AB-CB") << "AB-CB" << 1;
    QTest::newRow("AB-CD") << "AB-CD" << 0;
}

void tst_Relatedness::sharedAlleles() {
    QFETCH(QString, pair);
    // a(i) makes a one-letter text allele; index 2 is the dash and is never read.
    auto a = [&](int i) { return AlleleValue::text(pair.mid(i, 1)); };
    QTEST(sharedAllelesAtLocus(a(0), a(1), a(3), a(4)), "shared");
}

// Expected scored loci for each count of present cells; one cell or none scores no locus.
void tst_Relatedness::scoredLoci_data() {
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("loci");
    QTest::newRow("8") << 8 << 4;
    QTest::newRow("7") << 7 << 4;
    QTest::newRow("5") << 5 << 2;
    QTest::newRow("3") << 3 << 2;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("0") << 0 << 0;
}

void tst_Relatedness::scoredLoci() {
    QFETCH(int, cells);
    QTEST(scoredLociOfCells(cells), "loci");
}

// A null variant, typed or not, becomes Missing. Int, double and qlonglong cells all become the
// same number, and any string, even a null QString, becomes Text.
void tst_Relatedness::cellsFromDatabase() {
    QCOMPARE(AlleleValue::fromVariant(QVariant()).kind(), AlleleValue::Kind::Missing);
    QCOMPARE(AlleleValue::fromVariant(QVariant(QMetaType::fromType<int>())).kind(),
             AlleleValue::Kind::Missing); // a typed null
    QVERIFY(AlleleValue::fromVariant(QVariant(154)).sameAs(n(154)));
    QVERIFY(AlleleValue::fromVariant(QVariant(154.0)).sameAs(n(154)));
    QVERIFY(AlleleValue::fromVariant(QVariant(qlonglong(154))).sameAs(n(154)));
    QVERIFY(AlleleValue::fromVariant(QVariant(QString("154a"))).sameAs(t("154a")));
    QCOMPARE(AlleleValue::fromVariant(QVariant(QString())).kind(), AlleleValue::Kind::Text);
}

// The rows check that IDs match regardless of case, that the first matching row wins over the
// later F1 row, and that cells past a row's end count as missing.
void tst_Relatedness::getAllelesFindsRows() {
    // Columns: Comment, ID, L1a, L1b, L2a, L2b.
    const GenotypeLayout layout{2, 2, 1};
    const QList<QVariantList> rows{
        {"x", "f1", 1, 2, 3, 3},                   // stored in lower case
        {"x", "M1", 1, 1, QVariant(), 4},          // one cell missing at locus 2
        {"x", "F1", 9, 9, 9, 9},                   // a later row with the same ID
        {"x", "M2", QVariant(), QVariant(), 5, 6}, // scored at locus 2 only
        {"x", "SHORT", 7},                         // cells beyond the row are missing
    };
    // One genotype is returned per requested ID, in request order, with duplicates repeated and
    // unknown IDs included.
    const CandidateGenotypes c =
        getAlleles(rows, layout, {"F1", "F1", "NOPE"}, {"m1", "M2", "SHORT"});
    QCOMPARE(c.females.size(), std::size_t(3));
    QCOMPARE(c.males.size(), std::size_t(3));

    const Genotype& f = c.females[0];
    QVERIFY(!f.absent);
    QCOMPARE(f.scoredLoci, 2);
    QVERIFY(f.alleles[0].sameAs(n(1)));
    QVERIFY(f.alleles[3].sameAs(n(3)));
    QVERIFY(c.females[1].alleles[0].sameAs(n(1))); // a female's second position reads the same

    // An ID with no row is absent, yet it still carries four cells, two per locus.
    QVERIFY(c.females[2].absent);
    QCOMPARE(c.females[2].scoredLoci, 0);
    QCOMPARE(c.females[2].alleles.size(), std::size_t(4));

    // M1 has three present cells, which gives two scored loci.
    QCOMPARE(c.males[0].scoredLoci, 2); // 3 cells
    QCOMPARE(c.males[1].scoredLoci, 1);
    QCOMPARE(c.males[2].scoredLoci, 0); // 1 cell
    QVERIFY(!c.males[2].absent);

    // F1 (1 2 / 3 3) and M1 (1 1 / - 4): locus 2 is left out, locus 1 shares 1 of 2.
    QCOMPARE(pairDistance(f, c.males[0]), 0.693f);
    // F1 and M2: only locus 2 compared, 3 3 against 5 6 shares nothing.
    QCOMPARE(pairDistance(f, c.males[1]), 10.0f);
}

// With no rows, every requested ID comes back absent, and propSA gives 0 for two absent
// candidates. d.at takes the female index first, then the male index.
void tst_Relatedness::getAllelesWithoutRows() {
    const CandidateGenotypes c = getAlleles({}, GenotypeLayout{3, 1, 0}, {"A"}, {"B", "C"});
    QVERIFY(c.females[0].absent && c.males[0].absent && c.males[1].absent);
    QCOMPARE(c.males[1].scoredLoci, 0);
    const DistanceMatrix d = propSA(c);
    QCOMPARE(d.at(0, 0), 0.0f); // two absent candidates share everything
    QCOMPARE(d.at(0, 1), 0.0f);
}

// A locus counts only when both sides have both cells, and no compared locus gives distance 0. An
// absent genotype shares everything with zeros and empty texts and nothing with other values.
void tst_Relatedness::pairDistances_data() {
    QTest::addColumn<Genotype>("female");
    QTest::addColumn<Genotype>("male");
    QTest::addColumn<float>("distance");

    const Genotype absent = Genotype::absentGenotype(2);
    QTest::newRow("no loci") << Genotype() << Genotype() << 0.0f;
    QTest::newRow("5 of 6") << genotype({n(1), n(2), n(3), n(4), n(5), n(5)})
                            << genotype({n(1), n(2), n(3), n(4), n(5), n(6)}) << 0.182f;
    QTest::newRow("all missing against scored") << genotype({missing, missing, missing, missing})
                                                << genotype({n(1), n(2), n(3), n(4)}) << 0.0f;
    QTest::newRow("scored at different loci") << genotype({n(1), n(2), missing, missing})
                                              << genotype({missing, missing, n(3), n(4)}) << 0.0f;
    QTest::newRow("absent against non-zero alleles")
        << absent << genotype({n(1), n(2), t("A"), t("B")}) << 10.0f;
    QTest::newRow("absent against zeros and empty texts")
        << absent << genotype({n(0), n(0), t(""), t("")}) << 0.0f;
    // Locus 1 is skipped because of the missing cell; locus 2's 2 and 3 share nothing with the
    // absent side, so the distance is 10.
    QTest::newRow("absent against missing")
        << absent << genotype({missing, n(1), n(2), n(3)}) << 10.0f;
    // Case matters: only b is shared, so 1 of 2 gives 0.693.
    QTest::newRow("texts with case")
        << genotype({t("a"), t("b")}) << genotype({t("A"), t("b")}) << 0.693f;
}

Q_DECLARE_METATYPE(Genotype)

void tst_Relatedness::pairDistances() {
    QFETCH(Genotype, female);
    QFETCH(Genotype, male);
    QTEST(pairDistance(female, male), "distance");
}

// A layout with zero loci makes every genotype present but unscored, so every distance is 0.
void tst_Relatedness::propSAFillsMatrix() {
    // With no loci every distance is 0 and nobody is scored.
    const QList<QVariantList> rows{{"F", "x"}, {"M", "y"}};
    const CandidateGenotypes c = getAlleles(rows, GenotypeLayout{0, 1, 0}, {"F", "F"}, {"M", "Q"});
    QCOMPARE(c.females[0].scoredLoci, 0);
    QVERIFY(!c.females[0].absent);
    const DistanceMatrix d = propSA(c);
    // Positions count the duplicated F, and males count Q, which has no row.
    QCOMPARE(d.positions(), 2);
    QCOMPARE(d.males(), 2);
    for (int f = 0; f < 2; ++f) {
        for (int m = 0; m < 2; ++m)
            QCOMPARE(d.at(f, m), 0.0f);
    }
    // The caller builds the scored flag from both sides having a scored locus. Distance 0 would
    // read 1.000, but the flag turns it into NA.
    QCOMPARE(::relatednessText(relatednessOfDistance(d.at(0, 0)),
                               c.females[0].scoredLoci > 0 && c.males[0].scoredLoci > 0),
             QString("NA"));
}

// Generates main with a QCoreApplication and no GUI. The .moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_Relatedness)
#include "tst_relatedness.moc"
