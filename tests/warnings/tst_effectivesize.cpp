#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "pairing/GenotypeCodes.h"
#include "warnings/ChiSquare.h"
#include "warnings/GeneticSummary.h"
#include "warnings/LinkageDisequilibriumNe.h"

#include "GeneticsTable.h"
#include "TestDatabases.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two loci, six animals, worked by hand. With x the copies of 101 at the first locus and y those
// of 200 at the second, the animals are (x, y) = (2, 2), (1, 2), (0, 2), (0, 0), (1, 0), (0, 0).
// Both loci have two alleles, so each counts 1 independent allele and n = 1; S = 6.
//   p(101) = 4/12 = 1/3, h(101) = 1/6; p(200) = 6/12 = 1/2, h(200) = 3/6 = 1/2.
//   sum x y = 4 + 2 = 6; Delta = (6/12 - 2 x 1/3 x 1/2) x 6/5 = (1/2 - 1/3) x 6/5 = 1/5.
//   var(101) = 1/3 x 2/3 + 1/6 - 1/9 = 5/18; var(200) = 1/4 + 1/2 - 1/4 = 1/2.
//   r^2 = (1/25) / (5/18 x 1/2) = 36/125 = 0.288000; the other three allele pairs give the same
//   r^2 (the other allele's copies are 2 - x), so the locus pair's mean is 0.288000.
//   S < 30: E(r^2) = 0.0018 + 0.907/6 + 4.44/36 = 0.0018 + 0.151167 + 0.123333 = 0.276300.
//   r^2' = 0.288 - 0.2763 = 0.0117;
//   Ne = (0.308 + sqrt(0.308^2 - 2.08 x 0.0117)) / (2 x 0.0117)
//      = (0.308 + sqrt(0.094864 - 0.024336)) / 0.0234 = (0.308 + 0.265571) / 0.0234 = 24.5.
//   n = 1: the chi-square quantiles 0.000982 and 5.023886 (tables) give r^2 from 0.057326 to
//   293.3; the low end is below E (Ne inf), the high end leaves a negative root (taken as 0):
//   Ne = 0.308 / (2 x 293.0) = 0.0.
const QStringList handWorked{"101/101 200/200", "101/103 200/200", "103/103 200/200",
                             "103/103 204/204", "101/103 204/204", "103/103 204/204"};
const QString handWorkedRow = "6.0,2,1,0.288000,0.276300,24.5,0.0,inf";

// One animal a line, one locus a cell: "101/103", "101/-" a lone allele, "-" not typed.
GenotypeCodes codesOf(const QStringList& animals) {
    const int loci = animals.isEmpty() ? 0 : int(animals.first().split(' ').size());
    GenotypeCodes codes(loci);
    for (const QString& line : animals) {
        QVariantList cells;
        for (const QString& cell : line.split(' ')) {
            const QStringList alleles = cell.split('/');
            for (int k = 0; k < 2; ++k) {
                const QString v = alleles.value(k, "-");
                cells.append(v == "-" ? QVariant() : QVariant(v.toInt()));
            }
        }
        codes.addRow(cells);
    }
    return codes;
}

// The estimate as pairloom-cli effective-size prints it, without population and cohort.
QString rowText(const LinkageDisequilibriumNe::Estimate& estimate) {
    const QString csv = GeneticSummary::effectiveSizesCsv({{"", std::nullopt, estimate}});
    return csv.split('\n').at(1).mid(QString(",all,").size());
}

int runCommand(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    const int status = runEffectiveSizeCommand(args, o, e);
    o.flush();
    e.flush();
    return status;
}

const QString header =
    "population,cohort,samples,loci,comparisons,r2,r2_expected,ne,ne_low,ne_high\n";

} // namespace

class TestEffectiveSize : public QObject {
    Q_OBJECT

private slots:
    void estimates_data();
    void estimates();
    void chiSquareQuantiles();
    void groupsOfTheSummary();
    void commandOnTheDemo();
    void refusals_data();
    void refusals();

private:
    QTemporaryDir m_dir;
};

