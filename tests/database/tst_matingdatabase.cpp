#include "TestDatabases.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// MatingDatabase is the only way the program reaches its data, so every behaviour callers rely
// on runs on SQLite and on PostgreSQL alike.
class TestMatingDatabase : public QObject {
    Q_OBJECT

    // engine x case rows for families of cases that must hold on both engines
    template <typename AddCase>
    static void crossEngines(AddCase addCases) {
        for (const QString& engine : testEngines())
            addCases(engine);
    }

private Q_SLOTS:
    void typesReadBackAsCreated_data() { addEngineColumn(); }
    void typesReadBackAsCreated() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        QStringList names{"Yes/No",
                          "Integer",
                          "Long Integer",
                          "AutoNumber",
                          "Big Integer",
                          "Single",
                          "Double",
                          "Decimal",
                          "Currency",
                          "Date/Time",
                          "Time",
                          "Text",
                          "Text (fixed width)",
                          "Binary",
                          "GUID"};
        if (engine == QLatin1String("sqlite"))
            names << "Byte"
                  << "Memo"
                  << "Hyperlink"
                  << "OLE Object"
                  << "VarBinary";
        QList<ColumnDef> defs;
        for (const QString& n : names)
            defs.append({QStringLiteral("c_") + n, n});
        db.createTable(QStringLiteral("AllTypes"), defs);
        const QList<ColumnInfo> cols = db.columns(QStringLiteral("AllTypes"));
        QCOMPARE(cols.size(), names.size());
        for (int i = 0; i < cols.size(); ++i) {
            QCOMPARE(cols[i].name, QStringLiteral("c_") + names[i]);
            QCOMPARE(cols[i].position, i);
            QCOMPARE(cols[i].typeName, names[i]);
        }
        // What the engine cannot express is refused rather than created as something else.
        if (engine == QLatin1String("postgres"))
            QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                     db.createTable(QStringLiteral("B"), {{"b", "Byte"}}));
    }

    void declaredSqliteTypes_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("LONG") << "LONG"
                              << "Long Integer";
        QTest::newRow("int") << "int"
                             << "Long Integer";
        QTest::newRow("SHORT") << "SHORT"
                               << "Integer";
        QTest::newRow("COUNTER") << "COUNTER"
                                 << "AutoNumber";
        QTest::newRow("REAL") << "REAL"
                              << "Single";
        QTest::newRow("double precision") << "double  precision"
                                          << "Double";
        QTest::newRow("NUMERIC(10,2)") << "NUMERIC(10,2)"
                                       << "Decimal";
        QTest::newRow("VARCHAR(50)") << "VARCHAR(50)"
                                     << "Text";
        QTest::newRow("CHAR(10)") << "CHAR(10)"
                                  << "Text (fixed width)";
        QTest::newRow("BOOLEAN") << "BOOLEAN"
                                 << "Yes/No";
        QTest::newRow("TIMESTAMP") << "TIMESTAMP"
                                   << "Date/Time";
        QTest::newRow("UNSIGNED BIG INT") << "UNSIGNED BIG INT"
                                          << "Long Integer";
        QTest::newRow("NATIVE CHARACTER(70)") << "NATIVE CHARACTER(70)"
                                              << "Text";
        QTest::newRow("none") << ""
                              << "";
    }
    void declaredSqliteTypes() {
        QFETCH(QString, declared);
        QFETCH(QString, typeName);
        ScratchDatabase scratch(QStringLiteral("sqlite"));
        MatingDatabase db;
        db.open(scratch.location());
        db.execute(QStringLiteral("CREATE TABLE t (a %1, b TEXT)").arg(declared));
        QCOMPARE(db.columns(QStringLiteral("t")).at(0).typeName, typeName);
        // INTEGER numbers the records only as the table's sole key.
        db.execute(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY, v INTEGER)"));
        QCOMPARE(db.columns(QStringLiteral("k")).at(0).typeName, QStringLiteral("AutoNumber"));
        QCOMPARE(db.columns(QStringLiteral("k")).at(1).typeName, QStringLiteral("Long Integer"));
    }

    // A role that must give a password, with none in ~/.pgpass: the message says where the
    // password belongs (the test cluster asks this role alone for one).
    void missingPasswordNamesPgpass() {
        if (qEnvironmentVariableIsEmpty("PAIRLOOM_TEST_PG_URI"))
            QSKIP("no PostgreSQL test server");
        const QUrl server(qEnvironmentVariable("PAIRLOOM_TEST_PG_URI"));
        {
            MatingDatabase admin;
            admin.open(server.toString());
            admin.execute(QStringLiteral("DROP ROLE IF EXISTS pairloom_password_needed"));
            admin.execute(QStringLiteral(
                "CREATE ROLE pairloom_password_needed LOGIN PASSWORD 'kept-in-pgpass'"));
        }
        QTemporaryDir home;
        qputenv("PGPASSFILE", home.filePath(QStringLiteral("no-pgpass")).toLocal8Bit());
        QUrl operatorLocation(server);
        operatorLocation.setUserName(QStringLiteral("pairloom_password_needed"));
        MatingDatabase db;
        try {
            db.open(operatorLocation.toString());
            qunsetenv("PGPASSFILE");
            QSKIP("the test server does not ask pairloom_password_needed for a password");
        } catch (const DatabaseError& e) {
            qunsetenv("PGPASSFILE");
            QVERIFY2(e.description().contains(QLatin1String("no password supplied")),
                     qPrintable(e.description()));
            QVERIFY(e.description().contains(
                QLatin1String("Keep the password in ~/.pgpass (host:port:database:user:password")));
        }
    }

    void serialIsAutoNumberOnPostgres() {
        if (qEnvironmentVariableIsEmpty("PAIRLOOM_TEST_PG_URI"))
            QSKIP("no PostgreSQL test server");
        ScratchDatabase scratch(QStringLiteral("postgres"));
        MatingDatabase db;
        db.open(scratch.location());
        db.execute(QStringLiteral("CREATE TABLE s (id serial, n numeric(8,2), c varchar(20), "
                                  "d date, j json, c1 \"char\", gone integer, "
                                  "ts timestamp(3) with time zone, f character(4), "
                                  "k bigint GENERATED ALWAYS AS IDENTITY)"));
        db.execute(QStringLiteral("ALTER TABLE s DROP COLUMN gone"));
        QStringList types;
        for (const ColumnInfo& c : db.columns(QStringLiteral("s")))
            types << c.typeName;
        QCOMPARE(types, (QStringList{"AutoNumber", "Decimal", "Text", "Date/Time", "", "Char",
                                     "Date/Time", "Text (fixed width)", "AutoNumber"}));
        QCOMPARE(db.columns(QStringLiteral("s")).last().position, 8);
        // A table without columns is still a table.
        db.execute(QStringLiteral("CREATE TABLE empty_one ()"));
        QVERIFY(db.columns(QStringLiteral("empty_one")).isEmpty());
    }

    void tablesInCreationOrderWithoutSystemTables_data() { addEngineColumn(); }
    void tablesInCreationOrderWithoutSystemTables() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        QVERIFY(db.tableNames().isEmpty());
        for (const char* name : {"zeta", "MSysObjects", "Alpha", "msyLower", "genetics"})
            db.createTable(QString::fromLatin1(name), {{"x", "Text"}});
        // An AutoNumber on SQLite brings its own sqlite_sequence table, which is not listed.
        db.createTable(QStringLiteral("counted"), {{"id", "AutoNumber"}});
        QCOMPARE(db.tableNames(),
                 (QStringList{"zeta", "Alpha", "msyLower", "genetics", "counted"}));
        QVERIFY(db.hasTable(QStringLiteral("Alpha")));
        QVERIFY(!db.hasTable(QStringLiteral("alpha")));
        // Hidden from the lists, but there to be used.
        QVERIFY(db.hasTable(QStringLiteral("MSysObjects")));
        QCOMPARE(db.columns(QStringLiteral("MSysObjects")).size(), 1);
        db.dropTable(QStringLiteral("zeta"));
        db.createTable(QStringLiteral("zeta"), {{"x", "Text"}});
        QCOMPARE(db.tableNames().last(), QStringLiteral("zeta"));
        QCOMPARE(db.tableNames().count(QStringLiteral("zeta")), 1);
    }

    void missingThingsThrow_data() { addEngineColumn(); }
    void missingThingsThrow() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.tableNames()); // nothing open
        db.open(scratch.location());
        db.createTable(QStringLiteral("t"), {{"a", "Text"}});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.columns(QStringLiteral("nope")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.dropTable(QStringLiteral("nope")));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 db.createTable(QStringLiteral("t"), {{"a", "Text"}}));
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 db.addRecord(QStringLiteral("t"), {{"missing", 1}}));
        try {
            db.query(QStringLiteral("SELECT * FROM nope"));
            QFAIL("a query on a missing table must fail");
        } catch (const DatabaseError& e) {
            QVERIFY(e.number() != 0);
            QVERIFY(
                e.source().contains(engine == QLatin1String("sqlite") ? "SQLite" : "PostgreSQL"));
            QVERIFY2(e.description().contains(QLatin1String("nope")), qPrintable(e.description()));
        }
        // The connection stays usable after an error.
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM t")).at(0).at(0).toInt(), 0);
    }

    void openFailures() {
        MatingDatabase db;
        QTemporaryDir dir;
        try {
            db.open(dir.filePath(QStringLiteral("missing.sqlite")));
            QFAIL("opening a missing file must fail");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.number(), 3024);
        }
        QVERIFY(!db.isOpen());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.sqlite"))));

        QFile notADatabase(dir.filePath(QStringLiteral("animals.mdb")));
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write(QByteArray(4096, 'x'));
        notADatabase.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.open(notADatabase.fileName()));
        QVERIFY(!db.isOpen());

        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 db.open(QStringLiteral("postgresql://nobody@127.0.0.1:1/none")));
        QVERIFY(!db.isOpen());
        QCOMPARE(db.engine(), MatingDatabase::Engine::None);
        // A password never travels in the location.
        try {
            db.open(QStringLiteral("postgresql://op:secret@127.0.0.1:1/none"));
            QFAIL("a location with a password must be refused");
        } catch (const DatabaseError& e) {
            QVERIFY(e.description().contains(QLatin1String(".pgpass")));
            QVERIFY(!e.description().contains(QLatin1String("secret")));
        }
    }

    void postgresConnectOptions_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("options");
        QTest::newRow("none named") << "postgresql://op@db.example:5433/breeding"
                                    << "connect_timeout=10";
        QTest::newRow("own timeout") << "postgresql://op@db.example/breeding?connect_timeout=3"
                                     << "connect_timeout=3";
        QTest::newRow("other options kept")
            << "postgres://op@db.example/breeding?sslmode=require&application_name=x"
            << "sslmode=require;application_name=x;connect_timeout=10";
    }
    void postgresConnectOptions() {
        QFETCH(QString, location);
        QTEST(MatingDatabase::postgresConnectOptions(location), "options");
    }

    // A server that takes the connection and never answers is given up on, and named.
    void silentServerIsNotWaitedForever() {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        MatingDatabase db;
        try {
            // libpq waits at least 2 s, whatever the location asks for.
            db.open(QStringLiteral("postgresql://op@%1/none?connect_timeout=1").arg(address));
            QFAIL("a server that does not answer must not be opened");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.description(),
                     QStringLiteral("The database server at %1 did not answer within 2 s.")
                         .arg(address));
        }
        QVERIFY(!db.isOpen());
    }

    // Refused in one line, and a password never shows, even in a location QUrl cannot read.
    void badPostgresLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("problem");
        QTest::newRow("password in a malformed location")
            << "postgresql://op:s3cr/t@127.0.0.1:99999x/none"
            << "'postgresql://op:***@127.0.0.1:99999x/none' is not a valid PostgreSQL location.";
        QTest::newRow("password option in a malformed location")
            << "postgresql://op@127.0.0.1:99999x/none?password=s3cr/t&sslmode=disable"
            << "'postgresql://op@127.0.0.1:99999x/none?password=***&sslmode=disable' is not a "
               "valid PostgreSQL location.";
        QTest::newRow("password option")
            << "postgresql://op@127.0.0.1:1/none?password=s3cr/t"
            << "The database location must not hold a password; put it into ~/.pgpass.";
        // libpq's report runs over two lines.
        QTest::newRow("no server") << "postgresql://op@127.0.0.1:1/none"
                                   << "connection to server at \"127.0.0.1\", port 1 failed: "
                                      "Connection refused Is the server running on that host";
    }
    void badPostgresLocations() {
        QFETCH(QString, location);
        QFETCH(QString, problem);
        MatingDatabase db;
        try {
            db.open(location);
            QFAIL("the location must be refused");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.description().startsWith(problem), qPrintable(e.description()));
            QVERIFY2(!e.description().contains(QLatin1Char('\n')), qPrintable(e.description()));
            QVERIFY(!e.description().contains(QLatin1String("s3cr")));
        }
        QVERIFY(!db.isOpen());
    }

    void setDBaseConnectsOrLeavesClosed() {
        ScratchDatabase scratch(QStringLiteral("sqlite"));
        DatabaseSettings settings;
        settings.databasePath = scratch.location();
        MatingDatabase db;
        QVERIFY(!setDBase(db, settings));
        QVERIFY(db.isOpen());
        QCOMPARE(db.location(), scratch.location());
        settings.databasePath = scratch.location() + QStringLiteral(".gone");
        const std::optional<DatabaseError> error = setDBase(db, settings);
        QVERIFY(!db.isOpen());
        QVERIFY(error);
        QVERIFY2(error->report().contains(settings.databasePath), qPrintable(error->report()));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.tableNames());
    }

    void databaseFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("unix") << "/home/op/data/fish.sqlite"
                              << "fish.sqlite";
        QTest::newRow("windows") << "C:\\Data\\fish.mdb"
                                 << "fish.mdb";
        QTest::newRow("bare") << "fish.sqlite"
                              << "fish.sqlite";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("uri") << "postgresql://op@db.example:5432/hatchery"
                             << "hatchery@db.example";
        QTest::newRow("uri without port") << "postgres://op@localhost/fish%20farm"
                                          << "fish farm@localhost";
    }
    void databaseFileName() {
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        DatabaseSettingsFields f;
        f.databasePath = path;
        QCOMPARE(f.databaseFileName(), fileName);
    }

    void nullIsNotEmptyText_data() { addEngineColumn(); }
    void nullIsNotEmptyText() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("t"), {{"k", "Long Integer"}, {"s", "Text"}});
        db.addRecord(QStringLiteral("t"), {{"k", 1}, {"s", QString()}});
        db.addRecord(QStringLiteral("t"), {{"k", 2}, {"s", QStringLiteral("")}});
        db.addRecord(QStringLiteral("t"), {{"k", 3}});
        const QList<DbRow> rows = db.query(QStringLiteral("SELECT s FROM t ORDER BY k"));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0][0].isNull());
        QVERIFY(!rows[1][0].isNull());
        QCOMPARE(rows[1][0].toString(), QString());
        QVERIFY(rows[2][0].isNull());
        QCOMPARE(db.queryColumnNames(QStringLiteral("SELECT * FROM t")), (QStringList{"k", "s"}));
    }

    // Names and values holding quotes, brackets and semicolons are stored and found like any
    // other, and IDs match without regard to letter case.
    void awkwardNamesAndIdsRoundTrip_data() { addEngineColumn(); }
    void awkwardNamesAndIdsRoundTrip() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        const QString table = QStringLiteral("gen'e]tics\"; DROP TABLE x; [a.b]");
        const QString idCol = QStringLiteral("Unique \"ID\" [tag]");
        const QString popCol = QStringLiteral("Pop.'n;");
        db.createTable(table, {{idCol, "Text"}, {popCol, "Text"}, {"n", "Long Integer"}});
        QCOMPARE(db.tableNames(), QStringList{table});
        QCOMPARE(db.columns(table).at(0).name, idCol);

        const QStringList ids{"999.0000012345", "o'brien'; --", "[x]\"y\"", "a;b]'"};
        for (int i = 0; i < ids.size(); ++i)
            db.addRecord(table,
                         {{idCol, ids[i]}, {popCol, QStringLiteral("Po'p [%1]").arg(i)}, {"n", i}});
        const QString lookup =
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                .arg(db.quoteName(idCol), db.quoteName(popCol), db.quoteName(table),
                     db.caseInsensitiveEquals(db.quoteName(idCol)));
        for (int i = 0; i < ids.size(); ++i) {
            const QList<DbRow> rows = db.query(lookup, {ids[i].toUpper()});
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0][0].toString(), ids[i]);
            QCOMPARE(rows[0][1].toString(), QStringLiteral("Po'p [%1]").arg(i));
        }
        // Update by an ID in other letter case.
        QCOMPARE(db.editRecords(table, {{popCol, QStringLiteral("new'; pop")}}, idCol,
                                QStringLiteral("O'BRIEN'; --")),
                 1);
        QCOMPARE(db.query(lookup, {ids[1]}).at(0).at(1).toString(), QStringLiteral("new'; pop"));
        // Populations compare without regard to case as well.
        const QString byPop =
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                .arg(db.quoteName(table), db.caseInsensitiveEquals(db.quoteName(popCol)));
        QCOMPARE(db.query(byPop, {QStringLiteral("NEW'; POP")}).at(0).at(0).toInt(), 1);
        // ... beyond A to Z too: population names in any language.
        db.editRecords(table, {{popCol, QStringLiteral("Étang Ørsted")}}, idCol, ids[0]);
        QCOMPARE(db.query(byPop, {QStringLiteral("éTANG øRSTED")}).at(0).at(0).toInt(), 1);
        // A numeric key matches by value.
        QCOMPARE(db.editRecords(table, {{popCol, QStringLiteral("x")}}, QStringLiteral("n"), 3), 1);
        QCOMPARE(
            db.editRecords(table, {{popCol, QStringLiteral("x")}}, idCol, QStringLiteral("nobody")),
            0);
        db.dropTable(table);
        QVERIFY(db.tableNames().isEmpty());
    }

    // Values written to a column are converted to its type as the Access engine did.
    void addRecordConverts_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected"); // invalid: stored as null
        crossEngines([](const QString& e) {
            const auto row = [&e](const char* name) {
                return &(QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name)))
                         << e);
            };
            *row("number text to long") << "Long Integer" << QVariant("42") << QVariant(42);
            *row("half to even") << "Long Integer" << QVariant("2.5") << QVariant(2);
            *row("empty text to null") << "Long Integer" << QVariant("") << QVariant();
            *row("text to double") << "Double" << QVariant("0.125") << QVariant(0.125);
            *row("number to single") << "Single" << QVariant(0.5) << QVariant(0.5);
            *row("1 to yes") << "Yes/No" << QVariant(1) << QVariant(true);
            *row("0 text to no") << "Yes/No" << QVariant("0") << QVariant(false);
            *row("bool to yes") << "Yes/No" << QVariant(true) << QVariant(true);
            *row("date text") << "Date/Time" << QVariant("05/01/2024")
                              << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
            *row("time text on day zero")
                << "Date/Time" << QVariant("14:05:09")
                << QVariant(QDateTime(QDate(1899, 12, 30), QTime(14, 5, 9)));
            *row("date value") << "Date/Time"
                               << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)))
                               << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
            *row("number to text") << "Text" << QVariant(12) << QVariant("12");
        });
    }
    void addRecordConverts() {
        QFETCH(QString, engine);
        QFETCH(QString, typeName);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("t"), {{"v", typeName}});
        db.addRecord(QStringLiteral("t"), {{"v", value}});
        const QVariant stored = db.query(QStringLiteral("SELECT v FROM t")).at(0).at(0);
        if (!expected.isValid()) {
            QVERIFY(stored.isNull());
        } else if (expected.typeId() == QMetaType::QDateTime) {
            QCOMPARE(MatingDatabase::toDateTime(stored), expected.toDateTime());
        } else if (expected.typeId() == QMetaType::Bool) {
            QCOMPARE(stored.toBool(), expected.toBool());
        } else if (expected.typeId() == QMetaType::QString) {
            QCOMPARE(stored.toString(), expected.toString());
        } else {
            QCOMPARE(stored.toDouble(), expected.toDouble());
        }
    }

    void unconvertibleValuesThrow_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QVariant>("value");
        crossEngines([](const QString& e) {
            const auto row = [&e](const char* name) {
                return &(QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name)))
                         << e);
            };
            *row("letters to long") << "Long Integer" << QVariant("abc");
            *row("too big for integer") << "Integer" << QVariant(40000);
            *row("letters to yes/no") << "Yes/No" << QVariant("maybe");
            *row("bad date") << "Date/Time" << QVariant("13/45/2024");
        });
    }
    void unconvertibleValuesThrow() {
        QFETCH(QString, engine);
        QFETCH(QString, typeName);
        QFETCH(QVariant, value);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("t"), {{"v", typeName}, {"k", "Text"}});
        try {
            db.addRecord(QStringLiteral("t"), {{"k", "a"}, {"v", value}});
            QFAIL("the conversion must fail");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.number(), 3421);
            QVERIFY(e.description().contains(QLatin1String("conversion")));
        }
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM t")).at(0).at(0).toInt(), 0);
    }

    void yesNoDefaultsAndAutoNumber_data() { addEngineColumn(); }
    void yesNoDefaultsAndAutoNumber() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("t"),
                       {{"id", "AutoNumber"}, {"name", "Text"}, {"released", "Yes/No", false}});
        db.addRecord(QStringLiteral("t"), {{"name", "a"}});
        db.addRecord(QStringLiteral("t"), {{"name", "b"}, {"released", "1"}});
        const QList<DbRow> rows =
            db.query(QStringLiteral("SELECT id, released FROM t ORDER BY id"));
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0][0].toInt() < rows[1][0].toInt());
        QVERIFY(!rows[0][1].isNull());
        QCOMPARE(rows[0][1].toBool(), false);
        QCOMPARE(rows[1][1].toBool(), true);
    }

    // A date bound to a query finds what addRecord stored, whatever form each came in.
    void boundDatesMatchStoredDates_data() { addEngineColumn(); }
    void boundDatesMatchStoredDates() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("t"), {{"d", "Date/Time"}, {"n", "Long Integer"}});
        db.addRecord(QStringLiteral("t"), {{"d", "05/01/2024"}, {"n", 1}});
        db.addRecord(QStringLiteral("t"),
                     {{"d", QDateTime(QDate(2024, 5, 2), QTime(8, 0))}, {"n", 2}});
        const auto count = [&db](const char* where, const QVariant& v) {
            return db
                .query(QStringLiteral("SELECT count(*) FROM t WHERE ") + QLatin1String(where), {v})
                .at(0)
                .at(0)
                .toInt();
        };
        QCOMPARE(count("d = ?", QDate(2024, 5, 1)), 1);
        QCOMPARE(count("d = ?", QDateTime(QDate(2024, 5, 2), QTime(8, 0))), 1);
        QCOMPARE(count("d >= ?", QDateTime(QDate(2024, 5, 1), QTime(12, 0))), 1);
        QCOMPARE(MatingDatabase::toDateTime(
                     db.query(QStringLiteral("SELECT max(d) FROM t")).at(0).at(0)),
                 QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
    }

    void transactionsAreAllOrNothing_data() { addEngineColumn(); }
    void transactionsAreAllOrNothing() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("t"), {{"n", "Long Integer"}});
        const auto count = [&db] {
            return db.query(QStringLiteral("SELECT count(*) FROM t")).at(0).at(0).toInt();
        };
        try {
            DatabaseTransaction tx(db);
            db.addRecord(QStringLiteral("t"), {{"n", 1}});
            db.addRecord(QStringLiteral("t"), {{"n", "not a number"}});
            tx.commit();
            QFAIL("the second record must fail");
        } catch (const DatabaseError&) {
        }
        QCOMPARE(count(), 0);
        QVERIFY(!db.inTransaction());
        {
            DatabaseTransaction tx(db);
            db.addRecord(QStringLiteral("t"), {{"n", 1}});
            db.addRecord(QStringLiteral("t"), {{"n", 2}});
            tx.commit();
        }
        QCOMPARE(count(), 2);
        // Another connection sees the committed records.
        MatingDatabase other;
        other.open(scratch.location());
        QCOMPARE(other.query(QStringLiteral("SELECT sum(n) FROM t")).at(0).at(0).toInt(), 3);
    }

    void connectionsAreIndependent_data() { addEngineColumn(); }
    void connectionsAreIndependent() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase a, b;
        a.open(scratch.location());
        b.open(scratch.location());
        a.createTable(QStringLiteral("t"), {{"n", "Long Integer"}});
        b.close();
        QVERIFY(!b.isOpen());
        a.addRecord(QStringLiteral("t"), {{"n", 5}});
        b.open(scratch.location());
        QCOMPARE(b.query(QStringLiteral("SELECT n FROM t")).at(0).at(0).toInt(), 5);
        // Reopening replaces the connection.
        a.open(scratch.location());
        QCOMPARE(a.tableNames(), QStringList{"t"});
    }

    // A change another connection commits shows in the table's data version (on PostgreSQL once
    // the server's statistics have it), so that a cache of the table's contents notices it.
    void otherConnectionsChangeTheDataVersion_data() { addEngineColumn(); }
    void otherConnectionsChangeTheDataVersion() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase reader;
        reader.open(scratch.location());
        reader.createTable(QStringLiteral("Genetics"), {{"n", "Long Integer"}});
        const QString before = reader.dataVersion(QStringLiteral("Genetics"));
        {
            MatingDatabase other;
            other.open(scratch.location());
            other.addRecord(QStringLiteral("Genetics"), {{"n", 1}});
        } // a closing session hands its statistics to the server
        QTRY_VERIFY_WITH_TIMEOUT(reader.dataVersion(QStringLiteral("Genetics")) != before, 30000);
    }

    // A text that looks like a number comes back as it was written, from every text-like column
    // Pairloom creates, and a Decimal keeps every digit.
    void numberLikeTextsRoundTrip_data() { addEngineColumn(); }
    void numberLikeTextsRoundTrip() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        const bool postgres = engine == QLatin1String("postgres");
        QList<ColumnDef> defs{{"Text", "Text"}, {"Fixed", "Text (fixed width)"}};
        if (!postgres) // PostgreSQL has no Memo or Hyperlink, and its uuid holds only GUIDs
            defs << ColumnDef{"Memo", "Memo"} << ColumnDef{"Hyperlink", "Hyperlink"}
                 << ColumnDef{"GUID", "GUID"};
        defs << ColumnDef{"Dec", "Decimal"};
        db.createTable(QStringLiteral("t"), defs);
        const QList<ColumnInfo> columns = db.columns(QStringLiteral("t"));
        for (int i = 0; i < defs.size(); ++i)
            QCOMPARE(columns.at(i).typeName, defs.at(i).typeName);

        const QStringList texts{"007", "1.50", "1e3", " 12 ", "0x1F"};
        for (const QString& text : texts) {
            DbValues values;
            for (const ColumnDef& c : defs)
                if (c.typeName != QLatin1String("Decimal"))
                    values.append({c.name, text});
            db.addRecord(QStringLiteral("t"), values);
        }
        const QString digits = QStringLiteral("12345678901234567.891");
        db.addRecord(QStringLiteral("t"), {{"Dec", digits}});

        for (const ColumnDef& c : defs) {
            if (c.typeName == QLatin1String("Decimal"))
                continue;
            const QString sql =
                QStringLiteral("SELECT %1 FROM t WHERE %1 IS NOT NULL").arg(db.quoteName(c.name));
            QStringList back;
            for (const DbRow& row : db.query(sql)) {
                QCOMPARE(row.at(0).typeId(), QMetaType::QString);
                back << row.at(0).toString();
            }
            QStringList expected = texts;
            if (postgres && c.typeName == QLatin1String("Text (fixed width)")) {
                // character(255) pads with blanks, as Access's fixed-width text does.
                for (QString& e : expected)
                    e = e.leftJustified(255);
            }
            QCOMPARE(back, expected);
        }
        QCOMPARE(db.query(QStringLiteral("SELECT CAST(\"Dec\" AS TEXT) FROM t WHERE \"Dec\" IS "
                                         "NOT NULL"))
                     .at(0)
                     .at(0)
                     .toString(),
                 digits);
    }
};

QTEST_GUILESS_MAIN(TestMatingDatabase)
#include "tst_matingdatabase.moc"
