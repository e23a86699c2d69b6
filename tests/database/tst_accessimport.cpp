/*
 * Imports four Access fixtures, found under PAIRLOOM_SHARED_DIR, into SQLite files once in
 * initTestCase, and keeps the output paths in m_imported under the Access file names. The value
 * tests read those files through MatingDatabase, using byName for name-to-data tables and
 * typeNames for the declared Access type of each column. The other tests make their own input in a
 * temporary folder: files cut short or with bytes changed, text that is not Access, missing paths,
 * folders, pipes, devices and unreadable files. They check that AccessImport::import or
 * runImportAccessCommand refuses these with one line and leaves no output behind, or, for damaged
 * files, imports them cleanly. The pipe and permission cases use POSIX calls.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/imports/AccessImport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Real Access files (Access 97, 2003 and 2010) imported into SQLite: every value must arrive as
// Access keeps it, including what mdbtools' own text gets wrong.
class TestAccessImport : public QObject {
    Q_OBJECT

    QString m_fixtures;
    // Holds the imported SQLite files for the whole run and is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QHash<QString, QString> m_imported; // Access file name -> imported SQLite file

    // There is no existence check; the "missing source" row relies on getting a path to a file
    // that is not there.
    QString fixture(const QString& name) const { return m_fixtures + QLatin1Char('/') + name; }

    // The rows of a table as a map from its "name" column to its "data" column.
    static QHash<QString, QVariant> byName(const QString& db, const QString& table) {
        // QHash::insert replaces an existing key, so if two rows share a name, the later row's
        // data is kept.
        MatingDatabase d;
        d.open(db);
        QHash<QString, QVariant> rows;
        for (const DbRow& r :
             d.query(QStringLiteral("SELECT \"name\", \"data\" FROM ") + d.quoteName(table)))
            rows.insert(r[0].toString(), r[1]);
        return rows;
    }

    // The type names come back in column order, so each comparison also checks the order of the
    // columns.
    static QStringList typeNames(MatingDatabase& db, const QString& table) {
        QStringList types;
        for (const ColumnInfo& c : db.columns(table))
            types << c.typeName;
        return types;
    }

private Q_SLOTS:
    // If initTestCase fails, QtTest runs none of the other tests, so a missing folder or a failed
    // import stops the whole run with one message.
    void initTestCase() {
        m_fixtures =
            qEnvironmentVariable("PAIRLOOM_SHARED_DIR") + QStringLiteral("/fixtures/access");
        // A clone without the shared fixtures must not pass while testing nothing.
        if (!QFileInfo(m_fixtures).isDir())
            QFAIL(qPrintable(QStringLiteral("The Access fixtures are missing: %1 (set "
                                            "PAIRLOOM_SHARED_DIR to the shared folder)")
                                 .arg(QDir::toNativeSeparators(m_fixtures))));
        QVERIFY(m_dir.isValid());
        for (const char* name :
             {"testV1997.mdb", "testV2010.accdb", "testIndexCodesV1997.mdb", "test2V2003.mdb"}) {
            // For example, "testV1997.mdb" is imported to "testV1997.mdb.sqlite" in m_dir.
            const QString out = m_dir.filePath(QString::fromLatin1(name) + ".sqlite");
            const AccessImport::Result r = AccessImport::import(fixture(name), out);
            QVERIFY2(r.ok, qPrintable(r.message));
            m_imported.insert(QString::fromLatin1(name), out);
        }
    }

    // The same design and data in an Access 97 and an Access 2010 file.
    void everyTypeOfTable1_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("Access 97") << "testV1997.mdb";
        QTest::newRow("Access 2010") << "testV2010.accdb";
    }
    void everyTypeOfTable1() {
        QFETCH(QString, file);
        MatingDatabase db;
        db.open(m_imported.value(file));
        // The table names are compared as an ordered list.
        QCOMPARE(db.tableNames(), (QStringList{"Table1", "Table2", "Table3", "Table4"}));
        QCOMPARE(typeNames(db, "Table1"),
                 (QStringList{"Text", "Text", "Byte", "Integer", "Long Integer", "Double",
                              "Date/Time", "Currency", "Yes/No"}));
        QCOMPARE(typeNames(db, "Table4"), (QStringList{"Text", "GUID"}));

        // Table2 must hold 89 Text columns named column1 to column89, in that order.
        const QList<ColumnInfo> wide = db.columns("Table2");
        QCOMPARE(wide.size(), 89);
        for (int i = 0; i < wide.size(); ++i) {
            QCOMPARE(wide[i].name, QStringLiteral("column%1").arg(i + 1));
            QCOMPARE(wide[i].typeName, QStringLiteral("Text"));
        }

        // Sorting by A puts "a" before "abcdefg", which matches the order of the expected rows.
        const QList<DbRow> rows =
            db.query("SELECT \"A\", \"B\", \"C\", \"D\", \"E\", \"F\", \"G\", \"H\", \"I\" "
                     "FROM \"Table1\" ORDER BY \"A\"");
        QCOMPARE(rows.size(), 2);
        const struct {
            QString a, b;
            int c, d, e;
            double f;
            QDate g;
            double h;
            bool i;
        } expected[] = {
            {"a", "b", 0, 0, 0, 0.0, QDate(1981, 12, 12), 0.0, false},
            {"abcdefg", "hijklmnop", 2, 222, 333333333, 444.555, QDate(1974, 9, 21), 3.5, true}};
        for (int r = 0; r < 2; ++r) {
            const DbRow& row = rows[r];
            const auto& x = expected[r];
            QCOMPARE(row[0].toString(), x.a);
            QCOMPARE(row[1].toString(), x.b);
            QCOMPARE(row[2].toInt(), x.c);
            QCOMPARE(row[3].toInt(), x.d);
            QCOMPARE(row[4].toInt(), x.e);
            QCOMPARE(row[5].toDouble(), x.f);
            // Dates are read through MatingDatabase::toDateTime and must come out at midnight.
            QCOMPARE(MatingDatabase::toDateTime(row[6]), QDateTime(x.g, QTime(0, 0)));
            QCOMPARE(row[7].toDouble(), x.h);
            QCOMPARE(row[8].toBool(), x.i);
        }
    }

    // mdbtools prints dates before 1899-12-30 as "1900-01-00" and the year 4374 as "74".
    void datesFromTheStoredValue_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QDateTime>("expected");
        const auto at = [](int y, int m, int d, int h = 0, int min = 0, int s = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s));
        };
        // Each row label is the day number Access stores, counted from 1899-12-30. For example,
        // -23 lands 23 days before it, on 1899-12-07.
        QTest::newRow("day zero") << "row0" << at(1899, 12, 30);
        QTest::newRow("-23") << "row3" << at(1899, 12, 7);
        QTest::newRow("-34534") << "row4" << at(1805, 6, 12);
        QTest::newRow("-84533") << "row8" << at(1668, 7, 20);
        // A negative date's fraction is still the time of day, counted forward.
        QTest::newRow("-94.43003") << "row14" << at(1899, 9, 27, 10, 19, 15);
        // Day -1 is 1899-12-29, and 0.1 of a day is 2.4 hours, which gives 02:24.
        QTest::newRow("-1.1") << "row19" << at(1899, 12, 29, 2, 24);
        QTest::newRow("1.1") << "row18" << at(1899, 12, 31, 2, 24);
        QTest::newRow("year 4374") << "row7" << at(4374, 7, 17);
        QTest::newRow("seconds") << "row11" << at(4103, 12, 19, 8, 18, 3);
        // An invalid QDateTime stands for a stored null; the test then expects the value to be
        // null and its conversion to be invalid too.
        QTest::newRow("null") << "row12" << QDateTime();
    }
    void datesFromTheStoredValue() {
        QFETCH(QString, row);
        QFETCH(QDateTime, expected);
        const QHash<QString, QVariant> rows =
            byName(m_imported.value("testIndexCodesV1997.mdb"), "Table6");
        // Table6 must have all 23 rows, so no row was lost in the import.
        QCOMPARE(rows.size(), 23);
        QVERIFY(rows.contains(row));
        QCOMPARE(rows[row].isNull(), !expected.isValid());
        QCOMPARE(MatingDatabase::toDateTime(rows[row]), expected);
    }

    // A Single arrives as the decimal Access shows, not as the nearest double.
    void singles() {
        const QHash<QString, QVariant> rows =
            byName(m_imported.value("testIndexCodesV1997.mdb"), "Table5");
        const QList<std::pair<QString, double>> expected = {
            {"row0", 0.0},         {"row1", 3245.0},   {"row10", -0.00035134},
            {"row11", 804983.4},   {"row13", 43.32},   {"row16", -8540981760.0},
            {"row18", 1.1},        {"row19", -1.1},    {"row9", 0.000345134},
            {"row2", 309840992.0}, {"row7", 903809.0}, {"row6", -349809312.0}};
        for (const auto& [row, value] : expected) {
            // QCOMPARE allows some tolerance when it compares doubles, so == is used here instead.
            // For example, 1.1 must be exactly the double nearest 1.1, and not the
            // single-precision value widened to a double.
            QVERIFY2(rows.value(row).toDouble() == value, qPrintable(row));
        }
        QVERIFY(rows.value("row5").isNull());
        MatingDatabase db;
        db.open(m_imported.value("testIndexCodesV1997.mdb"));
        QCOMPARE(typeNames(db, "Table5"), (QStringList{"Text", "Single"}));
        QCOMPARE(typeNames(db, "Table8"), (QStringList{"Text", "Currency"}));
        QCOMPARE(typeNames(db, "Table9"), (QStringList{"Text", "Byte"}));
        QCOMPARE(typeNames(db, "Table10"), (QStringList{"Text", "Yes/No"}));
    }

    // Row N holds "a", the Windows-1252 character N, "a"; control characters stay as they are.
    // The file itself holds no character for the codes 0 and 26 (just "aa").
    void everyCharacterCode() {
        const QHash<QString, QVariant> rows =
            byName(m_imported.value("testIndexCodesV1997.mdb"), "Table14");
        // There is one row for each code from 0 to 255.
        QCOMPARE(rows.size(), 256);
        // 0x80..0x9F in Windows-1252; 0 marks the five unassigned codes, which come as "?".
        static const char16_t cp1252[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        QCOMPARE(rows.value("row0").toString(), QStringLiteral("aa"));
        QCOMPARE(rows.value("row26").toString(), QStringLiteral("aa"));
        // The loop starts at 1 and skips 26, because both of those rows were checked above as
        // "aa".
        for (int code = 1; code < 256; ++code) {
            if (code == 26)
                continue;
            // Codes outside 0x80..0x9F are expected as the Unicode character with the same number.
            QChar c{char16_t(code)};
            if (code >= 0x80 && code < 0xA0)
                c = cp1252[code - 0x80] ? QChar(cp1252[code - 0x80]) : QChar(u'?');
            const QString expected = QStringLiteral("a") + c + QStringLiteral("a");
            // The message names the code, so a failure shows which character went wrong.
            QVERIFY2(rows.value(QStringLiteral("row%1").arg(code)).toString() == expected,
                     qPrintable(QStringLiteral("code %1").arg(code)));
        }
    }

    // Access 2003 text is UCS-2 and a memo lives on its own pages; an OLE object keeps its bytes.
    void jet4TextMemoAndOle() {
        MatingDatabase db;
        db.open(m_imported.value("test2V2003.mdb"));
        const QList<ColumnInfo> cols = db.columns("MSP_PROJECTS");
        // The column count and the first and last names check that all 74 columns of this Jet 4
        // table arrived in order.
        QCOMPARE(cols.size(), 74);
        QCOMPARE(cols.first().name, QStringLiteral("PROJ_ID"));
        QCOMPARE(cols.last().name, QStringLiteral("RESERVED_BINARY_DATA"));
        const QList<DbRow> rows = db.query(
            "SELECT \"PROJ_OPT_CURRENCY_SYMBOL\", \"PROJ_PROP_AUTHOR\", \"PROJ_PROP_TITLE\", "
            "\"PROJ_PROJECT\", \"RESERVED_BINARY_DATA\", \"PROJ_OPT_CALC_ACT_COSTS\" "
            "FROM \"MSP_PROJECTS\"");
        QCOMPARE(rows.size(), 1);
        const DbRow& r = rows[0];
        QCOMPARE(r[0].toString(), QStringLiteral("£"));
        const QString memo = r[1].toString();
        // The whole memo must arrive, not only its start; its length and opening words are both
        // checked.
        QCOMPARE(memo.size(), 348);
        QVERIFY(memo.startsWith("Jon Iles this is a a vawesrasoih"));
        QCOMPARE(r[2].toString(), QStringLiteral("Project1"));
        QVERIFY(r[3].isNull());
        const QByteArray ole = r[4].toByteArray();
        // The OLE object is compared by its size and by its first and last eight bytes.
        QCOMPARE(ole.size(), 22970);
        QCOMPARE(ole.left(8).toHex(), QByteArray("151c2d0002000000"));
        QCOMPARE(ole.right(8).toHex(), QByteArray("00000000e2ad05fe"));
        for (const char* c : {"PROJ_PROP_AUTHOR", "RESERVED_BINARY_DATA", "PROJ_OPT_CALC_ACT_COSTS",
                              "PROJ_INFO_CURRENT_DATE", "PROJ_OPT_DEF_OVT_RATE"}) {
            // The column is found by name, and QVERIFY stops the test before an end iterator could
            // be dereferenced.
            const auto it = std::find_if(cols.begin(), cols.end(), [c](const ColumnInfo& i) {
                return i.name == QLatin1String(c);
            });
            QVERIFY(it != cols.end());
            static const QHash<QString, QString> types = {{"PROJ_PROP_AUTHOR", "Memo"},
                                                          {"RESERVED_BINARY_DATA", "OLE Object"},
                                                          {"PROJ_OPT_CALC_ACT_COSTS", "Yes/No"},
                                                          {"PROJ_INFO_CURRENT_DATE", "Date/Time"},
                                                          {"PROJ_OPT_DEF_OVT_RATE", "Double"}};
            QCOMPARE(it->typeName, types.value(QLatin1String(c)));
        }
    }

    void guidsKeepEveryHyphen() {
        const QHash<QString, QVariant> rows =
            byName(m_imported.value("testIndexCodesV1997.mdb"), "Table13");
        // The GUID must keep its braces and all four hyphens.
        QCOMPARE(rows.value("row0").toString(),
                 QStringLiteral("{8E39276A-BCA8-4AC4-891E-49911D8438DD}"));
    }

    // Nothing is overwritten, and a failed import leaves no file behind.
    void refusals_data() {
        // A source of the form "name:N" means the first N bytes of that fixture, written out as
        // source.mdb. Non-empty sourceBytes are also written as source.mdb. Any other name is used
        // straight from the fixtures folder.
        QTest::addColumn<QString>("source"); // a fixture name, or a file made here
        QTest::addColumn<QByteArray>("sourceBytes");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("existing target") << "testV1997.mdb" << QByteArray() << true;
        // Here the empty source name is replaced, because the bytes are written to source.mdb.
        QTest::newRow("not an Access file") << "" << QByteArray("Name,Sex\nA1,F\n") << false;
        // Cut off inside the data: libmdb would quietly read only the tables before the cut.
        QTest::newRow("cut-off file") << "testIndexCodesV1997.mdb:250000" << QByteArray() << false;
        QTest::newRow("missing source") << "nothing-here.mdb" << QByteArray() << false;
    }
    void refusals() {
        QFETCH(QString, source);
        QFETCH(QByteArray, sourceBytes);
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        QString path = fixture(source);
        if (source.contains(':')) {
            QFile in(fixture(source.section(':', 0, 0)));
            QVERIFY(in.open(QIODevice::ReadOnly));
            // For example, "testIndexCodesV1997.mdb:250000" reads the first 250000 bytes of that
            // fixture.
            sourceBytes = in.read(source.section(':', 1).toLongLong());
        }
        if (!sourceBytes.isEmpty()) {
            path = dir.filePath("source.mdb");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(sourceBytes);
        }
        const QString target = dir.filePath("out.sqlite");
        if (targetExists) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The target is filled first so that the test can check it was neither overwritten nor
            // deleted.
            f.write("keep me");
        }
        const AccessImport::Result r = AccessImport::import(path, target);
        QVERIFY(!r.ok);
        QVERIFY(!r.message.isEmpty());
        QVERIFY(!r.message.contains('\n'));
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("keep me"));
        }
        // Hidden files are listed too, so a leftover dot-file from a failed import also counts as
        // output left behind.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("source.mdb"));
        QCOMPARE(left, targetExists ? QStringList{"out.sqlite"} : QStringList());
    }

    // What is wrong with the file named is said as it is, in one line.
    void unusableSourceFiles_data() {
        // The problem text is expected right after "The Access database <path> " in the command's
        // error.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "missing"
                                 << "does not exist.";
        QTest::newRow("folder") << "folder"
                                << "is not a regular file.";
        QTest::newRow("pipe") << "pipe"
                              << "is not a regular file.";
        QTest::newRow("device") << "device"
                                << "is not a regular file.";
        QTest::newRow("unreadable") << "unreadable"
                                    << "cannot be read: Permission denied.";
    }
    void unusableSourceFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QString source = dir.filePath(QStringLiteral("animals.mdb"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(source));
        } else if (kind == QLatin1String("pipe")) {
            // This creates a named pipe that only the owner can read and write.
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // The device case uses /dev/zero instead of a path in the temporary folder.
            source = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("unreadable")) {
            // Root can read the file whatever its permission bits are, so the check would not
            // hold.
            if (::geteuid() == 0)
                QSKIP("permissions do not bind root");
            QVERIFY(QFile::copy(fixture(QStringLiteral("testV1997.mdb")), source));
            // Only the owner's write bit is left, so the owner cannot read the file.
            QVERIFY(QFile::setPermissions(source, QFile::WriteOwner));
        }
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(
            runImportAccessCommand({source, dir.filePath(QStringLiteral("out.sqlite"))}, out, err),
            2);
        // The exact text, with one trailing newline, means a single line that starts with the
        // command's name.
        QCOMPARE(errText, QStringLiteral("import-access: The Access database %1 ").arg(source) +
                              problem + QLatin1Char('\n'));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.sqlite"))));
    }

    // Every Text and Memo column of an imported file has TEXT affinity: SQLite itself is asked
    // what its declared type makes of a number-like text.
    void textColumnsKeepNumberLikeTexts() {
        for (auto it = m_imported.cbegin(); it != m_imported.cend(); ++it) {
            MatingDatabase db;
            db.open(it.value());
            int checked = 0;
            for (const QString& table : db.tableNames()) {
                const QList<DbRow> declared = db.query(
                    QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
                const QList<ColumnInfo> columns = db.columns(table);
                for (int i = 0; i < columns.size(); ++i) {
                    const QString type = columns.at(i).typeName;
                    if (type != QLatin1String("Text") && type != QLatin1String("Memo"))
                        continue;
                    // Casting '007' to the declared type keeps the text '007' under TEXT affinity,
                    // while numeric affinity would turn it into the integer 7. typeof must
                    // therefore give "text".
                    const QString affinity =
                        db.query(QStringLiteral("SELECT typeof(CAST('007' AS %1))")
                                     .arg(declared.at(i).at(1).toString()))
                            .at(0)
                            .at(0)
                            .toString();
                    QVERIFY2(affinity == QLatin1String("text"),
                             qPrintable(it.key() + ": " + table + "." + columns.at(i).name));
                    ++checked;
                }
            }
            // Each file must have had at least one Text or Memo column checked, so a file cannot
            // pass by checking nothing.
            QVERIFY2(checked > 0, qPrintable(it.key()));
        }
    }

    // Damaged copies of the fixtures, as a hostile user would make them: cut short, or with a
    // few bytes changed in the pages that hold the table list. libmdb may loop or crash on
    // them; every one is imported or refused, and nothing is left behind.
    void damagedFilesAreRefusedOrImported_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("cutAt");     // 0: not cut
        QTest::addColumn<quint32>("flipSeed"); // 0: no bytes changed
        // Each of the four fixtures gets four cuts and three altered copies, 28 rows, and one more
        // row follows.
        for (const char* name :
             {"testV1997.mdb", "testV2010.accdb", "testIndexCodesV1997.mdb", "test2V2003.mdb"}) {
            const qint64 size = QFileInfo(fixture(QString::fromLatin1(name))).size();
            for (int eighths : {1, 3, 5, 7})
                QTest::addRow("%s cut at %d/8", name, eighths)
                    << QString::fromLatin1(name) << size * eighths / 8 << quint32(0);
            for (quint32 seed : {1u, 2u, 3u})
                QTest::addRow("%s flipped, seed %u", name, seed)
                    << QString::fromLatin1(name) << qint64(0) << seed;
        }
        // Made libmdb loop for as long as it was let run.
        QTest::newRow("test2V2003.mdb cut at 137216")
            << QStringLiteral("test2V2003.mdb") << qint64(137216) << quint32(0);
    }
    void damagedFilesAreRefusedOrImported() {
        QFETCH(QString, file);
        QFETCH(qint64, cutAt);
        QFETCH(quint32, flipSeed);
        QFile in(fixture(file));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        if (cutAt > 0)
            bytes.truncate(cutAt);
        if (flipSeed > 0) {
            // The table list lives in the object table's definition (page 2) and the data pages
            // just after it; Jet 3 pages hold 2 KB, Jet 4 and later 4 KB.
            const qsizetype page = bytes.at(0x14) == 0 ? 2048 : 4096;
            // A fixed seed changes the same bytes on every run, so a failing row can be
            // reproduced.
            QRandomGenerator random(flipSeed);
            for (int i = 0; i < 12; ++i) {
                // The offsets fall in [2*page, 5*page), which is pages 2 to 4; for 2048-byte pages
                // that is 4096 to 10239. The write needs a file at least five pages long.
                const qsizetype at = page * 2 + qsizetype(random.bounded(int(page * 3)));
                // Any byte value can be written, including the one already there.
                bytes[at] = char(random.bounded(256));
            }
        }
        QTemporaryDir dir;
        const QString source = dir.filePath("source.mdb");
        {
            QFile out(source);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QString target = dir.filePath("out.sqlite");
        AccessImport::Limits limits;
        limits.idleMs = 2000;
        const AccessImport::Result r = AccessImport::import(source, target, {}, limits);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("source.mdb"));
        // Either outcome passes. An import must leave only out.sqlite, holding at least one table.
        // A refusal must give one line starting "Cannot import " and leave no file.
        if (r.ok) {
            QCOMPARE(left, QStringList{"out.sqlite"});
            MatingDatabase db;
            db.open(target);
            QVERIFY(!db.tableNames().isEmpty());
        } else {
            QVERIFY2(r.message.startsWith(QStringLiteral("Cannot import ")), qPrintable(r.message));
            QVERIFY(!r.message.contains('\n'));
            QCOMPARE(left, QStringList());
        }
    }

    void command() {
        QTemporaryDir dir;
        const QString target = dir.filePath("out.sqlite");
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // The first run imports into a new target and must print exactly one line, with nothing on
        // the error stream.
        QCOMPARE(runImportAccessCommand({fixture("testV2010.accdb"), target}, out, err), 0);
        QVERIFY2(outText.startsWith("Imported 4 tables with 2 rows"), qPrintable(outText));
        QCOMPARE(outText.count('\n'), 1);
        QVERIFY(errText.isEmpty());

        // The earlier output is cleared, so the emptiness check below covers only the second run,
        // which the existing target makes fail.
        outText.clear();
        QCOMPARE(runImportAccessCommand({fixture("testV2010.accdb"), target}, out, err), 2);
        QCOMPARE(errText.count('\n'), 1);
        QVERIFY(outText.isEmpty());
        errText.clear();
        // With only one argument, the command must also fail with a single error line.
        QCOMPARE(runImportAccessCommand({fixture("testV2010.accdb")}, out, err), 2);
        QCOMPARE(errText.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestAccessImport)
#include "tst_accessimport.moc"
