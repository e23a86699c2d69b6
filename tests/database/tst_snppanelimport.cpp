/*
 * Tests that GenotypeImport reads SNP panels in wide, counts, PLINK ped, VCF and BCF layouts into
 * a genetics table of ID, Population, Sex, Cohort, one column pair a locus and Comments, and that
 * the import-genotypes command refuses files given the wrong format. parseCall and guessFormat are
 * checked on their own; layouts and the alleles and populations files run against a scratch SQLite
 * database, while tooManyLoci runs on every test engine. Fixture files come from the folder named
 * by PAIRLOOM_TEST_DATA, and files written during a test go to a temporary folder the test object
 * owns.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/imports/GenotypeImport.h"
#include "database/imports/SnpPanel.h"

#include "TestDatabases.h"

#include <QTemporaryDir>
#include <QtTest>

#include <htslib/hts.h>
#include <htslib/vcf.h>

namespace {

// Path of a shared fixture file under the folder set in PAIRLOOM_TEST_DATA.
QString fixture(const QString& name) {
    return qEnvironmentVariable("PAIRLOOM_TEST_DATA") + "/database/fixtures/" + name;
}

struct Run {
    // Stays -1 unless the command has run.
    int status = -1;
    QString out;
    QString err;
};

Run importGenotypes(const QStringList& args) {
    Run r;
    QTextStream o(&r.out);
    QTextStream e(&r.err);
    r.status = runImportGenotypesCommand(args, o, e);
    // Flushed so text the streams still buffer reaches out and err before they are returned.
    o.flush();
    e.flush();
    return r;
}

// A table's rows, one line a row in sorted order, cells separated by "|", nulls as "-".
QStringList rowsOf(MatingDatabase& db, const QString& table) {
    QStringList lines;
    // The table name is quoted as an identifier in the query.
    for (const DbRow& row : db.query("SELECT * FROM \"" + table + "\"")) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.isNull() ? QString("-") : cell.toString());
        lines << cells.join('|');
    }
    // Sorted so the comparison does not depend on the order the engine returns rows in.
    lines.sort();
    return lines;
}

QStringList columnsOf(MatingDatabase& db, const QString& table) {
    QStringList columns;
    for (const ColumnInfo& c : db.columns(table))
        columns << c.name;
    return columns;
}

// For loci rs1 and rs2 this gives ID, Population, Sex, Cohort, rs1_1, rs1_2, rs2_1, rs2_2 and
// Comments.
QStringList panelColumns(const QStringList& loci) {
    QStringList columns{"ID", "Population", "Sex", "Cohort"};
    for (const QString& locus : loci)
        columns << locus + "_1" << locus + "_2";
    return columns << "Comments";
}

// A BCF file with the records of a VCF file, written through htslib.
bool convertToBcf(const QString& vcf, const QString& bcf) {
    htsFile* in = hts_open(vcf.toLocal8Bit().constData(), "r");
    // The wb mode opens the output for binary BCF.
    htsFile* out = hts_open(bcf.toLocal8Bit().constData(), "wb");
    // ok turns false at the first failing step and from then on stops every read and write.
    bool ok = in && out;
    bcf_hdr_t* header = ok ? bcf_hdr_read(in) : nullptr;
    ok = ok && header && bcf_hdr_write(out, header) == 0;
    bcf1_t* record = bcf_init();
    // Copies record by record for as long as bcf_read returns 0.
    while (ok && bcf_read(in, header, record) == 0)
        ok = bcf_write(out, header, record) == 0;
    // Each handle is freed only if it was made; closing the output can fail as it flushes, so its
    // result joins ok.
    bcf_destroy(record);
    if (header)
        bcf_hdr_destroy(header);
    if (in)
        hts_close(in);
    if (out)
        ok = hts_close(out) == 0 && ok;
    return ok;
}

} // namespace

// SNP panels in the layouts SNP pipelines write, read into genetics tables; files given to the
// wrong layout and panels wider than the engine's tables refused.
class TestSnpPanelImport : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so each one fails at once when the temporary folder could not be
    // made.
    void init() { QVERIFY(m_dir.isValid()); }
    void calls_data();
    void calls();
    void layouts_data();
    void layouts();
    void countsWithAllelesFile();
    void vcfPopulations();
    void multiallelicNamedOnStandardError();
    void formatGuessed_data();
    void formatGuessed();
    void refused_data();
    void refused();
    void tooManyLoci_data() { addEngineColumn(); }
    void tooManyLoci();

private:
    // Aborts the whole run on a failed or short write; returns the file's full path in the
    // temporary folder.
    QString write(const QString& name, const QByteArray& content) {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the test file");
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

void TestSnpPanelImport::calls_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("call");
    // Two single-letter alleles with no separator, or separated by a slash, colon or space.
    QTest::newRow("AG") << "AG"
                        << "A"
                        << "G" << true;
    QTest::newRow("A/G") << "A/G"
                         << "A"
                         << "G" << true;
    QTest::newRow("A:G") << "A:G"
                         << "A"
                         << "G" << true;
    QTest::newRow("A G") << "A G"
                         << "A"
                         << "G" << true;
    // Alleles longer than one letter are read when a separator divides them.
    QTest::newRow("longer alleles") << "TTA/T"
                                    << "TTA"
                                    << "T" << true;
    // Each missing notation parses as a call with both alleles empty, A/0 included, where only one
    // allele is missing.
    for (const char* missing : {"00", "0", "--", "NA", "na", "./.", "", "0/0", "A/0"})
        QTest::newRow(qPrintable(QString("missing \"%1\"").arg(missing))) << missing << ""
                                                                          << "" << true;
    // Three letters without a separator, or three alleles, are not calls.
    QTest::newRow("three letters") << "AGT"
                                   << ""
                                   << "" << false;
    QTest::newRow("two separators") << "A/G/T"
                                    << ""
                                    << "" << false;
}

void TestSnpPanelImport::calls() {
    QFETCH(QString, cell);
    QString first, second;
    QTEST(SnpPanelReader::parseCall(cell, first, second), "call");
    QTEST(first, "first");
    QTEST(second, "second");
}

void TestSnpPanelImport::layouts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("loci");
    QTest::addColumn<QStringList>("rows");
    // Calls in every notation; "tri" has three alleles, "mono" one; rs1 and rs2 are missing in
    // some animals, in both columns.
    QTest::newRow("wide") << "snp_wide.csv" << QStringList{"rs1", "rs2", "tri", "mono"}
                          << QStringList{"W1|North|-|-|A|G|A|G|A|C|T|T|-",
                                         "W2|North|-|-|A|G|G|G|C|G|T|T|-",
                                         "W3|South|-|-|G|G|-|-|A|A|T|T|-",
                                         "W4|South|-|-|A|G|-|-|G|C|T|T|-",
                                         "W5|South|-|-|-|-|-|-|G|G|T|T|-",
                                         "W6|North|-|-|-|-|-|-|A|C|T|T|-"};
    // Copies of the second allele named in the row under the header.
    QTest::newRow("counts") << "snp_counts.csv" << QStringList{"rs1", "rs2", "rs3"}
                            << QStringList{
                                   "C1|North|-|-|A|A|C|T|A|A|-", "C2|North|-|-|A|G|-|-|G|G|-",
                                   "C3|South|-|-|G|G|-|-|G|A|-", "C4|South|-|-|-|-|T|T|G|A|-"};
    // The .map lists its loci out of chromosome and position order: its row i still names the
    // .ped's column pair i.
    QTest::newRow("ped") << "snp_plink.ped" << QStringList{"rs30", "rs10", "rs20"}
                         << QStringList{"P1|North|-|-|A|A|C|T|G|G|-", "P2|North|-|-|A|G|-|-|G|T|-",
                                        "P3|South|-|-|G|G|T|T|T|T|-"};
    // rs2 (three alleles) is skipped; a record without an ID is named by its place; rs4 is
    // monomorphic (no ALT).
    const QStringList vcfRows{"V1|-|-|-|A|A|-|-|T|T|-", "V2|-|-|-|A|G|G|T|T|T|-",
                              "V3|-|-|-|G|G|T|T|T|T|-"};
    // vcf and bcf expect the same loci and rows; the bcf row names no fixture, and layouts
    // converts snp.vcf instead.
    QTest::newRow("vcf") << "snp.vcf" << QStringList{"rs1", "1:300", "rs4"} << vcfRows;
    QTest::newRow("bcf") << "bcf" << QStringList{"rs1", "1:300", "rs4"} << vcfRows;
}

void TestSnpPanelImport::layouts() {
    QFETCH(QString, file);
    QFETCH(QStringList, loci);
    QString path = fixture(file);
    // The BCF is made from snp.vcf in the temporary folder through htslib.
    if (file == "bcf") {
        path = m_dir.filePath("snp.bcf");
        QVERIFY(convertToBcf(fixture("snp.vcf"), path));
    }
    ScratchDatabase scratch("sqlite");
    MatingDatabase db;
    db.open(scratch.location());
    // No options, so the layout is guessed from the file.
    const TableImport::Result result = GenotypeImport::import(db, path, "Panel", {});
    QVERIFY2(result.ok, qPrintable(result.message));
    // Columns come in panel order, each locus as its _1 and _2 pair; every expected row leaves
    // Sex, Cohort and Comments null.
    QCOMPARE(columnsOf(db, "Panel"), panelColumns(loci));
    QTEST(rowsOf(db, "Panel"), "rows");
}

void TestSnpPanelImport::countsWithAllelesFile() {
    // K2 leaves rs2 empty; no row under the header names the alleles, so they come from the
    // alleles file.
    const QString panel = write("counts.csv", "ID,rs1,rs2\nK1,0,2\nK2,1,\n");
    // The alleles file lists rs2 as RS2 and in another order; the expected rows show it still
    // matched.
    const QString alleles = write("alleles.txt", "RS2,C,T\nrs1,A,G\n");
    ScratchDatabase scratch("sqlite");
    MatingDatabase db;
    db.open(scratch.location());
    GenotypeImport::Options options;
    options.format = GenotypeImport::Format::Counts;
    options.allelesFile = alleles;
    const TableImport::Result result = GenotypeImport::import(db, panel, "Panel", options);
    QVERIFY2(result.ok, qPrintable(result.message));
    // K1 has 0 copies of G for rs1, giving A A, and 2 copies of T for rs2, giving T T; K2 has 1
    // copy, giving A G, and its empty count becomes null.
    QCOMPARE(rowsOf(db, "Panel"), (QStringList{"K1|-|-|-|A|A|T|T|-", "K2|-|-|-|A|G|-|-|-"}));

    // An alleles file without rs2 refuses the panel and names the locus.
    const QString incomplete = write("incomplete.txt", "rs1,A,G\n");
    options.allelesFile = incomplete;
    const TableImport::Result refused = GenotypeImport::import(db, panel, "Other", options);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.message, panel + ": the alleles file does not name the alleles of \"rs2\"");
}

void TestSnpPanelImport::vcfPopulations() {
    // V1 is given as in the VCF, v3 in lower case, and V2 has no entry.
    const QString populations = write("populations.csv", "V1,Lake\nv3,River\n");
    ScratchDatabase scratch("sqlite");
    MatingDatabase db;
    db.open(scratch.location());
    GenotypeImport::Options options;
    options.populationsFile = populations;
    const TableImport::Result result =
        GenotypeImport::import(db, fixture("snp.vcf"), "Panel", options);
    QVERIFY2(result.ok, qPrintable(result.message));
    // V3 still gets River despite the case, and V2's Population stays null.
    QCOMPARE(db.query("SELECT \"ID\", \"Population\" FROM \"Panel\" ORDER BY 1"),
             (QList<DbRow>{{"V1", "Lake"}, {"V2", QVariant()}, {"V3", "River"}}));
}

// Each multiallelic record skipped is named on standard error; the import still succeeds.
void TestSnpPanelImport::multiallelicNamedOnStandardError() {
    const QString database = m_dir.filePath("vcf.sqlite");
    const Run run = importGenotypes({fixture("snp.vcf"), database, "--table", "Panel"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, "import-genotypes: " + fixture("snp.vcf") +
                          ": skipped the record rs2 (1:200, 3 alleles): only biallelic records "
                          "are read\n");
    // 3 rows with 11 columns: the 4 leading columns, 3 loci as 6 columns and Comments.
    QCOMPARE(run.out, QString("Imported 3 rows with 11 columns into the table \"Panel\"\n"));
}

void TestSnpPanelImport::formatGuessed_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    // Two-letter calls under locus names make a wide panel.
    QTest::newRow("wide") << QByteArray("ID,rs1\nA1,AG\nA2,00\n")
                          << int(GenotypeImport::Format::Wide);
    // The row under the header names the alleles and the next holds a count, so the counts layout
    // is chosen.
    QTest::newRow("counts") << QByteArray("ID,Population,rs1\n,,A/G\nA1,P,1\n")
                            << int(GenotypeImport::Format::Counts);
    // Two-digit numbers could be calls, but a column of numbers is an ordinary CSV.
    QTest::newRow("CSV of allele codes")
        << QByteArray("ID,L1a,L1b\nA1,12,14\nA2,11,12\n") << int(GenotypeImport::Format::Csv);
}

void TestSnpPanelImport::formatGuessed() {
    QFETCH(QByteArray, content);
    QTEST(int(GenotypeImport::guessFormat(QString::fromUtf8(content))), "format");
}

void TestSnpPanelImport::refused_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("problem");
    // Each SNP layout given under another format is refused, naming the layout found and the
    // --format to use.
    QTest::newRow(".ped as CSV") << fixture("snp_plink.ped") << "csv"
                                 << fixture("snp_plink.ped") +
                                        " holds a SNP panel (ped layout), not csv: read it with "
                                        "--format ped";
    QTest::newRow("VCF as GenePop")
        << fixture("snp.vcf") << "genepop"
        << fixture("snp.vcf") + " holds a SNP panel (vcf layout), not genepop: read it "
                                "with --format vcf";
    QTest::newRow("wide as CSV") << fixture("snp_wide.csv") << "csv"
                                 << fixture("snp_wide.csv") +
                                        " holds a SNP panel (wide layout), not csv: read it with "
                                        "--format wide";
    QTest::newRow("bad call") << "bad.csv"
                              << "wide"
                              << "bad.csv line 3: expected a call such as AG or A/G at locus "
                                 "\"rs1\", found \"AGT\"";
}

void TestSnpPanelImport::refused() {
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(QString, problem);
    if (file == "bad.csv") {
        file = write(file, "ID,rs1\nA1,AG\nA2,AGT\n");
        // The placeholder name in the message is replaced by the written file's full path.
        problem.replace("bad.csv", file);
    }
    const QString database = m_dir.filePath("refused.sqlite");
    const Run run = importGenotypes({file, database, "--table", "Panel", "--format", format});
    // Refusals exit with status 2 and print one line prefixed with the command name.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err, "import-genotypes: " + problem + "\n");
    QVERIFY(!QFile::exists(database)); // nothing is left behind
}

// Columns: ID, Population, Sex, Cohort, Comments and two a locus. SQLite holds 2,000 columns
// (997 loci), PostgreSQL 1,600 (797 loci); one locus more is refused before a table is made.
void TestSnpPanelImport::tooManyLoci() {
    QFETCH(QString, engine);
    // Columns number 2 × loci + 5: 997 loci need 1,999 of SQLite's 2,000 and 797 loci need 1,599
    // of PostgreSQL's 1,600.
    const int most = engine == "postgres" ? 797 : 997;
    // Builds a one-animal panel with loci s0 onward, each called AG, written under a name that
    // carries the locus count.
    auto panel = [&](int loci) {
        QByteArray header = "ID", row = "A1";
        for (int l = 0; l < loci; ++l) {
            header += ",s" + QByteArray::number(l);
            row += ",AG";
        }
        return write(QString("panel%1.csv").arg(loci), header + "\n" + row + "\n");
    };
    ScratchDatabase scratch(engine);
    MatingDatabase db;
    db.open(scratch.location());
    const QString wide = panel(most + 1);
    const TableImport::Result refused = GenotypeImport::import(db, wide, "Wide", {});
    QVERIFY(!refused.ok);
    // The message's column count 2 × most + 7 is the same formula for most + 1 loci: 998 loci need
    // 2,001 columns on SQLite.
    QCOMPARE(refused.message,
             QString("%1: %2 loci need %3 columns, and a table on %4 holds at most %5: at most "
                     "%6 loci fit")
                 .arg(wide)
                 .arg(most + 1)
                 .arg(2 * most + 7)
                 .arg(engine == "postgres" ? "PostgreSQL" : "SQLite")
                 .arg(engine == "postgres" ? 1600 : 2000)
                 .arg(most));
    // The refusal comes before any table is made.
    QVERIFY(!db.tableExists("Wide"));
    // Exactly the largest count that fits still imports.
    const TableImport::Result fits = GenotypeImport::import(db, panel(most), "Fits", {});
    QVERIFY2(fits.ok, qPrintable(fits.message));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this file.
QTEST_GUILESS_MAIN(TestSnpPanelImport)
#include "tst_snppanelimport.moc"
