/*
 * Tests writing a genetics table out in each genotype format and reading it back. roundTrip
 * imports a fixture into one SQLite file, exports it with GenotypeExport::write, imports the
 * export into a second file, and compares the two tables through genotypes. That comparison
 * decodes numbered allele codes with the key file when one is written. genePopLayout checks the
 * exact default output and key file. command and commandRefusals first build the demo database and
 * its settings with runDemoDatabaseCommand, then run the export-genotypes command through
 * exportGenotypes. All tests share m_dir, so files from one data row remain for the next.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/imports/GenotypeImport.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/GenotypeExport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixtures live under the folder named by PAIRLOOM_TEST_DATA.
QString fixture(const QString& name) {
    return qEnvironmentVariable("PAIRLOOM_TEST_DATA") + "/database/fixtures/" + name;
}

// Returns an empty string when the file cannot be opened, so a missing key file simply yields no
// code mapping in genotypes.
QString textOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The settings that map a table as the genotype imports write it.
DatabaseSettings settingsFor(const QString& path, const QString& table, int loci) {
    // Column positions follow the import layout: 0 ID, 1 Population, 2 Sex, and alleles from
    // position 4. The first locus is given by position only, with an empty name.
    DatabaseSettings s;
    s.databasePath = path;
    s.geneticsTable = table;
    s.uniqueIdColumn = {"ID", 0};
    s.usePopulation = true;
    s.populationColumn = {"Population", 1};
    s.sexColumn = {"Sex", 2};
    s.lociCount = QString::number(loci);
    s.firstLocusColumn = {"", 4};
    return s;
}

// Per ID (upper case) the genotype of each locus as "a/b", "-" for a missing allele; codes
// read back through the key file's "locus,allele,code" lines where there is one.
QMap<QString, QStringList> genotypes(MatingDatabase& db, const QString& table, int loci,
                                     int first = 4, const QString& keyFile = {}) {
    // Maps "locus|code" to an allele; for example the key line "rs1,G,2" maps "rs1|2" to "G".
    QHash<QString, QString> alleleOfCode; // "locus|code" -> allele
    const QString key = keyFile.isEmpty() ? QString() : textOf(keyFile);
    const QStringList keyLines = key.split('\n', Qt::SkipEmptyParts);
    // Starts at 1 to skip the "locus,allele,code" header line.
    for (qsizetype i = 1; i < keyLines.size(); ++i) {
        const QStringList cells = keyLines[i].split(',');
        alleleOfCode.insert(cells[0] + "|" + cells[2], cells[1]);
    }
    const QStringList columns = [&] {
        QStringList names;
        for (const ColumnInfo& c : db.columns(table))
            names << c.name;
        return names;
    }();
    QMap<QString, QStringList> out;
    for (const DbRow& row : db.query("SELECT * FROM \"" + table + "\"")) {
        QStringList calls;
        for (int l = 0; l < loci; ++l) {
            // The locus name is the first allele column's name with its last two characters
            // removed, for example "rs1_1" becomes "rs1", so allele columns must end in a
            // two-character suffix.
            const QString locus = columns[first + 2 * l].chopped(2);
            QStringList pair;
            for (int k = 0; k < 2; ++k) {
                const QVariant cell = row[first + 2 * l + k];
                const QString text = cell.isNull() ? QString("-") : cell.toString();
                // value() falls back to the cell text itself, so numbers and letters with no key
                // entry compare as read, and a NULL compares as "-".
                pair << alleleOfCode.value(locus + "|" + text, text);
            }
            // One entry per locus, for example "rs1=A/G".
            calls << locus + "=" + pair.join('/');
        }
        // Keyed by the upper-case ID. The QMap is sorted, so two tables compare equal whatever
        // their row order or ID case.
        out.insert(row[0].toString().toUpper(), calls);
    }
    return out;
}

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Captures the exit status and both streams; the flushes make sure the strings hold all written
// text before the Run is returned.
Run exportGenotypes(const QStringList& args) {
    Run r;
    QTextStream o(&r.out), e(&r.err);
    r.status = runExportGenotypesCommand(args, o, e);
    o.flush();
    e.flush();
    return r;
}

} // namespace

// The genetics table written for the geneticists' programs and read back.
class TestGenotypeExport : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before each test function and each data row.
    void init() { QVERIFY(m_dir.isValid()); }
    void roundTrip_data();
    void roundTrip();
    void genePopLayout();
    void command();
    void commandRefusals_data();
    void commandRefusals();

private:
    QTemporaryDir m_dir;
};

void TestGenotypeExport::roundTrip_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("loci");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("keyed");
    // trout.gen: numbers below 1000 and a genotype of one allele alone (LC-02); the SNP panel:
    // letters, which GenePop and GenAlEx get as numbered codes with a key.
    QTest::newRow("numbers, GenePop") << "trout.gen" << 3 << "genepop"
                                      << "out.gen" << false;
    QTest::newRow("numbers, GenAlEx") << "trout.gen" << 3 << "genalex"
                                      << "out.csv" << false;
    QTest::newRow("numbers, CSV") << "trout.gen" << 3 << "csv"
                                  << "out.csv" << false;
    QTest::newRow("SNPs, GenePop") << "snp_wide.csv" << 4 << "genepop"
                                   << "out.gen" << true;
    QTest::newRow("SNPs, GenAlEx") << "snp_wide.csv" << 4 << "genalex"
                                   << "out.csv" << true;
    QTest::newRow("SNPs, CSV") << "snp_wide.csv" << 4 << "csv"
                               << "out.csv" << false;
    QTest::newRow("SNPs, PLINK") << "snp_wide.csv" << 4 << "ped"
                                 << "out.ped" << false;
}

void TestGenotypeExport::roundTrip() {
    QFETCH(QString, source);
    QFETCH(int, loci);
    QFETCH(QString, format);
    QFETCH(QString, file);
    QFETCH(bool, keyed);
    // Both files are removed first because m_dir persists across data rows, so each row starts
    // from new empty databases.
    const QString firstPath = m_dir.filePath("first.sqlite");
    const QString secondPath = m_dir.filePath("second.sqlite");
    QFile::remove(firstPath);
    QFile::remove(secondPath);
    MatingDatabase first;
    MatingDatabase::createSqliteFile(firstPath);
    first.open(firstPath);
    const auto imported = GenotypeImport::import(first, fixture(source), "Genetics", {});
    QVERIFY2(imported.ok, qPrintable(imported.message));

    const QString out = m_dir.filePath(file);
    GenotypeExport::Options options;
    options.format = *GenotypeExport::formatNamed(format);
    const auto written =
        GenotypeExport::write(first, settingsFor(firstPath, "Genetics", loci), out, options);
    QVERIFY2(written.ok, qPrintable(written.message));
    // The key file exists exactly when this row expects one.
    QCOMPARE(QFile::exists(GenotypeExport::keyPath(out)), keyed);

    MatingDatabase second;
    MatingDatabase::createSqliteFile(secondPath);
    second.open(secondPath);
    GenotypeImport::Options back;
    back.format = *GenotypeImport::formatNamed(format);
    const auto reread = GenotypeImport::import(second, out, "Back", back);
    QVERIFY2(reread.ok, qPrintable(reread.message));
    // The CSV holds ID, Population and the allele columns only.
    const int firstLocus = format == "csv" ? 2 : 4;
    QCOMPARE(genotypes(second, "Back", loci, firstLocus,
                       keyed ? GenotypeExport::keyPath(out) : QString()),
             genotypes(first, "Genetics", loci));
}

// One Pop block per population in ascending order, three-digit codes, 000 for a missing allele;
// the key numbers each locus's alleles in the order first seen.
void TestGenotypeExport::genePopLayout() {
    const QString path = m_dir.filePath("panel.sqlite");
    MatingDatabase::createSqliteFile(path);
    MatingDatabase db;
    db.open(path);
    QVERIFY(GenotypeImport::import(db, fixture("snp_wide.csv"), "Genetics", {}).ok);
    const QString out = m_dir.filePath("panel.gen");
    // Default options; the Pop blocks below show they give the "genepop" layout.
    GenotypeExport::Options options;
    const auto written = GenotypeExport::write(db, settingsFor(path, "Genetics", 4), out, options);
    QVERIFY2(written.ok, qPrintable(written.message));
    // Written by hand from snp_wide.csv: North is W1, W2, W6; South W3, W4, W5.
    QCOMPARE(textOf(out), QString("Pairloom genetics table Genetics\n"
                                  "rs1\nrs2\ntri\nmono\n"
                                  "Pop\n"
                                  "W1 , 001002 001002 001002 001001\n"
                                  "W2 , 001002 002002 002003 001001\n"
                                  "W6 , 000000 000000 001002 001001\n"
                                  "Pop\n"
                                  "W3 , 002002 000000 001001 001001\n"
                                  "W4 , 001002 000000 003002 001001\n"
                                  "W5 , 000000 000000 003003 001001\n"));
    QCOMPARE(textOf(GenotypeExport::keyPath(out)),
             QString("locus,allele,code\n"
                     "rs1,A,1\nrs1,G,2\nrs2,A,1\nrs2,G,2\ntri,A,1\ntri,C,2\ntri,G,3\nmono,T,1\n"));
    // The summary counts individuals and loci, names the populations in output order, and points
    // to the key file.
    QCOMPARE(written.message, "wrote 6 individuals and 4 loci to " + out +
                                  " (populations: North, South); allele codes in " +
                                  GenotypeExport::keyPath(out));
}

// On the demo database: one population and cohort chosen.
void TestGenotypeExport::command() {
    const QString settings = m_dir.filePath("settings");
    const QString database = m_dir.filePath("demo.sqlite");
    QString o, e;
    QTextStream out(&o), err(&e);
    // The demo database and its settings are created first, so the export reads them from the
    // settings folder.
    QCOMPARE(runDemoDatabaseCommand({database, "--settings-dir", settings}, out, err), 0);
    const QString file = m_dir.filePath("north.gen");
    // The population is given in lower case; the summary shows it matched the stored "North Fork".
    const Run run = exportGenotypes(
        {file, "--settings-dir", settings, "--population", "north fork", "--cohort", "2021"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QVERIFY2(run.out.contains("(populations: North Fork)"), qPrintable(run.out));
    MatingDatabase db;
    db.open(database);
    // The expected count applies the same filter in SQL, with lower() for the case-insensitive
    // population match.
    const int expected = db.query("SELECT COUNT(*) FROM genetics WHERE lower(\"Population\") = "
                                  "'north fork' AND \"Cohort\" = 2021")
                             .first()
                             .first()
                             .toInt();
    QVERIFY(expected > 0);
    const QStringList lines = textOf(file).split('\n', Qt::SkipEmptyParts);
    // One population chosen gives one Pop line, and each individual line contains " , ", so
    // counting those lines counts the individuals written.
    QCOMPARE(lines.count("Pop"), 1);
    QCOMPARE(int(lines.filter(" , ").size()), expected);
}

void TestGenotypeExport::commandRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("problem");
    // Each row gives arguments and the exact problem text. An empty problem means an unwritable
    // path, whose message ends in platform-dependent text, so only its start is checked.
    QTest::newRow("unknown format") << QStringList{"x.gen", "--format", "structure"}
                                    << "--format takes genepop, genalex, csv or ped, not "
                                       "\"structure\"";
    QTest::newRow("no file") << QStringList{} << "name the FILE to write";
    QTest::newRow("cohort not a number")
        << QStringList{"x.gen", "--cohort", "late"} << "--cohort takes a number, not \"late\"";
    QTest::newRow("unknown population")
        << QStringList{"x.gen", "--population", "Atlantis"}
        << "no individual of the genetics table is of that population and cohort";
    QTest::newRow("folder missing") << QStringList{"no/such/folder/x.gen"} << "";
}

void TestGenotypeExport::commandRefusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, problem);
    const QString settings = m_dir.filePath("settings");
    QString o, e;
    QTextStream out(&o), err(&e);
    QCOMPARE(runDemoDatabaseCommand({m_dir.filePath("demo.sqlite"), "--settings-dir", settings},
                                    out, err),
             0);
    // Only arguments ending in ".gen" are moved into m_dir; values such as "late" or "Atlantis"
    // are left as they are.
    for (QString& a : args)
        if (a.endsWith(".gen"))
            a = m_dir.filePath(a);
    const Run run = exportGenotypes(args << "--settings-dir" << settings);
    // Every refusal, including the unwritable path, returns status 2 and writes exactly one line
    // to the error stream.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.err.count('\n'), 1);
    if (problem.isEmpty())
        QVERIFY2(run.err.startsWith("export-genotypes: " + m_dir.filePath("no/such/folder/x.gen") +
                                    " cannot be written: "),
                 qPrintable(run.err));
    else
        QCOMPARE(run.err, "export-genotypes: " + problem + "\n");
}

QTEST_GUILESS_MAIN(TestGenotypeExport)
#include "tst_genotypeexport.moc"
