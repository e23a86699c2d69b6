#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/imports/GenAlExReader.h"
#include "database/imports/GenePopReader.h"
#include "database/imports/GenotypeImport.h"

#include "TestDatabases.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString fixture(const QString& name) {
    return qEnvironmentVariable("PAIRLOOM_TEST_DATA") + "/database/fixtures/" + name;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run importGenotypes(const QStringList& args) {
    Run r;
    QTextStream o(&r.out);
    QTextStream e(&r.err);
    r.status = runImportGenotypesCommand(args, o, e);
    o.flush();
    e.flush();
    return r;
}

// A table's rows as text, one line a row in sorted order (the same on every engine), cells
// separated by "|", nulls as "-".
QStringList rowsOf(MatingDatabase& db, const QString& table) {
    QStringList lines;
    for (const DbRow& row : db.query("SELECT * FROM \"" + table + "\"")) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.isNull() ? QString("-") : cell.toString());
        lines << cells.join('|');
    }
    lines.sort();
    return lines;
}

QStringList columnsOf(MatingDatabase& db, const QString& table) {
    QStringList columns;
    for (const ColumnInfo& c : db.columns(table))
        columns << c.name + ":" + c.typeName;
    return columns;
}

// The columns both fixtures give: three loci, written by hand.
const QStringList troutColumns{"ID:Text",
                               "Population:Text",
                               "Sex:Text",
                               "Cohort:Long Integer",
                               "Omy77_1:Long Integer",
                               "Omy77_2:Long Integer",
                               "Ots1_1:Long Integer",
                               "Ots1_2:Long Integer",
                               "Ssa85_1:Long Integer",
                               "Ssa85_2:Long Integer",
                               "Comments:Text"};

} // namespace

// GenePop and GenAlEx files read into genetics tables, malformed files refused with their line,
// and the import-genotypes command.
class TestGenotypeImport : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void genePopFixture_data() { addEngineColumn(); }
    void genePopFixture();
    void genePopLineEnds_data();
    void genePopLineEnds();
    void genAlExFixture_data();
    void genAlExFixture();
    void formatGuessed_data();
    void formatGuessed();
    void malformed_data();
    void malformed();
    void command_data();
    void command();