void TestEffectiveSize::estimates_data() {
    QTest::addColumn<QStringList>("animals");
    QTest::addColumn<double>("cutOff");
    QTest::addColumn<QString>("expected"); // samples,loci,comparisons,r2,r2_expected,ne,low,high

    QTest::newRow("hand-worked") << handWorked << 0.02 << handWorkedRow;
    // A third locus with one allele takes no part.
    QStringList monomorphic;
    for (const QString& a : handWorked)
        monomorphic << a + " 7/7";
    QTest::newRow("monomorphic locus") << monomorphic << 0.02 << handWorkedRow;
    // Animals typed at one locus only, one with a lone allele and one with nothing, count at no
    // pair of loci: the hand-worked numbers again (were they counted, p and S would change).
    QTest::newRow("missing genotypes")
        << handWorked + QStringList{"101/101 -", "- 204/204", "101/- 200/204", "- -"} << 0.02
        << handWorkedRow;
    // At 0.4, 101 (1/3) is left out of the first locus, which keeps one allele and takes no
    // part: one locus, no pair of loci, no S.
    QTest::newRow("one allele left after the cut-off") << handWorked << 0.4 << ",1,0,,,,,";
    // Both loci have two alleles, but no pair of loci has two animals typed at both.
    QTest::newRow("one animal") << QStringList{"101/103 200/204"} << 0.02 << ",2,0,,,,,";
    // Animals 1, 2 and 4 of the hand-worked example: S = 3 is too few for an estimate.
    QTest::newRow("three animals")
        << QStringList{handWorked[0], handWorked[1], handWorked[3]} << 0.02 << "3.0,2,1,,,,,";
    // Three loci of three and four alleles, with gaps: tests/warnings/ld_ne_reference.py. At
    // 0.05 allele 9 of the first locus (1 copy in 22) is left out, so the locus still counts 3
    // independent alleles; its ne and ne_low are below 4, where the root is taken as 0.
    const QStringList multi{"1/2 5/6 7/7", "1/3 5/5 7/8", "2/3 6/6 8/8", "1/1 5/7 7/9",
                            "2/2 6/7 8/9", "3/3 5/6 -",   "1/2 7/7 7/8", "2/3 5/6 9/9",
                            "1/9 - 7/7",   "3/3 6/6 8/9", "1/2 5/7 7/8", "- 6/7 8/8"};
    QTest::newRow("multi-allelic, no cut-off")
        << multi << 0.0 << "10.0,3,16,0.227428,0.136900,1.7,0.4,inf";
    QTest::newRow("multi-allelic, 0.05")
        << multi << 0.05 << "10.0,3,16,0.229830,0.136900,1.7,0.4,inf";
}

void TestEffectiveSize::estimates() {
    QFETCH(QStringList, animals);
    QFETCH(double, cutOff);
    QFETCH(QString, expected);
    const GenotypeCodes codes = codesOf(animals);
    QCOMPARE(rowText(LinkageDisequilibriumNe(cutOff).estimate(codes, 0, codes.rowCount())),
             expected);
}

// Against printed tables of the chi-square distribution, and ld_ne_reference.py for many
// degrees of freedom.
void TestEffectiveSize::chiSquareQuantiles() {
    QCOMPARE(QString::number(ChiSquare::quantile(0.025, 1), 'f', 6), QString("0.000982"));
    QCOMPARE(QString::number(ChiSquare::quantile(0.975, 1), 'f', 4), QString("5.0239"));
    QCOMPARE(QString::number(ChiSquare::quantile(0.025, 10), 'f', 3), QString("3.247"));
    QCOMPARE(QString::number(ChiSquare::quantile(0.975, 10), 'f', 3), QString("20.483"));
    QCOMPARE(QString::number(ChiSquare::quantile(0.025, 100), 'f', 3), QString("74.222"));
    QCOMPARE(QString::number(ChiSquare::quantile(0.975, 100), 'f', 3), QString("129.561"));
    QCOMPARE(QString::number(ChiSquare::quantile(0.025, 79800), 'f', 1), QString("79018.9"));
    QCOMPARE(QString::number(ChiSquare::quantile(0.975, 79800), 'f', 1), QString("80584.9"));
}

