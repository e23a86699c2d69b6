/*
 * Runs the import-csv command in-process through runImportCsvCommand, capturing its output and
 * error text as strings. It then opens the target with MatingDatabase to check the table that was
 * built. Successful imports are checked for inferred column types and cell values on each engine
 * that addEngineColumn lists. Refused imports are checked for status 2, a single error line and a
 * database left as it was; a target that did not exist must not be left behind, nor any journal
 * file. Every test writes its CSV into one temporary directory that lives as long as the test
 * object.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"

#include "TestDatabases.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A spreadsheet export with a byte order mark, CR LF line ends, a quoted ID holding a comma,
// a quoted comment with doubled quotes and a line break, empty cells, a leading-zero ID,
// whole and fractional numbers, and a column that is text because of one cell.
const QByteArray spreadsheet = "\xEF\xBB\xBF"
                               "ID,Sex,L1a,L1b,Weight,Cohort,Comments\r\n"
                               "007,F,120,,1.5,2019,\"says \"\"hi\"\", then\r\nleft\"\r\n"
                               "\"A,2\",M,118,122,,2020,\r\n"
                               "\r\n"
                               "B3,,124,x9,-2,,plain\r\n";

// An unreadable or missing file gives an empty array, so callers check existence separately.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// status starts at -1 so that a command which never set it cannot pass for 0 or 2.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run importCsv(const QStringList& args) {
    Run r;
    QTextStream o(&r.out);
    QTextStream e(&r.err);
    r.status = runImportCsvCommand(args, o, e);
    // QTextStream buffers its writes, so without these flushes the strings could still be short
    // when the Run is returned.
    o.flush();
    e.flush();
    return r;
}

} // namespace

class TestCsvImport : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, failing it if the temporary directory could not be made.
    void init() { QVERIFY(m_dir.isValid()); }
    // addEngineColumn supplies the "engine" column, so this test runs once per database engine.
    void importsTypesAndValues_data() { addEngineColumn(); }
    void importsTypesAndValues();
    void refusals_data();
    void refusals();
    void databaseFile_data();
    void databaseFile();
    void badArguments_data();
    void badArguments();

private:
    // Stops the whole run on a failed or short write, since every later check would then be about
    // the wrong file; returns the full path in m_dir.
    QString write(const QString& name, const QByteArray& content) {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write the test file");
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

// The types follow each column's cells: L1a is all whole numbers and becomes Long Integer, "x9"
// makes L1b Text, 1.5 makes Weight Double, and "007" keeps ID as Text with its leading zero.
void TestCsvImport::importsTypesAndValues() {
    QFETCH(QString, engine);
    ScratchDatabase scratch(engine);
    const Run r = importCsv({write("g.csv", spreadsheet), scratch.location(), "--table", "Fish"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QString("Imported 3 rows with 7 columns into the table \"Fish\"\n"));

    MatingDatabase db;
    db.open(scratch.location());
    QStringList types;
    for (const ColumnInfo& c : db.columns("Fish"))
        types << c.name + ":" + c.typeName;
    QCOMPARE(types, (QStringList{"ID:Text", "Sex:Text", "L1a:Long Integer", "L1b:Text",
                                 "Weight:Double", "Cohort:Long Integer", "Comments:Text"}));

    // Ordered by ID as text, "007" comes before "A,2", which comes before "B3", so rows[0],
    // rows[1] and rows[2] are in that order.
    const QList<DbRow> rows = db.query("SELECT * FROM \"Fish\" ORDER BY \"ID\"");
    QCOMPARE(rows.size(), 3);
    const DbRow& first = rows[0]; // 007
    QCOMPARE(first[0].typeId(), QMetaType::QString);
    QCOMPARE(first[0].toString(), QString("007"));
    QVERIFY(first[2].typeId() != QMetaType::QString);
    QCOMPARE(first[2].toLongLong(), 120);
    QVERIFY(first[3].isNull()); // empty cell
    QCOMPARE(first[4].toDouble(), 1.5);
    QCOMPARE(first[6].toString(), QString("says \"hi\", then\r\nleft"));
    QCOMPARE(rows[1][0].toString(), QString("A,2"));
    QVERIFY(rows[1][4].isNull());
    QVERIFY(rows[1][6].isNull());                    // empty last cell
    QCOMPARE(rows[1][3].toString(), QString("122")); // a number in a text column stays text
    QCOMPARE(rows[2][3].toString(), QString("x9"));
    QVERIFY(rows[2][1].isNull());
    QCOMPARE(rows[2][4].toDouble(), -2.0);

    // Sex = 'M' picks the "A,2" row, whose L1b cell "122" looks numeric but was written into a
    // Text column.
    if (engine == "sqlite") {
        // Text columns keep TEXT affinity: what was written as text is stored as text.
        const QList<DbRow> stored =
            db.query("SELECT typeof(\"ID\"), typeof(\"L1b\"), typeof(\"L1a\") FROM \"Fish\" "
                     "WHERE \"Sex\" = 'M'");
        QCOMPARE(stored[0], (DbRow{"text", "text", "integer"}));
    }
}

// Each row's error is a substring of the one error line. The "Old" table made by refusals makes
// both the exact name and the other-case name a clash.
void TestCsvImport::refusals_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("error");
    const QByteArray good = "ID,a\nF1,1\n";
    QTest::newRow("existing table") << good << "Old"
                                    << "already has a table named \"Old\"";
    QTest::newRow("existing table, other case") << good << "old"
                                                << "already has a table named \"old\"";
    QTest::newRow("unclosed quote") << QByteArray("ID,a\nF1,\"1\n") << "New"
                                    << "line 2: a quoted cell is not closed";
    QTest::newRow("ragged row") << QByteArray("ID,a\nF1,1\nF2\n") << "New"
                                << "line 3: 1 cells where the header has 2";
    QTest::newRow("no header") << QByteArray("\r\n") << "New"
                               << "the header line is missing";
    QTest::newRow("unnamed column") << QByteArray("ID,,b\nF1,1,2\n") << "New"
                                    << "line 1: column 2 has no name";
    QTest::newRow("column named twice") << QByteArray("ID,a,A\nF1,1,2\n") << "New"
                                        << "the column \"A\" is named twice";
    QTest::newRow("not UTF-8") << QByteArray("ID,a\nF\xE9,1\n") << "New"
                               << "not valid UTF-8";
    // Lookups ignore letter case, so "f1" and "F1" are one animal twice.
    QTest::newRow("IDs on two rows") << QByteArray("ID,a\nF1,1\nM1,2\nf1,3\nM1,4\nF2,5\n") << "New"
                                     << "the IDs \"f1\", \"M1\" are on more than one row";
    QTest::newRow("serial noise") << QByteArray("ID,a\nF1,\x01\x85\x7f\n") << "New"
                                  << "bad.csv is not a text file";
}

// Every row starts from a new SQLite file holding the table "Old" with one row; after the refusal,
// only that table and its row may remain.
void TestCsvImport::refusals() {
    QFETCH(QByteArray, content);
    QFETCH(QString, table);
    QFETCH(QString, error);
    ScratchDatabase scratch("sqlite");
    {
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable("Old", {{"ID", "Text"}});
        db.addRecord("Old", {{"ID", "KEEP"}});
    }
    const Run r = importCsv({write("bad.csv", content), scratch.location(), "--table", table});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.out.isEmpty());

    MatingDatabase db;
    db.open(scratch.location());
    QCOMPARE(db.tableNames(), QStringList{"Old"}); // nothing created
    QCOMPARE(db.query("SELECT \"ID\" FROM \"Old\"").size(), 1);
}

void TestCsvImport::databaseFile_data() {
    // A null array means no file at all, which differs from an existing empty file; the "not a
    // database" row uses CSV text as the file's bytes.
    QTest::addColumn<QByteArray>("existing"); // the DATABASE file's bytes; null for no file
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error"); // empty when the import succeeds
    const QByteArray good = "ID,L1a,L1b\nF1,120,122\n";
    QTest::newRow("no file: created") << QByteArray() << good << QString();
    QTest::newRow("no file, malformed CSV: none left")
        << QByteArray() << QByteArray("ID,a\nF1\n") << "line 2: 1 cells where the header has 2";
    QTest::newRow("not a database: untouched")
        << QByteArray("ID,L1a,L1b\nF1,120,122\n") << good << "file is not a database";
}

// A SQLite file that does not exist is created for the import, and goes again when the import
// fails; a file that is not a database is refused as it is.
void TestCsvImport::databaseFile() {
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    const QString target = m_dir.filePath("matings.sqlite");
    // m_dir is shared by every row and test function, so a file left by an earlier row is removed
    // first.
    QFile::remove(target);
    if (!existing.isNull())
        write("matings.sqlite", existing);
    const Run r = importCsv({write("g.csv", csv), target, "--table", "Fish"});
    if (error.isEmpty()) {
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        MatingDatabase db;
        db.open(target);
        QCOMPARE(db.query("SELECT \"ID\", \"L1a\", \"L1b\" FROM \"Fish\""),
                 (QList<DbRow>{{"F1", 120, 122}}));
        return;
    }
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith("import-csv: ") && r.err.contains(error), qPrintable(r.err));
    QCOMPARE(r.err.count('\n'), 1);
    if (existing.isNull())
        QVERIFY(!QFile::exists(target));
    else
        QCOMPARE(fileBytes(target), existing);
    // No journal left beside it either.
    QCOMPARE(QDir(m_dir.path()).entryList({"matings.sqlite*"}, QDir::Files),
             existing.isNull() ? QStringList() : QStringList{"matings.sqlite"});
}

// Each row must fail before anything is imported; the paths are relative to the working directory.
void TestCsvImport::badArguments_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no table") << QStringList{"g.csv", "db.sqlite"};
    QTest::newRow("empty table") << QStringList{"g.csv", "db.sqlite", "--table", " "};
    QTest::newRow("one file") << QStringList{"g.csv", "--table", "T"};
    QTest::newRow("unknown option") << QStringList{"g.csv", "db.sqlite", "--table", "T", "--x"};
    QTest::newRow("missing CSV, new database")
        << QStringList{"g.csv", "nowhere.sqlite", "--table", "T"};
}

void TestCsvImport::badArguments() {
    QFETCH(QStringList, args);
    const Run r = importCsv(args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.startsWith("import-csv: "));
    // Checked in the working directory, where the relative "nowhere.sqlite" argument points.
    QVERIFY(!QFile::exists("nowhere.sqlite"));
}

QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
