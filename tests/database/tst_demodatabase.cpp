/*
 * Checks the demo database that DemoDatabase::write creates, and the demo-database command built
 * on it. initTestCase writes one demo file into m_dir and stores its path in m_path. The read-only
 * tests reopen that file through MatingDatabase: settingsMapTheTables, geneticsHoldRealisticMess,
 * earlierBatchesAreThere, sameDatabaseEveryTime and settingsFileLines. Tests that change or lock a
 * database make their own QTemporaryDir, so the shared demo stays unused. Those tests exercise
 * refusals, where write throws DatabaseError and runDemoDatabaseCommand returns 1 for a refused
 * file and 2 for bad arguments.
 */
#include "ScriptedPrompter.h"
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/MatingsTables.h"
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The demo database is what a first-time user sees: it must be complete, mapped by its
// settings, untidy in the ways real data are, and the same every time.
class TestDemoDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the shared demo file, set once by initTestCase before any other test runs.
    QString m_path;

    // Concatenates every row of every table in tableNames order, with nothing marking where one
    // table ends. Two results are therefore equal only if both databases list their tables and
    // return their rows in the same order, since SELECT * has no ORDER BY.
    static QList<DbRow> everything(MatingDatabase& db) {
        QList<DbRow> all;
        for (const QString& t : db.tableNames())
            all += db.query(QStringLiteral("SELECT * FROM %1").arg(db.quoteName(t)));
        return all;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("demo.sqlite"));
        DemoDatabase::write(m_path);
    }

    void settingsMapTheTables() {
        MatingDatabase db;
        db.open(m_path);
        // The QStringList comparison also checks order, so the demo must hold exactly these three
        // tables in this order.
        QCOMPARE(db.tableNames(), (QStringList{"genetics", "matings", "matings_nonopt"}));
        const DatabaseSettings s = DemoDatabase::settingsFor(m_path);
        const QList<ColumnInfo> gen = db.columns(s.geneticsTable);
        // Each reference must be set, and its position must index the genetics column of the same
        // name, so a settings position that is off by one fails here.
        for (const ColumnRef* c :
             {&s.uniqueIdColumn, &s.sexColumn, &s.firstLocusColumn, &s.genCommentsColumn,
              &s.populationColumn, &s.cohortColumn, &s.flagColumn}) {
            QVERIFY(c->isSet());
            QCOMPARE(gen.at(c->position).name, c->name);
        }
        // 2 x 12 allele columns, numbers, from the first locus on.
        for (int i = 0; i < 2 * DemoDatabase::lociCount; ++i)
            QCOMPARE(gen.at(s.firstLocusColumn.position + i).typeName,
                     QStringLiteral("Long Integer"));
        // The cohort column must be numeric, which the export command later relies on when it
        // compares "Cohort" = 2021.
        QCOMPARE(gen.at(s.cohortColumn.position).typeName, QStringLiteral("Long Integer"));
        const QList<ColumnInfo> mat = db.columns(s.matingsTable);
        // Every matings column named in the settings must sit at its recorded position.
        for (int i = 0; i < matingsColumnCount; ++i)
            QCOMPARE(mat.at(s.matingsColumns[size_t(i)].position).name,
                     s.matingsColumns[size_t(i)].name);
        ScriptedPrompter prompter;
        // The check passes and the prompter records nothing, so a first-time user is asked no
        // question about matings_nonopt.
        QVERIFY(MatingsTables::checkMatingsNonopt(db, s, prompter));
        QVERIFY(prompter.shown().isEmpty());
    }

    void geneticsHoldRealisticMess() {
        MatingDatabase db;
        db.open(m_path);
        const QList<DbRow> rows = db.query(QStringLiteral("SELECT * FROM genetics"));
        // The row count must fall within these bounds: large enough to look real, small enough to
        // browse.
        QVERIFY(rows.size() >= 200 && rows.size() <= 500);
        QSet<QString> sexes, populations, ids;
        QSet<int> cohorts;
        int nullSex = 0, lowerCaseIds = 0, withoutAlleles = 0, someMissing = 0, flagged = 0,
            commented = 0;
        for (const DbRow& r : rows) {
            // The indices fix the row layout: 0 ID, 1 sex, 2 population, 3 cohort, then the allele
            // block from 4, then comments at 28 and flag at 29, which is right after 24 allele
            // columns.
            const QString id = r[0].toString();
            // An ID is three hex digits, a dot and ten hex digits, in either case, for example
            // "0a1.00000000FF".
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{3}\\.[0-9A-Fa-f]{10}$"))
                         .match(id)
                         .hasMatch(),
                     qPrintable(id));
            // Uniqueness is checked on the upper-case form, so two IDs that differ only in case
            // would count as a duplicate.
            QVERIFY2(!ids.contains(id.toUpper()), qPrintable(id));
            ids << id.toUpper();
            lowerCaseIds += id != id.toUpper();
            // A NULL sex is counted separately, while an empty string is a value and goes into the
            // set, so both kinds of missing sex must occur.
            if (r[1].isNull())
                ++nullSex;
            else
                sexes << r[1].toString();
            populations << r[2].toString();
            cohorts << r[3].toInt();
            int missing = 0;
            for (int i = 4; i < 4 + 2 * DemoDatabase::lociCount; ++i)
                missing += r[i].isNull();
            // All 2 × lociCount alleles NULL counts as an untyped animal; only some of them NULL
            // counts as partly typed. The two counters never both count the same row.
            withoutAlleles += missing == 2 * DemoDatabase::lociCount;
            someMissing += missing > 0 && missing < 2 * DemoDatabase::lociCount;
            commented += !r[28].isNull();
            flagged += !r[29].isNull();
        }
        // Each listed spelling must appear at least once, which covers mixed case, a full word,
        // unknown and empty.
        for (const char* sex : {"M", "F", "f", "Female", "U", ""})
            QVERIFY2(sexes.contains(QString::fromLatin1(sex)), sex);
        QVERIFY(nullSex > 0);
        QCOMPARE(populations.size(), 3);
        QVERIFY(cohorts.size() >= 3);
        QVERIFY(lowerCaseIds > 0 && lowerCaseIds < 10);
        QVERIFY(withoutAlleles > 0 && withoutAlleles < 6);
        QVERIFY(someMissing > 5);
        // Flagged rows must be fewer than a tenth of all rows; with 300 rows that means at most
        // 29.
        QVERIFY(flagged > 0 && flagged < rows.size() / 10);
        QVERIFY(commented > 0);
        // A lower-case ID is found by its upper-case form, as a scanned tag is.
        const QString lower = [&] {
            for (const DbRow& r : rows)
                if (r[0].toString() != r[0].toString().toUpper())
                    return r[0].toString();
            return QString();
        }();
        // caseInsensitiveEquals builds the WHERE condition for a bound parameter; looking up the
        // upper-cased ID must find exactly the one stored lower-case row.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM genetics WHERE ") +
                              db.caseInsensitiveEquals(QStringLiteral("\"ID\"")),
                          {lower.toUpper()})
                     .at(0)
                     .at(0)
                     .toInt(),
                 1);
    }

    void earlierBatchesAreThere() {
        MatingDatabase db;
        db.open(m_path);
        const QList<DbRow> batches =
            db.query(QStringLiteral("SELECT \"Batch\", count(*) FROM matings GROUP BY \"Batch\" "
                                    "ORDER BY \"Batch\""));
        // GROUP BY gives one row per distinct batch, so exactly three batches must exist.
        QCOMPARE(batches.size(), 3);
        const QList<DbRow> pairs =
            db.query(QStringLiteral("SELECT \"Dam\", \"Sire\" FROM matings"));
        // count(*) comes back as a qlonglong, so the expected value is wrapped the same way for
        // QVariant equality. Every mating must have a matching row in matings_nonopt.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM matings_nonopt")).at(0).at(0),
                 QVariant(qlonglong(pairs.size())));
        // Every recorded animal is in the genetics table, so pairing it again warns.
        for (const DbRow& p : pairs)
            for (const QVariant& id : p)
                QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM genetics WHERE ") +
                                      db.caseInsensitiveEquals(QStringLiteral("\"ID\"")),
                                  {id.toString()})
                             .at(0)
                             .at(0)
                             .toInt(),
                         1);
        // Takes the first row returned for batch 1. There is no ORDER BY, so this relies on every
        // batch-1 row sharing this date, time and Optimized value, or on the engine returning rows
        // in insertion order.
        const DbRow first =
            db.query(QStringLiteral("SELECT \"Date\", \"Time\", \"Optimized\" FROM matings "
                                    "WHERE \"Batch\" = 1"))
                .at(0);
        // toDateTime converts the stored cell. The date is read from the Date column and the time
        // from the Time column, each from its own cell.
        QCOMPARE(MatingDatabase::toDateTime(first[0]).date(), QDate(2024, 4, 9));
        QCOMPARE(MatingDatabase::toDateTime(first[1]).time(), QTime(9, 41, 7));
        QCOMPARE(first[2].toString(), QStringLiteral("YES"));
    }

    // A second write to a different path must give identical rows in every table.
    void sameDatabaseEveryTime() {
        const QString again = m_dir.filePath(QStringLiteral("again.sqlite"));
        DemoDatabase::write(again);
        MatingDatabase a, b;
        a.open(m_path);
        b.open(again);
        QCOMPARE(everything(a), everything(b));
        // Writing over a demo database replaces it, and touches no other file: a file named like
        // a temporary one belongs to someone else.
        b.close();
        // A file named like a partial write of again.sqlite is planted next to it; the next write
        // must neither use it nor remove it.
        const QString other = again + QStringLiteral(".partial");
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone else's");
        }
        // Writing over an unused demo replaces it without an error, unlike the used demos in
        // usedDemoIsKept.
        DemoDatabase::write(again);
        b.open(again);
        QCOMPARE(everything(a), everything(b));
        QFile f(other);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("someone else's"));
        // QDir::Hidden is included so that any leftover hidden journal or temporary file would
        // show up; only the two expected names may remain.
        QStringList left =
            QDir(m_dir.path())
                .entryList({QStringLiteral("again.sqlite*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{"again.sqlite", "again.sqlite.partial"}));
    }

    // A demo the operator has used since is theirs: writing the demo again leaves it as it is.
    void usedDemoIsKept_data() {
        // "change" is SQL applied to a fresh demo; "holds" is the expected end of the refusal
        // message that names the change.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("holds");
        QTest::newRow("a table of the operator's")
            << "CREATE TABLE mine (x TEXT)"
            << "it holds the table 'mine', which the demo does not write";
        // The demo records 15 pairs in three batches.
        QTest::newRow("a batch recorded")
            << "INSERT INTO matings (Batch, Dam, Sire) VALUES (99, 'A', 'B')"
            << "it holds 16 rows in the table 'matings', where the demo writes 15";
    }
    void usedDemoIsKept() {
        QFETCH(QString, change);
        QFETCH(QString, holds);
        // A private directory, so the shared demo at m_path stays unused for later tests.
        QTemporaryDir dir;
        const QString demo = dir.filePath(QStringLiteral("demo.sqlite"));
        DemoDatabase::write(demo);
        {
            // The scope closes this connection before write runs again, so the refusal comes from
            // the content, not from a lock.
            MatingDatabase db;
            db.open(demo);
            db.execute(change);
        }
        try {
            DemoDatabase::write(demo);
            // Reached only if write returns normally instead of throwing.
            QFAIL("a used demo database was replaced");
        } catch (const DatabaseError& e) {
            // The description must contain the fixed phrase followed directly by the text of
            // "holds".
            QVERIFY2(e.description().contains(QStringLiteral("has been used since: ") + holds),
                     qPrintable(e.description()));
        }
        MatingDatabase db;
        db.open(demo);
        // The operator's change must still be present after the refused write.
        if (change.startsWith(QStringLiteral("CREATE")))
            QVERIFY(db.tableNames().contains(QStringLiteral("mine")));
        else
            QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM matings WHERE Batch = 99"))
                         .at(0)
                         .at(0)
                         .toInt(),
                     1);
        // The refused write leaves no other file in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"demo.sqlite"});
    }

    void settingsFileLines() {
        const QStringList lines =
            DemoDatabase::databaseSettingsLines(DemoDatabase::settingsFor(m_path));
        QCOMPARE(lines.size(), 34);
        QCOMPARE(lines[0], m_path);
        QCOMPARE(lines[1], QStringLiteral("demo.sqlite"));
        QCOMPARE(lines.mid(2, 14),
                 (QStringList{"genetics", "ID", "Sex", "12", "L01_1", "Comments", "1", "Population",
                              "1", "Cohort", "1", "Flag", "matings", "Batch"}));
        QCOMPARE(lines.last(), QStringLiteral("Comments"));
    }

    void commandWritesDatabaseAndSettingsOnce() {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("data/demo.sqlite"));
        const QString settings = dir.filePath(QStringLiteral("config"));
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // The settings folder is passed as a separate argument here and in the "--settings-dir="
        // form in the second run; both forms are accepted and return 0.
        QCOMPARE(runDemoDatabaseCommand({db, QStringLiteral("--settings-dir"), settings}, out, err),
                 0);
        QVERIFY2(errText.isEmpty(), qPrintable(errText));
        // The written file must be recognised by the same test that refuses foreign files.
        QVERIFY(DemoDatabase::isDemoDatabase(db));
        // The first line of the settings file is the database path as given on the command line.
        const auto read = LineFile::readValues(settings + QStringLiteral("/dbase_settings.plf"));
        QVERIFY(read.ok);
        QCOMPARE(read.lines.first(), db);
        QCOMPARE(read.lines.size(), 34);
        // Pairloom starts ready: the settings load against the demo database without a word.
        DatabaseSettings loaded;
        DatabaseScreenState state;
        MatingDatabase spec;
        ScriptedPrompter prompter;
        // Loading the written settings asks nothing and yields exactly the fields settingsFor
        // derives for this path.
        QVERIFY(importDbaseSettings(SettingsFolder(settings), loaded, state, spec, prompter));
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(loaded.fields() == DemoDatabase::settingsFor(db).fields());

        QFile raw(settings + QStringLiteral("/flag_settings.plf"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The flag settings are compared byte for byte, including the CRLF line ends.
        QCOMPARE(raw.readAll(), QByteArray("0\r\n1\r\n8\r\n1\r\n1\r\n1\r\n"));

        // Again: the demo database is replaced, the operator's settings are left alone.
        QFile settingsFile(settings + QStringLiteral("/dbase_settings.plf"));
        QVERIFY(settingsFile.open(QIODevice::WriteOnly));
        // Stands in for settings the operator has edited; the second run must not overwrite them.
        settingsFile.write("mine\r\n");
        settingsFile.close();
        // The second run replaces the demo database but leaves the settings file as it is.
        QCOMPARE(
            runDemoDatabaseCommand({db, QStringLiteral("--settings-dir=") + settings}, out, err),
            0);
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QCOMPARE(settingsFile.readAll(), QByteArray("mine\r\n"));
    }

    void commandRefusesForeignFilesAndBadArguments() {
        QTemporaryDir dir;
        const QString foreign = dir.filePath(QStringLiteral("animals.sqlite"));
        {
            MatingDatabase db;
            // A new file that holds only a genetics table, so it has a table name the demo uses
            // but is not a demo.
            db.open(foreign, MatingDatabase::OpenMode::CreateIfMissing);
            db.createTable(QStringLiteral("genetics"), {{"ID", "Text"}});
        }
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        const QString settings = dir.filePath(QStringLiteral("config"));
        // Exit status 1 means refused. The foreign file keeps its single table, and no settings
        // file is created.
        QCOMPARE(
            runDemoDatabaseCommand({foreign, QStringLiteral("--settings-dir"), settings}, out, err),
            1);
        QVERIFY(errText.contains(QLatin1String("not a Pairloom demo database")));
        MatingDatabase db;
        db.open(foreign);
        QCOMPARE(db.tableNames(), QStringList{"genetics"});
        QVERIFY(!QFile::exists(settings + QStringLiteral("/dbase_settings.plf")));

        // A demo database another program holds is named as locked, and left alone.
        const QString demo = dir.filePath(QStringLiteral("demo.sqlite"));
        DemoDatabase::write(demo);
        MatingDatabase holder;
        holder.open(demo);
        // An exclusive transaction on another connection locks the demo. The command must then
        // fail with exactly this message and leave the file alone; the ROLLBACK afterwards
        // releases the lock.
        holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        errText.clear();
        QCOMPARE(
            runDemoDatabaseCommand({demo, QStringLiteral("--settings-dir"), settings}, out, err),
            1);
        QCOMPARE(errText, QStringLiteral("demo-database: '%1' is locked by another program; it "
                                         "is left as it is.\n")
                              .arg(demo));
        holder.execute(QStringLiteral("ROLLBACK"));

        // Status 2 for argument errors: no path, two paths, or --settings-dir with no value after
        // it.
        QCOMPARE(runDemoDatabaseCommand({}, out, err), 2);
        QCOMPARE(runDemoDatabaseCommand({QStringLiteral("a"), QStringLiteral("b")}, out, err), 2);
        QCOMPARE(runDemoDatabaseCommand({QStringLiteral("a"), QStringLiteral("--settings-dir")},
                                        out, err),
                 2);
    }

    // A file the engine cannot read is left alone, and the refusal carries the engine's words.
    void unreadableFileIsRefusedWithItsCause() {
        QTemporaryDir dir;
        const QString notes = dir.filePath(QStringLiteral("notes.sqlite"));
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not a database the engine can open.
        file.write(QByteArray(4096, 'x'));
        file.close();
        QString description;
        // If write returned normally, description would stay empty and the check below would fail.
        try {
            DemoDatabase::write(notes);
        } catch (const DatabaseError& e) {
            description = e.description();
        }
        // The opening parenthesis shows that the engine's own error text follows the refusal
        // phrase.
        QVERIFY2(description.contains(QLatin1String("not a Pairloom demo database (")),
                 qPrintable(description));
        // The refused file keeps all of its original bytes.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(4096, 'x'));
    }
};

QTEST_GUILESS_MAIN(TestDemoDatabase)
#include "tst_demodatabase.moc"