// The groups are those of the summary's first table: per population its cohorts, then "all";
// populations without regard to letter case, named by the first spelling in code-point order.
void TestEffectiveSize::groupsOfTheSummary() {
    ScratchDatabase scratch("sqlite");
    {
        MatingDatabase db;
        db.open(scratch.location());
        QStringList rows;
        for (int a = 0; a < handWorked.size(); ++a)
            rows << QString("A%1 Lake 2020 ").arg(a) + QString(handWorked[a]).replace('/', ' ');
        rows << "A9 LAKE 2020 - - - -" // not genotyped
             << "R1 river 2021 101 103 200 204";
        fillGeneticsTable(db, {"Long Integer", "Long Integer"}, rows);
    }
    const auto sizes = GeneticSummary::calculateEffectiveSizes(
        geneticsTableSettings(scratch.location(), 2, true, true), 0.02);
    QCOMPARE(GeneticSummary::effectiveSizesCsv(sizes),
             header + "LAKE,2020," + handWorkedRow + "\nLAKE,all," + handWorkedRow +
                 "\nriver,2021,,2,0,,,,,\nriver,all,,2,0,,,,,\n");
}

// On the demo database: the summary's groups in its order, and the cut-off changes the estimate.
void TestEffectiveSize::commandOnTheDemo() {
    const QString settings = m_dir.filePath("demo");
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(runDemoDatabaseCommand({m_dir.filePath("demo.sqlite"), "--settings-dir", settings},
                                        o, e),
                 0);
    }
    QString summary, err;
    {
        QTextStream o(&summary), e(&err);
        QCOMPARE(runSummaryCommand({"--settings-dir", settings}, o, e), 0);
        o.flush();
    }
    QString atDefault, atZero, atFive;
    QCOMPARE(runCommand({"--settings-dir", settings}, &atDefault, &err), 0);
    QCOMPARE(runCommand({"--settings-dir", settings, "--pcrit", "0"}, &atZero, &err), 0);
    QCOMPARE(runCommand({"--settings-dir", settings, "--pcrit", "0.05"}, &atFive, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(atDefault.startsWith(header));
    const QStringList groups = summary.split('\n', Qt::SkipEmptyParts).mid(1);
    const QStringList rows = atDefault.split('\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(rows.size(), groups.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList fields = rows[i].split(',');
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields.mid(0, 2), groups[i].split(',').mid(0, 2));
        QVERIFY2(!fields[7].isEmpty(), qPrintable(rows[i])); // 12 loci, 20 animals a cohort
    }
    QVERIFY(atZero != atDefault);
    QVERIFY(atFive != atDefault);
}

void TestEffectiveSize::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut-off above 0.5") << QStringList{"--pcrit", "0.6"} << "--pcrit";
    QTest::newRow("negative cut-off") << QStringList{"--pcrit", "-0.01"} << "--pcrit";
    QTest::newRow("cut-off not a number") << QStringList{"--pcrit", "rare"} << "--pcrit";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
    QTest::newRow("no database settings")
        << QStringList{"--settings-dir", "/nonexistent/pairloom"} << "database settings";
}

void TestEffectiveSize::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    if (!args.contains("--settings-dir"))
        args << "--settings-dir" << m_dir.filePath("demo");
    QString out, err;
    QCOMPARE(runCommand(args, &out, &err), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(out, QString());
}

QTEST_GUILESS_MAIN(TestEffectiveSize)
#include "tst_effectivesize.moc"
