/*
 * Checks, through the command-line entry point, that commands which read the genetics table refuse
 * to run when the table or the settings no longer match the stored mapping, and that reading
 * commands leave the database's tables as they were. Each test starts by running "demo-database"
 * into a temporary folder to get a database and a settings folder. It then alters them directly:
 * rebuildGenetics changes the table over its own SQLite connection, and setSettingsLine rewrites
 * one line of a settings file. run wraps runCli, throws standard output away and returns the
 * status, putting the error text in the caller's string. A refusal must give status 2 and exactly
 * one error line that starts with the command's name.
 */
#include "app/cli/CliCommands.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// A genetics table changed after it was mapped must stop every command that reads it: pairing
// on shifted columns would compare the wrong alleles and still end with status 0.
class TestChangedTable : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void unchangedTableStillReads();
    void readingCreatesNothing();
};

namespace {

// The demo's genetics table rebuilt with its columns in `order`, each keeping its declared type;
// a name not in the table is a new text column.
bool rebuildGenetics(const QString& database, const QStringList& order) {
    // Each step runs only while ok is still true, so the first failure skips the rest and its
    // error text is the one passed to qWarning.
    bool ok = false;
    {
        // The connection lives in an inner scope so that db and q are destroyed before
        // removeDatabase below; removing a connection that is still in use makes Qt warn.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rebuild");
        db.setDatabaseName(database);
        ok = db.open();
        QSqlQuery q(db);
        QHash<QString, QString> types;
        // In the rows of SQLite's table_info, column 1 is the column's name and column 2 is its
        // declared type.
        ok = ok && q.exec("PRAGMA table_info(genetics)");
        while (ok && q.next())
            types.insert(q.value(1).toString(), q.value(2).toString());
        QStringList definitions;
        QStringList selected;
        for (const QString& name : order) {
            // For order {"ID", "Extra"}, where Extra is not in the table, this gives the
            // definitions "\"ID\" <ID's type>" and "\"Extra\" TEXT" and the selections "\"ID\""
            // and NULL. Extra is then NULL in every row, and columns left out of order are
            // dropped.
            definitions << QString("\"%1\" %2").arg(name, types.value(name, "TEXT"));
            selected << (types.contains(name) ? QString("\"%1\"").arg(name) : QString("NULL"));
        }
        // SQLite cannot reorder columns in place, so the rows are copied into a new table, the old
        // one is dropped and the new one takes its name.
        ok = ok && q.exec("CREATE TABLE rebuilt (" + definitions.join(", ") + ")");
        ok = ok && q.exec("INSERT INTO rebuilt SELECT " + selected.join(", ") + " FROM genetics");
        ok = ok && q.exec("DROP TABLE genetics");
        ok = ok && q.exec("ALTER TABLE rebuilt RENAME TO genetics");
        if (!ok)
            qWarning() << q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase("rebuild");
    return ok;
}

// The genetics columns in the order these tests expect: four leading columns, two allele columns
// for each of 12 loci, then Comments and Flag, 30 names in all.
QStringList demoColumns() {
    QStringList columns{"ID", "Sex", "Population", "Cohort"};
    // The width 2 with '0' padding turns locus 5 into "L05_1" and "L05_2".
    for (int l = 1; l <= 12; ++l)
        columns << QString("L%1_1").arg(l, 2, 10, QChar('0'))
                << QString("L%1_2").arg(l, 2, 10, QChar('0'));
    return columns << "Comments"
                   << "Flag";
}

// Replaces line `line` (1-based) of the settings file.
bool setSettingsLine(const QString& path, int line, const QByteArray& value) {
    // The file must have at least `line` lines; otherwise the index below is out of range.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    // The new line gets a trailing '\r', so after the join it ends in "\r\n".
    lines[line - 1] = value + '\r';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(lines.join('\n')) > 0;
}

// Puts "pairloom-cli" in front as the program name. Standard output goes into a local string and
// is discarded.
int run(const QStringList& args, QString* err) {
    QString out;
    QTextStream o(&out);
    QTextStream e(err);
    const int status = runCli(QStringList{"pairloom-cli"} + args, o, e);
    // Flushing moves any text still buffered in the stream into *err before the status is
    // returned.
    e.flush();
    return status;
}

} // namespace

void TestChangedTable::refused_data() {
    QTest::addColumn<QStringList>("columns"); // the rebuilt table's columns; empty: unchanged
    QTest::addColumn<QByteArray>("loci");     // the number of loci in the settings; empty: 12
    QTest::addColumn<QString>("cause");       // what the refusal names

    // Extra goes just before L05_1, so every column from L05_1 on moves one place right. The first
    // mapped name whose place changed is L05_1, and its old place now holds Extra, which is what
    // the first row expects.
    QStringList inserted = demoColumns();
    inserted.insert(inserted.indexOf("L05_1"), "Extra");
    // Swapping both alleles of loci 3 and 4 leaves L04_1 where L03_1 was mapped.
    QStringList swapped = demoColumns();
    swapped.swapItemsAt(swapped.indexOf("L03_1"), swapped.indexOf("L04_1"));
    swapped.swapItemsAt(swapped.indexOf("L03_2"), swapped.indexOf("L04_2"));
    // Once L07_2 is removed, the columns after it move left, so L07_2's place now holds L08_1.
    QStringList dropped = demoColumns();
    dropped.removeOne("L07_2");

    const QString changed = "The genetics table has changed since its columns were mapped (";
    QTest::newRow("column inserted among the loci")
        << inserted << QByteArray() << changed + "L05_1 is now Extra); map it again";
    QTest::newRow("two loci reordered")
        << swapped << QByteArray() << changed + "L03_1 is now L04_1); map it again";
    QTest::newRow("a locus column dropped")
        << dropped << QByteArray() << changed + "L07_2 is now L08_1); map it again";
    QTest::newRow("no loci") << QStringList() << QByteArray("0")
                             << changed + "L01_1 is no longer mapped); map it again";
    // 24 allele columns, then Comments and Flag: a thirteenth locus would read those two.
    QTest::newRow("one locus more")
        << QStringList() << QByteArray("13") << changed + "Comments is mapped now as well)";
    // Refused before anything the size of the count is allocated.
    QTest::newRow("a million loci") << QStringList() << QByteArray("1000000")
                                    << "has 26 columns from the first locus (L01_1) on: room for "
                                       "13 loci, not 1000000.";
}

// Each row gets a fresh demo in its own temporary folder, so the changes of one row never reach
// another.
void TestChangedTable::refused() {
    QFETCH(QStringList, columns);
    QFETCH(QByteArray, loci);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath("settings");
    const QString database = dir.filePath("demo.sqlite");
    QString err;
    // The demo has to build cleanly; the changes are made only after that.
    QCOMPARE(run({"demo-database", database, "--settings-dir", settings}, &err), 0);
    if (!columns.isEmpty())
        QVERIFY(rebuildGenetics(database, columns));
    if (!loci.isEmpty())
        QVERIFY(setSettingsLine(settings + "/dbase_settings.plf", 6, loci));

    const QStringList folder{"--settings-dir", settings};
    // All three commands read the genetics table, and each one must stop on the same cause.
    const QList<QStringList> commands{
        QStringList{"summary"} + folder,
        QStringList{"thresholds", "--percentile", "50", "--cohorts-back", "2"} + folder,
        QStringList{"propose", "--design", "1 to 1", "--females", "999.0000010001", "--males",
                    "999.0000010002"} +
            folder,
    };
    for (const QStringList& args : commands) {
        err.clear();
        // err is cleared for each command, so each check sees only that command's text.
        QCOMPARE(run(args, &err), 2);
        QVERIFY2(err.startsWith(args.first() + ": ") && err.contains(cause), qPrintable(err));
        // One newline means the whole refusal is a single line.
        QCOMPARE(err.count('\n'), 1);
    }
}

// The names kept at mapping do not stop a table that is as it was.
void TestChangedTable::unchangedTableStillReads() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath("settings");
    QString err;
    QCOMPARE(run({"demo-database", dir.filePath("demo.sqlite"), "--settings-dir", settings}, &err),
             0);
    // This makes sure the demo run stored the mapping, so the summary below really reads against
    // kept names.
    QVERIFY(QFile::exists(settings + "/locus_columns.plf"));
    err.clear();
    QCOMPARE(run({"summary", "--settings-dir", settings}, &err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
}

// Commands that only read leave the database as they found it: a missing "matings_nonopt" stays
// missing.
void TestChangedTable::readingCreatesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath("settings");
    const QString database = dir.filePath("demo.sqlite");
    QString err;
    QCOMPARE(run({"demo-database", database, "--settings-dir", settings}, &err), 0);
    // Each call opens its own connection, called "tables", and returns the table names sorted, so
    // two calls can be compared directly.
    const auto tables = [&database] {
        QStringList names;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tables");
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
                while (q.next())
                    names << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase("tables");
        return names;
    };
    {
        // matings_nonopt is dropped over a separate connection, which is removed before the
        // commands run.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "drop");
        db.setDatabaseName(database);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("DROP TABLE matings_nonopt"));
    }
    QSqlDatabase::removeDatabase("drop");
    const QStringList before = tables();
    QVERIFY(!before.contains("matings_nonopt"));
    for (const QStringList& args :
         {QStringList{"summary"},
          QStringList{"thresholds", "--percentile", "50", "--cohorts-back", "2"},
          QStringList{"effective-size"}}) {
        err.clear();
        // Every reading command must still succeed without matings_nonopt.
        QCOMPARE(run(args + QStringList{"--settings-dir", settings}, &err), 0);
    }
    // An equal list means no command created a table, matings_nonopt included.
    QCOMPARE(tables(), before);
}

QTEST_GUILESS_MAIN(TestChangedTable)
#include "tst_changedtable.moc"
