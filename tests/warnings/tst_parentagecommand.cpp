/*
 * Checks the parentage command-line entry point against the demo database. initTestCase builds the
 * database and its settings folder in a temporary directory, then writes a CSV of six offspring
 * together with each one's known dam and sire; every later test except the last two reads these
 * files. Each run goes through a helper that captures standard output and standard error as
 * strings and returns the exit status. The tests then check the CSV columns, the two summary
 * tables, refusals with status 2, the breeder-number formulas by hand, and that a second save
 * replaces the saved table.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "warnings/BreederNumbers.h"
#include "warnings/Parentage.h"

#include "DemoOffspring.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Flushing both streams before returning moves any text still buffered in the QTextStreams into
// the strings, so callers see all of the command's output.
int run(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    const int status = runParentageCommand(args, o, e);
    o.flush();
    e.flush();
    return status;
}

// On an open failure, QVERIFY records it and returns from this helper only, so the calling test
// carries on with whatever file is there.
void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class TestParentageCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void offspringOfRecordedCrosses();
    void lociMatchedByPosition();
    void refused_data();
    void refused();
    void breederNumbers();
    void savedTableIsReplaced();

private:
    // Holds the settings folder, the database and every CSV for the whole run; QTemporaryDir
    // deletes it when the test object goes.
    QTemporaryDir m_dir;
    QString m_settings;
    QString m_database;
    QString m_offspring; // a CSV file of offspring made from the demo's first crosses
    QList<std::pair<QString, QString>> m_parents; // each offspring's dam and sire
};

// The demo database, and one offspring of each of its first six recorded crosses.
void TestParentageCommand::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_settings = m_dir.filePath("settings");
    m_database = m_dir.filePath("demo.sqlite");
    QString out, err;
    QTextStream o(&out), e(&err);
    // The demo command writes both the database and the settings folder that each later run finds
    // through --settings-dir.
    QCOMPARE(runDemoDatabaseCommand({m_database, "--settings-dir", m_settings}, o, e), 0);

    m_offspring = m_dir.filePath("offspring.csv");
    m_parents = writeDemoOffspring(m_database, m_offspring);
    // One dam/sire pair per offspring row, so the CSV holds six data rows after its header.
    QCOMPARE(m_parents.size(), 6);
}

void TestParentageCommand::offspringOfRecordedCrosses() {
    QString out, err;
    QCOMPARE(run({m_offspring, "--settings-dir", m_settings}, &out, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // SkipEmptyParts drops the empty piece after the final newline, so the header plus six rows
    // gives seven lines.
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(),
             QString("offspring,dam,sire,batch,family,loci_compared,mismatches,lod,delta,status"));
    QCOMPARE(lines.size(), 7);
    static const QRegularExpression decimals3("^-?\\d+\\.\\d{3}$");
    // Index 0 is the header, so line r holds offspring child(r-1), whose parents are
    // m_parents[r-1].
    for (int r = 1; r < lines.size(); ++r) {
        const QStringList f = lines[r].split(',');
        QCOMPARE(f.size(), 10);
        QCOMPARE(f[0], QString("child%1").arg(r - 1));
        // Names are compared in upper case, so the command may print parent IDs in a different
        // letter case from the demo data.
        QCOMPARE(f[1].toUpper(), m_parents[r - 1].first.toUpper());
        QCOMPARE(f[2].toUpper(), m_parents[r - 1].second.toUpper());
        QVERIFY(!f[3].isEmpty() && !f[4].isEmpty());
        // Column 6 is the mismatch count, and it is 0 because each offspring was made from its
        // recorded parents; loci_compared in column 5 is not checked.
        QCOMPARE(f[6], QString("0"));
        // lod and delta must print exactly three decimals, with an optional minus sign, for
        // example -12.345.
        QVERIFY2(decimals3.match(f[7]).hasMatch(), qPrintable(f[7]));
        QVERIFY2(decimals3.match(f[8]).hasMatch(), qPrintable(f[8]));
        QCOMPARE(f[9], QString("recorded"));
    }

    out.clear();
    QCOMPARE(run({m_offspring, "--settings-dir", m_settings, "--summary"}, &out, &err), 0);
    QVERIFY(out.startsWith("batch,family,dam,sire,offspring\n"));
    // The season table follows the family table, and its first row is the demo's 2024 season.
    QVERIFY(out.contains("\nseason,families,dams,sires,offspring,nb_realized,nb_recorded\n2024,"));
}

void TestParentageCommand::lociMatchedByPosition() {
    QString text;
    {
        QFile file(m_offspring);
        QVERIFY(file.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(file.readAll());
    }
    // Renames each locus column at a word start, so "L01_1" becomes "Locus01_1". No column name
    // then matches, and the command falls back to matching loci by their position.
    text.replace(QRegularExpression("\\bL(\\d\\d)_"), "Locus\\1_");
    const QString renamed = m_dir.filePath("renamed.csv");
    writeFile(renamed, text);
    QString out, err;
    QCOMPARE(run({renamed, "--settings-dir", m_settings}, &out, &err), 0);
    QVERIFY2(err.contains("matched by position"), qPrintable(err));
    // The position warning is the only line on standard error, and the run still ends with status
    // 0.
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(out.count("recorded\n"), 6);
}

// One line on standard error, status 2, nothing on standard output.
void TestParentageCommand::refused_data() {
    QTest::addColumn<QString>("fileText"); // the offspring file; empty: the good one
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    // The Z1 locus matches nothing, and the message gives the offspring's locus count, here 1.
    QTest::newRow("loci matching nothing") << "ID,Z1_1,Z1_2\nx,1,2\n"
                                           << QStringList{} << "none of the offspring's 1 loci";
    // L01 matches but L2 does not, so the message names only L2.
    QTest::newRow("a misspelt locus") << "ID,L01_1,L01_2,L2_1,L2_2\nx,1,2,3,4\n"
                                      << QStringList{} << "offspring loci L2 are";
    // A lone newline marks the empty-file row, because an empty fileText already means "use the
    // good file"; refused writes an empty string for it.
    QTest::newRow("empty file") << "\n" << QStringList{} << "is empty";
    QTest::newRow("no offspring") << "ID,L01_1,L01_2\n" << QStringList{} << "holds no offspring";
    QTest::newRow("batch never recorded")
        << "" << QStringList{"--batch", "999"} << "no recorded batch 999";
    // Both 0 and 0.5 are refused for the error rate, as is text that is not a number.
    QTest::newRow("error rate 0") << "" << QStringList{"--error-rate", "0"} << "--error-rate";
    QTest::newRow("error rate 0.5") << "" << QStringList{"--error-rate", "0.5"} << "--error-rate";
    QTest::newRow("error rate text") << "" << QStringList{"--error-rate", "low"} << "--error-rate";
    QTest::newRow("negative K") << "" << QStringList{"--max-mismatches", "-1"}
                                << "--max-mismatches";
    QTest::newRow("batch and season")
        << "" << QStringList{"--batch", "1", "--season", "2024"} << "not both";
}

void TestParentageCommand::refused() {
    QFETCH(QString, fileText);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QString path = m_offspring;
    if (!fileText.isEmpty()) {
        // Each data row gets its own file, named after its tag, so no row reads another row's
        // file.
        path = m_dir.filePath(QString("refused_%1.csv").arg(QTest::currentDataTag()));
        writeFile(path, fileText == "\n" ? QString() : fileText);
    }
    QString out, err;
    // The options go after the path and --settings-dir, and every refusal must end with status 2.
    QCOMPARE(run(QStringList{path, "--settings-dir", m_settings} + options, &out, &err), 2);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(err.startsWith("parentage: "), qPrintable(err));
    // Exactly one newline means a single error line.
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(out, QString());
}

void TestParentageCommand::breederNumbers() {
    // Families D1 x S1, D1 x S2, D2 x S3, by hand: dams' shares 2/3 and 1/3, 1 / (4/9 + 1/9) =
    // 1.8; sires' 1/3 each, 3; Nb = 4 * 1.8 * 3 / 4.8 = 4.5.
    const auto recorded =
        BreederNumbers::fromRecordedFamilies({{"D1", "S1"}, {"D1", "S2"}, {"D2", "S3"}});
    QVERIFY(recorded);
    QCOMPARE(*recorded, 4.5);
    // Dams with 4 and 0 offspring: N = 2, k = 2, V = 4, Ne = (4 - 1) / (2 - 1 + 4 / 2) = 1.
    // Sires with 2 and 2: V = 0, Ne = 3 / 1 = 3. Nb = 4 * 1 * 3 / 4 = 3, by hand.
    const auto realized = BreederNumbers::fromFamilySizes({4, 0}, {2, 2});
    QVERIFY(realized);
    QCOMPARE(*realized, 3.0);
    // With no offspring from any dam there is no number, so the optional is empty.
    QVERIFY(!BreederNumbers::fromFamilySizes({0, 0}, {2, 2}));
}

// Saving twice leaves one table with one row per offspring of the last run.
void TestParentageCommand::savedTableIsReplaced() {
    // A panel with the single locus "A"; addAnimal returns the index later used as dam or sire.
    ParentagePanel panel({"A"});
    const int d = panel.addAnimal("D", ParentagePanel::Sex::Female,
                                  {AlleleValue::number(1), AlleleValue::number(2)});
    const int s = panel.addAnimal("S", ParentagePanel::Sex::Male,
                                  {AlleleValue::number(1), AlleleValue::number(1)});
    panel.finish();
    // The cross stores the panel indexes d and s, yet the saved Dam column holds the name "D", as
    // checked below.
    Parentage::Row row{"kid", {}};
    row.assignment.found = true;
    row.assignment.cross.dam = d;
    row.assignment.cross.sire = s;
    row.assignment.cross.batch = "4";
    MatingDatabase db;
    db.open(m_dir.filePath("saved.sqlite"), MatingDatabase::OpenMode::CreateIfMissing);
    Parentage::save(db, {row, row, row}, panel);
    // The second save writes one row; the table is replaced rather than appended to, so the count
    // is 1, not 4.
    Parentage::save(db, {row}, panel);
    const QList<DbRow> rows = db.query("SELECT \"Offspring\", \"Dam\", \"Batch\", \"Status\" "
                                       "FROM parentage");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1].toString(), QString("D"));
    QCOMPARE(rows[0][2].toString(), QString("4"));
}

// No widgets are used, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestParentageCommand)
#include "tst_parentagecommand.moc"