private:
    QString write(const QString& name, const QByteArray& content) {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the test file");
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

// trout.gen: loci one a line and comma-separated, blocks named by "Pop" alone (Pop 1), by
// "POP Hatchery" and by "pop" again (Pop 3, its place in the file), 6-digit genotypes, a
// half-missing genotype (120000), missing ones as 000000 and 0, a tab between genotypes.
void TestGenotypeImport::genePopFixture() {
    QFETCH(QString, engine);
    ScratchDatabase scratch(engine);
    MatingDatabase db;
    db.open(scratch.location());
    const TableImport::Result result =
        GenotypeImport::import(db, fixture("trout.gen"), "Trout", {});
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(result.message, QString("Imported 6 rows with 11 columns into the table \"Trout\""));
    QCOMPARE(columnsOf(db, "Trout"), troutColumns);
    QCOMPARE(rowsOf(db, "Trout"), (QStringList{
                                      "HB-01|Hatchery|-|-|118|120|88|88|103|105|-",
                                      "LC-01|Pop 1|-|-|120|124|88|88|101|103|-",
                                      "LC-02|Pop 1|-|-|120|-|90|92|-|-|-",
                                      "LC-03|Pop 1|-|-|122|124|88|90|-|-|-",
                                      "WR-1|Pop 3|-|-|124|124|90|90|101|103|-",
                                      "hb-02|Hatchery|-|-|118|118|92|92|101|101|-",
                                  }));

    // Names given on the command line replace every block's name, in order.
    GenotypeImport::Options names;
    names.populationNames = {"Lake", "Hatchery", "Wild"};
    const TableImport::Result named =
        GenotypeImport::import(db, fixture("trout.gen"), "Named", names);
    QVERIFY2(named.ok, qPrintable(named.message));
    QCOMPARE(db.query("SELECT DISTINCT \"Population\" FROM \"Named\" ORDER BY 1"),
             (QList<DbRow>{{"Hatchery"}, {"Lake"}, {"Wild"}}));
}

// Old Mac files end lines with CR alone; Windows ones with CR LF: both read as LF does.
void TestGenotypeImport::genePopLineEnds_data() {
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR") << QByteArray("\r");
    QTest::newRow("CR LF") << QByteArray("\r\n");
}

void TestGenotypeImport::genePopLineEnds() {
    QFETCH(QByteArray, lineEnd);
    QFile original(fixture("trout.gen"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray content = original.readAll().replace("\r\n", "\n");
    const QString converted = write("converted.gen", QByteArray(content).replace("\n", lineEnd));
    ScratchDatabase scratch(QStringLiteral("sqlite"));
    MatingDatabase db;
    db.open(scratch.location());
    const TableImport::Result asLf = GenotypeImport::import(db, fixture("trout.gen"), "Lf", {});
    const TableImport::Result result = GenotypeImport::import(db, converted, "Converted", {});
    QVERIFY2(asLf.ok && result.ok, qPrintable(result.message));
    QCOMPARE(rowsOf(db, "Converted"), rowsOf(db, "Lf"));
}

void TestGenotypeImport::genAlExFixture_data() {
    QTest::addColumn<QChar>("separator");
    QTest::newRow("comma-separated") << QChar(',');
    QTest::newRow("tab-separated") << QChar('\t');
}

// trout_genalex.csv as a spreadsheet saves it: every row as wide as the widest, CR LF.
void TestGenotypeImport::genAlExFixture() {
    QFETCH(QChar, separator);
    const QString path =
        write("trout.txt", QString::fromUtf8(fileBytes(fixture("trout_genalex.csv")))
                               .replace(',', separator)
                               .toUtf8());
    ScratchDatabase scratch("sqlite");
    MatingDatabase db;
    db.open(scratch.location());
    const TableImport::Result result = GenotypeImport::import(db, path, "Trout", {});
    QVERIFY2(result.ok, qPrintable(result.message));
    QCOMPARE(columnsOf(db, "Trout"), troutColumns);
    QCOMPARE(rowsOf(db, "Trout"), (QStringList{
                                      "HB-01|Hatchery|-|-|118|120|88|88|103|105|-",
                                      "HB-02|Hatchery|-|-|118|118|92|92|101|101|-",
                                      "LC-01|Lake|-|-|120|124|88|88|101|103|-",
                                      "LC-02|Lake|-|-|120|-|90|92|-|-|-",
                                      "LC-03|Lake|-|-|122|124|88|90|-|-|-",
                                  }));
}

void TestGenotypeImport::formatGuessed_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    QTest::newRow("GenePop") << fileBytes(fixture("trout.gen"))
                             << int(GenotypeImport::Format::GenePop);
    QTest::newRow("GenAlEx") << fileBytes(fixture("trout_genalex.csv"))
                             << int(GenotypeImport::Format::GenAlEx);
    QTest::newRow("CSV with IDs like Pop lines")
        << QByteArray("ID,L1a,L1b\nPop,1,2\npop 2,3,4\n") << int(GenotypeImport::Format::Csv);
    QTest::newRow("CSV of numbers") << QByteArray("1,2\n3,4\n") << int(GenotypeImport::Format::Csv);
}

void TestGenotypeImport::formatGuessed() {
    QFETCH(QByteArray, content);
    QTEST(int(GenotypeImport::guessFormat(QString::fromUtf8(content))), "format");
}

void TestGenotypeImport::malformed_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    const QByteArray genePop = "Title\nL1, L2\nPop\nA1, 0102 0303\n";
    QTest::newRow("GenePop: truncated line") << "genepop" << genePop + "A2, 0102\n"
                                             << 5 << "expected 2 genotypes, found 1";
    QTest::newRow("GenePop: codes wider than the file's")
        << "genepop" << genePop + "A2, 0102 030303\n"
        << 5 << "expected a genotype of 4 digits as in the rest of the file, found \"030303\"";
    QTest::newRow("GenePop: odd width")
        << "genepop" << genePop + "A2, 01020 0303\n"
        << 5 << "expected a genotype of 4 or 6 digits, found \"01020\"";
    QTest::newRow("GenePop: not digits") << "genepop" << genePop + "A2, 01O2 0303\n"
                                         << 5 << "expected a genotype of digits, found \"01O2\"";
    QTest::newRow("GenePop: no comma") << "genepop" << genePop + "A2 0102 0303\n"
                                       << 5
                                       << "expected an individual as \"name, genotypes\", found "
                                          "no comma";
    QTest::newRow("GenePop: Pop block without individuals")
        << "genepop" << QByteArray("Title\nL1\nPop\n\nPop\nA1, 0102\n") << 3
        << "expected individuals (\"name, genotypes\") after Pop, found none";
    QTest::newRow("GenePop: last Pop block without individuals")
        << "genepop" << genePop + "pop\n"
        << 5 << "expected individuals (\"name, genotypes\") after Pop, found none";
    QTest::newRow("GenePop: no Pop") << "genepop" << QByteArray("Title\nL1\nL2\n") << 3
                                     << "expected a Pop line, found the end of the file";
    QTest::newRow("GenePop: no loci") << "genepop" << QByteArray("Title\nPop\nA1, 0102\n") << 2
                                      << "expected locus names before the first Pop";
    QTest::newRow("GenePop: locus named twice")
        << "genepop" << QByteArray("Title\nL1\nl1\nPop\nA1, 0102 0101\n") << 3
        << "the locus \"l1\" is named twice";
    QTest::newRow("GenePop: ID twice, other case") << "genepop" << genePop + "a1, 0102 0303\n"
                                                   << 5 << "the ID \"a1\" is already on line 4";
    QTest::newRow("GenePop: empty file")
        << "genepop" << QByteArray(" \n") << 1 << "expected a title line, found an empty file";

    const QByteArray genAlEx = "2,2,2,1,1\nTitle,,,North,South\nID,Pop,L1,,L2,\n";
    QTest::newRow("GenAlEx: fewer samples than the header's")
        << "genalex"
        << QByteArray("2,3,1,3\nTitle,,,North\nID,Pop,L1,,L2,\n"
                      "A1,North,1,2,3,4\nA2,North,1,2,3,4\n")
        << 1 << "the first row gives 3 as the number of samples, the file holds 2";
    QTest::newRow("GenAlEx: population sizes that disagree")
        << "genalex" << genAlEx + "A1,North,1,2,3,4\nA2,North,1,2,3,4\n"
        << 1 << "the first row gives 1 as the size of \"North\", the file holds 2 samples of it";
    QTest::newRow("GenAlEx: sizes that do not add up")
        << "genalex" << QByteArray("2,3,2,1,1\n") << 1
        << "the population sizes add up to 2, the first row gives 3 as the number of samples";
    QTest::newRow("GenAlEx: loci that disagree")
        << "genalex" << QByteArray("3,2,2,1,1\nTitle,,,North,South\nID,Pop,L1,,L2,\n") << 3
        << "the first row gives 3 as the number of loci, the column names hold 2";
    QTest::newRow("GenAlEx: truncated row")
        << "genalex" << genAlEx + "A1,North,1,2,3,4\nA2,South,1,2,3,,,\n"
        << 5 << "expected 4 allele codes, found 3";
    QTest::newRow("GenAlEx: allele code not a number")
        << "genalex" << genAlEx + "A1,North,1,2,3,4\nA2,South,1,2,x,4\n"
        << 5 << "expected a whole-number allele code in column 5, found \"x\"";
    QTest::newRow("GenAlEx: population not in the header")
        << "genalex" << genAlEx + "A1,North,1,2,3,4\nA2,East,1,2,3,4\n"
        << 5 << "expected one of the populations named on line 2, found \"East\"";
    QTest::newRow("GenAlEx: count not a number")
        << "genalex" << QByteArray("2,two,1,2\n") << 1
        << "expected the number of samples in column 2, found \"two\"";
    QTest::newRow("GenAlEx: population names missing")
        << "genalex" << QByteArray("2,2,2,1,1\nTitle,,,North\n") << 2
        << "expected 2 population names after the title, found 1";
    QTest::newRow("GenAlEx: locus without a name")
        << "genalex" << QByteArray("2,2,2,1,1\nTitle,,,North,South\nID,Pop,L1,,,x\n") << 3
        << "expected a locus name in column 5, found an empty cell";
    QTest::newRow("GenAlEx: no samples")
        << "genalex" << genAlEx << 4 << "expected the samples, found the end of the file";
}

// Each refusal names the line and what was expected there; nothing is created.
void TestGenotypeImport::malformed() {
    QFETCH(QString, format);
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, problem);
    const QString text = QString::fromUtf8(content);
    const GenotypeRead read =
        format == "genepop" ? GenePopReader::parse(text) : GenAlExReader::parse(text);
    QCOMPARE(read.problem, problem);
    QCOMPARE(read.line, line);

    ScratchDatabase scratch("sqlite");
    MatingDatabase db;
    db.open(scratch.location());
    const QString path = write("bad.txt", content);
    GenotypeImport::Options options;
    options.format = GenotypeImport::formatNamed(format);
    const TableImport::Result result = GenotypeImport::import(db, path, "New", options);
    QVERIFY(!result.ok);
    QCOMPARE(result.message, QString("%1 line %2: %3").arg(path).arg(line).arg(problem));
    QCOMPARE(db.tableNames(), QStringList());
}

void TestGenotypeImport::command_data() {
    QTest::addColumn<QStringList>("args"); // DB stands for the database, NEW for a missing one
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString gen = fixture("trout.gen");
    const QString csv = fixture("trout_genalex.csv");

    QTest::newRow("GenePop into a new file")
        << QStringList{gen, "NEW", "--table", "Trout"} << 0
        << "Imported 6 rows with 11 columns into the table \"Trout\"\n"
        << QString();
    QTest::newRow("GenAlEx named") << QStringList{csv, "DB", "--table", "T", "--format", "GENALEX"}
                                   << 0 << "Imported 5 rows with 11 columns into the table \"T\"\n"
                                   << QString();
    QTest::newRow("wrong format named")
        << QStringList{gen, "NEW", "--table", "T", "--format", "genalex"} << 2 << QString()
        << "import-genotypes: " + gen +
               " line 1: expected the number of loci in column 1, found \"Steelhead broodstock "
               "2023: three microsatellites\"\n";
    QTest::newRow("unknown format")
        << QStringList{gen, "DB", "--table", "T", "--format", "fstat"} << 2 << QString()
        << "import-genotypes: --format takes genepop, genalex, csv, wide, counts, ped or vcf, "
           "not \"fstat\"\n";
    QTest::newRow("too few population names")
        << QStringList{gen, "NEW", "--table", "T", "--population-names", "A,B"} << 2 << QString()
        << "import-genotypes: " + gen + ": 2 population names were given for 3 Pop blocks\n";
    QTest::newRow("empty population name")
        << QStringList{gen, "DB", "--table", "T", "--population-names", "A,,B"} << 2 << QString()
        << "import-genotypes: --population-names has an empty name\n";
    QTest::newRow("population names for GenAlEx")
        << QStringList{csv, "DB", "--table", "T", "--population-names", "A,B"} << 2 << QString()
        << "import-genotypes: " + csv +
               ": population names are given for GenePop files only, and this is read as a "
               "GenAlEx sheet\n";
    QTest::newRow("existing table") << QStringList{gen, "DB", "--table", "old"} << 2 << QString()
                                    << "import-genotypes: the database already has a table named "
                                       "\"old\"\n";
    QTest::newRow("no table") << QStringList{gen, "DB"} << 2 << QString()
                              << "import-genotypes: --table NAME is missing\n";
}

void TestGenotypeImport::command() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString existing = dir.filePath("matings.sqlite");
    {
        MatingDatabase db;
        db.open(existing, MatingDatabase::OpenMode::CreateIfMissing);
        db.createTable("Old", {{"ID", "Text"}});
    }
    const QString fresh = dir.filePath("new.sqlite");
    args.replaceInStrings(QRegularExpression("^DB$"), existing);
    args.replaceInStrings(QRegularExpression("^NEW$"), fresh);
    const Run r = importGenotypes(args);
    QTEST(r.status, "status");
    QTEST(r.out, "out");
    QTEST(r.err, "err");
    // A new file stays only when the import succeeded.
    QCOMPARE(QFile::exists(fresh), args.contains(fresh) && r.status == 0);
    MatingDatabase db;
    db.open(args.contains(fresh) && r.status == 0 ? fresh : existing);
    QCOMPARE(db.tableNames().size(), args.contains(existing) && r.status == 0 ? 2 : 1);
}

QTEST_GUILESS_MAIN(TestGenotypeImport)
#include "tst_genotypeimport.moc"
