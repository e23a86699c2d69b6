/*
 * Drives MatingsRecorder::record against a fresh scratch database per test, on each engine the
 * data functions list, with PostgreSQL only when PAIRLOOM_TEST_PG_URI is set. Fixture creates both
 * matings tables through MatingsTables as the settings screen would. Each record() builds a new
 * recorder whose clock always returns one fixed moment, so Date and Time compare exactly. The
 * cases check the stored rows, the board afterwards and the prompts the operator sees. They cover
 * batch numbering from the largest stored value, the question on unselected matings, column
 * mapping, all-or-nothing storage and lock waits between workstations. They also cover missing
 * rights and a session ended by the server.
 */
#include "board/MatingBoard.h"
#include "board/MatingsRecorder.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/MatingsTables.h"
#include "pairing/Relatedness.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"
#include "WorkstationTables.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>

namespace {

const QDateTime fixedNow(QDate(2024, 5, 1), QTime(14, 5, 9));
const QString metric = QStringLiteral("Proportion of Shared Alleles");

// A database with a created matings table "Matings" and "matings_nonopt", and settings that map
// them, as the database settings screen leaves them.
struct Fixture {
    // CreateNew with a new table name makes makeMatTable create "Matings"; NotDone aborts the
    // whole run, since no test could go on. Population and cohort are switched on once the tables
    // exist. The prompter is cleared last, so prompts from table creation never appear in shown()
    // or last().
    explicit Fixture(const QString& engine)
        : scratch(engine) {
        db.open(scratch.location());
        settings.databasePath = scratch.location();
        settings.newMatingsTableName = QStringLiteral("Matings");
        settings.matingsTableMode = MatingsTableMode::CreateNew;
        const auto made = MatingsTables::makeMatTable(db, settings, prompter);
        if (made.code == Outcome::NotDone)
            qFatal("cannot create the matings table");
        MatingsTables::makeMatNonoptTable(db, settings);
        settings.usePopulation = true;
        settings.useCohort = true;
        prompter.clear();
    }

    // A new recorder per call, so nothing kept in a recorder outlives one recording. The callback
    // counts how often the board was reported emptied: 1 after a recording and 0 after a decline
    // or a failure in these tests.
    MatingsRecorder::Recording record() {
        MatingsRecorder recorder(db, settings, prompter, [] { return fixedNow; });
        return recorder.record(board, [this] { ++afterEmptied; });
    }

    int count(const QString& table) const {
        return db.query(QStringLiteral("SELECT COUNT(*) FROM ") + db.quoteName(table))
            .first()
            .first()
            .toInt();
    }

    // The rows of a table, ordered by batch and family; columns by name.
    QList<QVariantMap> rows(const QString& table) const {
        // SELECT * is mapped by position onto the names db.columns reports, so both must list the
        // columns in the same order. Ordering by Batch then Family makes index 0 the first family
        // of the lowest batch, e.g. FAM1 in columnsWritten.
        const QList<ColumnInfo> columns = db.columns(table);
        QList<QVariantMap> out;
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2, %3")
                                .arg(db.quoteName(table), db.quoteName(QStringLiteral("Batch")),
                                     db.quoteName(QStringLiteral("Family")));
        for (const DbRow& row : db.query(sql)) {
            QVariantMap map;
            for (int i = 0; i < columns.size(); ++i)
                map.insert(columns.at(i).name, row.value(i));
            out << map;
        }
        return out;
    }

    // Declared first, so the scratch database exists before db opens it in the constructor and is
    // destroyed only after db.
    ScratchDatabase scratch;
    MatingDatabase db;
    DatabaseSettings settings;
    ScriptedPrompter prompter;
    MatingBoard board;
    int afterEmptied = 0;
};

// The created table keeps its capital M, so raw SQL on PostgreSQL must quote it, as the LOCK TABLE
// in waitingForAnotherRecordingIsBounded does.
const QString matings = QStringLiteral("Matings");
const QString nonopt = QStringLiteral("matings_nonopt");

} // namespace

class TestMatingsRecorder : public QObject {
    Q_OBJECT
private slots:
    void batchNumbers_data() { addEngineColumn(); }
    void batchNumbers();
    void oneOfThreeMarked_data() { addEngineColumn(); }
    void oneOfThreeMarked();
    void declinedQuestionChangesNothing_data() { addEngineColumn(); }
    void declinedQuestionChangesNothing();
    void columnsWritten_data();
    void columnsWritten();
    void failureStoresNothing_data() { addEngineColumn(); }
    void failureStoresNothing();
    void errorReport();
    void concurrentRecordingsOnPostgres();
    void batchNumberFromLargest_data();
    void batchNumberFromLargest();
    void waitingForAnotherRecordingIsBounded_data();
    void waitingForAnotherRecordingIsBounded();
    void stationRoleRecords_data();
    void stationRoleRecords();
    void sessionEndedWhileRecordingRecordsOnceOnPostgres();
    void relatednessInCommaLocaleIsStored_data() { addEngineColumn(); }
    void relatednessInCommaLocaleIsStored();
    // Puts the default locale back after every test, since relatednessInCommaLocaleIsStored sets a
    // German one that would change number formatting in later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
};

void TestMatingsRecorder::batchNumbers() {
    QFETCH(QString, engine);
    Fixture f(engine);
    fillTestBoard(f.board, 2);
    f.board.setMated(0, true);
    f.board.setMated(1, true);
    QCOMPARE(f.record(), MatingsRecorder::Recording::Recorded);
    QCOMPARE(f.count(matings), 2);
    for (const auto& table : {matings, nonopt})
        for (const QVariantMap& row : f.rows(table))
            QCOMPARE(row.value("Batch").toInt(), 1);
    QCOMPARE(f.prompter.last().title, QStringLiteral("Update Complete"));
    QCOMPARE(f.prompter.last().text,
             QStringLiteral("The selected matings have been added to the table 'Matings'."));
    QCOMPARE(f.afterEmptied, 1);

    // The next number follows the largest in the matings table; matings_nonopt does not count.
    f.db.addRecord(matings, {{QStringLiteral("Batch"), 41}});
    f.db.addRecord(nonopt, {{QStringLiteral("Batch"), 90}});
    fillTestBoard(f.board, 3);
    for (int r = 0; r < 3; ++r)
        f.board.setMated(r, true);
    QCOMPARE(f.record(), MatingsRecorder::Recording::Recorded);
    int in42 = 0;
    for (const auto& table : {matings, nonopt})
        for (const QVariantMap& row : f.rows(table))
            in42 += row.value("Batch").toInt() == 42 ? 1 : 0;
    // Three pairs land in each of the two tables, all as 41 + 1; the 90 in matings_nonopt plays no
    // part.
    QCOMPARE(in42, 6);
}

void TestMatingsRecorder::oneOfThreeMarked() {
    QFETCH(QString, engine);
    Fixture f(engine);
    fillTestBoard(f.board, 3);
    f.board.setMated(1, true);
    f.board.setMated(6, true); // a mark on a row not in use is neither counted nor recorded
    f.board.setCommentRow(0);
    f.board.addComment(QStringLiteral("on an unmated row"));
    // Two of the three rows in use are unmarked, so the recorder asks first; the queued Yes lets
    // it go on.
    f.prompter.queueAnswer(Prompter::Answer::Yes);

    QCOMPARE(f.record(), MatingsRecorder::Recording::Recorded);
    const auto& question = f.prompter.shown().first();
    QCOMPARE(question.title, QStringLiteral("Unselected Matings"));
    QCOMPARE(question.text,
             QStringLiteral("There are 2 matings that aren't selected.\n\nDo you wish to continue "
                            "without selecting those matings?\nWARNING: All data will be removed "
                            "after updating the matings table"));
    QCOMPARE(question.buttons, Prompter::Buttons::YesNo);
    QCOMPARE(f.count(matings), 1);
    QCOMPARE(f.count(nonopt), 1);
    // Only row 1, female F002, is stored, once in each table.
    QCOMPARE(f.rows(matings).first().value("Dam").toString(), QStringLiteral("F002"));
    // Every row in use is emptied, and every comment.
    QCOMPARE(f.board.rowsInUse(), 0);
    QCOMPARE(f.board.comment(0), QString());
}

void TestMatingsRecorder::declinedQuestionChangesNothing() {
    QFETCH(QString, engine);
    Fixture f(engine);
    fillTestBoard(f.board, 3);
    f.board.setMated(0, true);
    const BoardRow before = f.board.row(0);
    // No answers the question, so the outcome is Declined: nothing is stored, the board keeps its
    // rows and the after-emptied callback never runs.
    f.prompter.queueAnswer(Prompter::Answer::No);
    QCOMPARE(f.record(), MatingsRecorder::Recording::Declined);
    QCOMPARE(f.count(matings), 0);
    QCOMPARE(f.board.rowsInUse(), 3);
    QCOMPARE(f.board.row(0), before);
    QCOMPARE(f.afterEmptied, 0);
}

void TestMatingsRecorder::columnsWritten_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("usePopulation");
    QTest::addColumn<bool>("useCohort");
    // Three column sets per engine; "neither" and "cohort only" show that each switch is honoured
    // on its own.
    for (const QString& e : testEngines()) {
        QTest::addRow("%s, population and cohort", qPrintable(e)) << e << true << true;
        QTest::addRow("%s, neither", qPrintable(e)) << e << false << false;
        QTest::addRow("%s, cohort only", qPrintable(e)) << e << false << true;
    }
}

void TestMatingsRecorder::columnsWritten() {
    QFETCH(QString, engine);
    QFETCH(bool, usePopulation);
    QFETCH(bool, useCohort);
    Fixture f(engine);
    f.settings.usePopulation = usePopulation;
    f.settings.useCohort = useCohort;
    fillTestBoard(f.board, 2);
    // Row 0: the natural pair differs from the shown pair; the shown relatedness is "NA".
    BoardRow row0 = f.board.row(0);
    row0.shown.relatedness = QStringLiteral("NA");
    row0.natural.femaleId = QStringLiteral("F009");
    row0.natural.femalePop = QStringLiteral("East");
    f.board.fillRow(0, row0);
    for (int r = 0; r < 2; ++r)
        f.board.setMated(r, true);
    f.board.setReleasedFemale(0, true);
    f.board.setReleasedMale(1, true);
    f.board.setCommentRow(1);
    f.board.addComment(QStringLiteral("spawned late"));

    QCOMPARE(f.record(), MatingsRecorder::Recording::Recorded);

    const QList<QVariantMap> m = f.rows(matings);
    QCOMPARE(m.size(), 2);
    const QVariantMap& first = m.at(0);
    QCOMPARE(first.value("Family").toString(), QStringLiteral("FAM1"));
    QCOMPARE(first.value("Dam").toString(), QStringLiteral("F001"));
    QCOMPARE(first.value("Sire").toString(), QStringLiteral("M001"));
    QCOMPARE(first.value("Dam_Scored_Loci").toInt(), 12);
    QCOMPARE(first.value("Sire_Scored_Loci").toInt(), 11);
    QCOMPARE(first.value("Dam_Released").toBool(), true);
    QCOMPARE(first.value("Sire_Released").toBool(), false);
    QVERIFY(first.value("Relatedness").isNull()); // "NA" leaves the column empty
    QVERIFY(first.value("Comments").isNull());
    QCOMPARE(first.value("Metric").toString(), metric);
    QCOMPARE(first.value("Optimized").toString(), QStringLiteral("YES"));
    QCOMPARE(first.value("Mating_Design").toString(), QStringLiteral("1 to 1"));
    QCOMPARE(MatingDatabase::toDateTime(first.value("Date")).date(), fixedNow.date());
    QCOMPARE(MatingDatabase::toDateTime(first.value("Time")).time(), fixedNow.time());
    // With a switch off, the Pop or Cohort columns of both parents stay null rather than being
    // filled.
    QCOMPARE(first.value("Dam_Pop").isNull(), !usePopulation);
    QCOMPARE(first.value("Sire_Pop").isNull(), !usePopulation);
    QCOMPARE(first.value("Dam_Cohort").isNull(), !useCohort);
    QCOMPARE(first.value("Sire_Cohort").isNull(), !useCohort);
    if (usePopulation)
        QCOMPARE(first.value("Dam_Pop").toString(), QStringLiteral("North"));
    if (useCohort)
        QCOMPARE(first.value("Sire_Cohort").toInt(), 2022);
    const QVariantMap& second = m.at(1);
    QCOMPARE(second.value("Comments").toString(), QStringLiteral("spawned late"));
    QCOMPARE(second.value("Sire_Released").toBool(), true);
    QVERIFY(qAbs(second.value("Relatedness").toDouble() - 0.11) < 1e-6);

    // matings_nonopt takes each pair's natural side, so F009 and East come from the edited natural
    // female. Its Optimized reads No where the matings row reads YES.
    const QList<QVariantMap> n = f.rows(nonopt);
    QCOMPARE(n.size(), 2);
    QCOMPARE(n.at(0).value("Family").toString(), QStringLiteral("FAM1"));
    QCOMPARE(n.at(0).value("Dam").toString(), QStringLiteral("F009"));
    QCOMPARE(n.at(0).value("Sire").toString(), QStringLiteral("M002"));
    QVERIFY(qAbs(n.at(0).value("Relatedness").toDouble() - 0.3) < 1e-6);
    QCOMPARE(n.at(0).value("Optimized").toString(), QStringLiteral("No"));
    QCOMPARE(n.at(0).value("Metric").toString(), metric);
    QCOMPARE(n.at(0).value("Mating_Design").toString(), QStringLiteral("1 to 1"));
    QCOMPARE(n.at(0).value("Dam_Pop").isNull(), !usePopulation);
    if (usePopulation)
        QCOMPARE(n.at(0).value("Dam_Pop").toString(), QStringLiteral("East"));
    QCOMPARE(n.at(1).value("Sire_Cohort").isNull(), !useCohort);
    QCOMPARE(MatingDatabase::toDateTime(n.at(1).value("Date")).date(), fixedNow.date());
    QCOMPARE(MatingDatabase::toDateTime(n.at(1).value("Time")).time(), fixedNow.time());
    // matings_nonopt has no Comments column at all, so its rows carry no such key.
    QVERIFY(!n.at(0).contains("Comments"));
}

void TestMatingsRecorder::failureStoresNothing() {
    QFETCH(QString, engine);
    Fixture f(engine);
    fillTestBoard(f.board, 3);
    f.board.setMated(0, true);
    f.board.setMated(2, true);
    f.board.setCommentRow(2);
    f.board.addComment(QStringLiteral("keep me"));
    f.prompter.queueAnswer(Prompter::Answer::Yes);
    // Read the columns once, as an earlier recording would have, then take one away from
    // matings_nonopt behind the program's back: the failure comes after the matings records.
    f.db.columns(nonopt);
    f.db.columns(matings);
    {
        // A second connection changes the schema while f.db still holds the column list it read
        // above. The recorder therefore writes Mating_Design into a table that no longer has it.
        MatingDatabase other;
        other.open(f.scratch.location());
        other.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                          .arg(other.quoteName(nonopt), other.quoteName("Mating_Design")));
    }
    // The board rows are copied now, so the failed recording can be shown to leave each one
    // untouched.
    std::array<BoardRow, 3> before;
    for (int r = 0; r < 3; ++r)
        before.at(size_t(r)) = f.board.row(r);

    QCOMPARE(f.record(), MatingsRecorder::Recording::Failed);
    QCOMPARE(f.prompter.last().title, QStringLiteral("Error"));
    QVERIFY2(f.prompter.last().text.startsWith(QStringLiteral("Error # ")),
             qPrintable(f.prompter.last().text));
    QVERIFY(f.prompter.last().text.contains(QStringLiteral(" was generated by ")));
    // Both counts at 0 show that the matings rows written before the failing insert were rolled
    // back with it.
    QCOMPARE(f.count(matings), 0);
    QCOMPARE(f.count(nonopt), 0);
    for (int r = 0; r < 3; ++r)
        QCOMPARE(f.board.row(r), before.at(size_t(r)));
    QCOMPARE(f.board.comment(2), QStringLiteral("keep me"));
    QCOMPARE(f.afterEmptied, 0);

    // Once the table is mended, pressing again records each pair once, as batch 1.
    MatingDatabase mend;
    mend.open(f.scratch.location());
    mend.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                     .arg(mend.quoteName(nonopt), mend.quoteName("Mating_Design")));
    mend.close();
    // Reopened, so the next recording reads the columns as they are now, not the list taken before
    // the drop.
    f.db.close();
    f.db.open(f.scratch.location());
    // Two of the three rows are still unmarked, so the question comes again and needs a second
    // Yes.
    f.prompter.queueAnswer(Prompter::Answer::Yes);
    QCOMPARE(f.record(), MatingsRecorder::Recording::Recorded);
    QCOMPARE(f.count(matings), 2);
    QCOMPARE(f.count(nonopt), 2);
    for (const QVariantMap& row : f.rows(matings))
        QCOMPARE(row.value("Batch").toInt(), 1);
}

void TestMatingsRecorder::errorReport() {
    // The recorder's error box shows DatabaseError::report().
    QCOMPARE(DatabaseError(3021, "DAO.Recordset", "No current record.").report(),
             QStringLiteral("Error #  3021 was generated by DAO.Recordset\nNo current record."));
    // The number is printed in a sign column: 3021 gets a leading space, giving two spaces after
    // "#", where -7 shows its minus sign.
    QCOMPARE(DatabaseError(-7, "Engine", "Oops").report(),
             QStringLiteral("Error # -7 was generated by Engine\nOops"));
}

// Two workstations press Update Matings Table at the same moment. The first holds its
// transaction open (inside the clock, after it took its number) until the second is seen
// waiting; without the lock the second would read the same maximum and take the same number.
void TestMatingsRecorder::concurrentRecordingsOnPostgres() {
    if (qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty())
        QSKIP("PAIRLOOM_TEST_PG_URI is not set");
    // The seeded Batch 7 makes the expected numbers 8 for the first recording and 9 for the
    // second.
    auto f = std::make_unique<Fixture>(QStringLiteral("postgres"));
    const QString location = f->scratch.location();
    const DatabaseSettings settings = f->settings;
    f->db.addRecord(matings, {{QStringLiteral("Batch"), 7}});

    std::atomic<int> outcomeB{-1};
    std::atomic<bool> bStarted{false};
    std::atomic<bool> bFinished{false};
    QThread* threadB = nullptr;

    // Each run gets its own connection, prompter and two-pair board. The outcome is returned as an
    // int so thread B can publish it through an atomic.
    const auto recordOn = [&settings, location](MatingsRecorder::Clock clock) {
        MatingDatabase db;
        db.open(location);
        ScriptedPrompter prompter;
        MatingBoard board;
        fillTestBoard(board, 2);
        board.setMated(0, true);
        board.setMated(1, true);
        MatingsRecorder recorder(db, settings, prompter, std::move(clock));
        return int(recorder.record(board));
    };

    // A's clock is read inside A's open transaction, so B is started here to contend for the lock
    // A holds. A returns its time, and so goes on to commit, only once B is seen waiting.
    const auto clockA = [&] {
        threadB = QThread::create([&] {
            bStarted = true;
            outcomeB = recordOn([] { return fixedNow; });
            bFinished = true;
        });
        threadB->start();
        // Wait until B is blocked on a lock (or finished, which means it was not held off).
        MatingDatabase watcher;
        watcher.open(location);
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms, for up to 20 s, for any session of this database waiting on a lock;
        // bStarted keeps a wait from before B began from counting. If B finishes first, B read 7
        // too and the batch check below fails.
        while (!bFinished && waited.elapsed() < 20000) {
            const auto rows = watcher.query(QStringLiteral(
                "SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                "datname = current_database()"));
            if (bStarted && rows.first().first().toInt() > 0)
                break;
            QThread::msleep(20);
        }
        return fixedNow;
    };
    // A runs on this thread. B's thread is created inside A's clock, so threadB is set only if the
    // recorder read the clock.
    const int outcomeA = recordOn(clockA);
    QVERIFY(threadB);
    threadB->wait();
    delete threadB;

    QCOMPARE(outcomeA, int(MatingsRecorder::Recording::Recorded));
    QCOMPARE(outcomeB.load(), int(MatingsRecorder::Recording::Recorded));
    QList<int> batches;
    for (const QVariantMap& row : f->rows(matings))
        batches << row.value("Batch").toInt();
    // 7 was seeded, A's two pairs are 8 and B's two are 9: B read the maximum only after A
    // committed.
    QCOMPARE(batches, (QList<int>{7, 8, 8, 9, 9}));
    QCOMPARE(f->count(nonopt), 4);
}

// The new batch is the largest stored plus 1, rounded half to even; no room left is refused.
void TestMatingsRecorder::batchNumberFromLargest_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("largest");
    QTest::addColumn<int>("expected"); // 0: refused
    QStringList engines{QStringLiteral("sqlite")};
    if (!qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty())
        engines << QStringLiteral("postgres");
    // Worked cases: 41.5 + 1 is 42.5, which rounds half to even to 42; 40.5 + 1 is 41.5, which
    // also rounds to 42. 2147483646 + 1 is exactly the int maximum, while 2147483647 + 1 and 1e12
    // + 1 no longer fit and are refused.
    for (const QString& e : engines) {
        // Returns the new data row, so each case line can append the largest value and the
        // expected batch after the engine.
        const auto row = [&e](const char* name) {
            return &(QTest::addRow("%s, %s", qPrintable(e), name) << e);
        };
        *row("41") << "41" << 42;
        *row("41.5 to the even 42") << "41.5" << 42;
        *row("40.5 to the even 42") << "40.5" << 42;
        *row("one below the limit") << "2147483646" << 2147483647;
        *row("at the limit") << "2147483647" << 0;
        *row("far beyond") << "1e12" << 0;
    }
}

void TestMatingsRecorder::batchNumberFromLargest() {
    QFETCH(QString, engine);
    QFETCH(QString, largest);
    QFETCH(int, expected);
    Fixture f(engine);
    // A matings table of the operator's whose Batch column holds fractions.
    QList<ColumnDef> defs = MatingsTables::matingsTableDefinition();
    // Making the first column Double lets the largest stored Batch be a fraction or 1e12 in these
    // cases.
    defs[0].typeName = QStringLiteral("Double");
    f.db.createTable(QStringLiteral("Own"), defs);
    // The recorder now reads its largest batch from Own, while matings_nonopt stays the created
    // table.
    f.settings.matingsTable = QStringLiteral("Own");
    f.db.addRecord(QStringLiteral("Own"), {{QStringLiteral("Batch"), largest}});
    fillTestBoard(f.board, 1);
    f.board.setMated(0, true);

    const auto outcome = f.record();
    const QString batches = QStringLiteral("SELECT COUNT(*) FROM \"Own\" WHERE \"Batch\" = ?");
    // A refusal leaves only the seeded row in Own, nothing in matings_nonopt and the board's one
    // row still in use.
    if (expected == 0) {
        QCOMPARE(outcome, MatingsRecorder::Recording::Failed);
        QCOMPARE(f.prompter.last().title, QStringLiteral("Batch Number Limit"));
        QVERIFY(f.prompter.last().text.contains(QStringLiteral("Nothing was recorded.")));
        QCOMPARE(f.count(QStringLiteral("Own")), 1);
        QCOMPARE(f.count(nonopt), 0);
        QCOMPARE(f.board.rowsInUse(), 1);
    } else {
        QCOMPARE(outcome, MatingsRecorder::Recording::Recorded);
        QCOMPARE(f.db.query(batches, {expected}).first().first().toInt(), 1);
        QCOMPARE(f.rows(nonopt).first().value("Batch").toInt(), expected);
    }
}

// Another connection holds the lock recording needs: recording gives up after the lock
// timeout with the busy message, stores nothing and keeps the board; once the other connection
// is done it records.
void TestMatingsRecorder::waitingForAnotherRecordingIsBounded_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("lockWholeTable"); // else the other connection is recording
    QTest::newRow("sqlite, another recording") << QStringLiteral("sqlite") << false;
    if (!qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty()) {
        QTest::newRow("postgres, another recording") << QStringLiteral("postgres") << false;
        QTest::newRow("postgres, table locked") << QStringLiteral("postgres") << true;
    }
}

void TestMatingsRecorder::waitingForAnotherRecordingIsBounded() {
    QFETCH(QString, engine);
    QFETCH(bool, lockWholeTable);
    Fixture f(engine);
    // 300 ms bounds how long record waits for the other connection's lock before giving up with
    // the busy message.
    f.db.setLockTimeout(300);
    fillTestBoard(f.board, 2);
    f.board.setMated(0, true);
    f.board.setMated(1, true);
    const BoardRow before = f.board.row(0);

    auto other = std::make_unique<MatingDatabase>();
    other->open(f.scratch.location());
    // The open transaction holds the lock until the rollback below. One case takes the lock as a
    // recording does, the other takes PostgreSQL's strongest table lock.
    other->beginTransaction();
    if (lockWholeTable)
        other->execute(QStringLiteral("LOCK TABLE \"Matings\" IN ACCESS EXCLUSIVE MODE"));
    else
        other->lockTableForWriting(matings);

    QCOMPARE(f.record(), MatingsRecorder::Recording::Failed);
    QCOMPARE(f.prompter.last().title, QStringLiteral("Matings Table Busy"));
    QVERIFY(f.prompter.last().text.startsWith(
        QStringLiteral("Another workstation is recording, try again.")));
    QCOMPARE(f.board.row(0), before);
    // Rolling back and closing the other connection frees the lock, so the second record succeeds
    // without waiting.
    other->rollback();
    other.reset();

    // The failed attempt left no rows behind.
    QCOMPARE(f.count(matings), 0);
    QCOMPARE(f.record(), MatingsRecorder::Recording::Recorded);
    QCOMPARE(f.count(matings), 2);
    QCOMPARE(f.count(nonopt), 2);
}

// A workstation's role may only read and append to the two matings tables. Without INSERT on
// "matings_nonopt" the operator reads in plain words that nothing was recorded and which right is
// missing, and the first table keeps nothing of the batch either.
void TestMatingsRecorder::stationRoleRecords_data() {
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("read and append") << QStringList{"GRANT SELECT, INSERT ON \"Matings\", "
                                                    "matings_nonopt TO %1"}
                                     << true;
    QTest::newRow("no INSERT into matings_nonopt")
        << QStringList{"GRANT SELECT, INSERT ON \"Matings\" TO %1",
                       "GRANT SELECT ON matings_nonopt TO %1"}
        << false;
}

void TestMatingsRecorder::stationRoleRecords() {
    QFETCH(QStringList, grants);
    QFETCH(bool, recorded);
    if (qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty())
        QSKIP("PAIRLOOM_TEST_PG_URI is not set");
    Fixture f(QStringLiteral("postgres"));
    f.db.addRecord(matings, {{QStringLiteral("Batch"), 4}});
    // station connects with only the rights the grants give, while f.db keeps its own connection
    // for the counts below.
    const StationRole role(f.db, f.scratch.location(), grants);
    MatingDatabase station;
    station.open(role.location());
    fillTestBoard(f.board, 2);
    f.board.setMated(0, true);
    f.board.setMated(1, true);
    MatingsRecorder recorder(station, f.settings, f.prompter, [] { return fixedNow; });
    const auto outcome = recorder.record(f.board);
    station.close();
    if (recorded) {
        QCOMPARE(outcome, MatingsRecorder::Recording::Recorded);
        // 4 was seeded, so the new batch is 5, and matings holds the seeded row plus the two
        // pairs.
        QCOMPARE(recorder.lastBatch(), 5);
        QCOMPARE(f.count(matings), 3);
        QCOMPARE(f.count(nonopt), 2);
        return;
    }
    QCOMPARE(outcome, MatingsRecorder::Recording::Failed);
    QCOMPARE(f.prompter.last().title, QStringLiteral("Missing Database Rights"));
    const QString text = f.prompter.last().text;
    QVERIFY2(text.startsWith(QStringLiteral("Nothing was recorded")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("INSERT on table \"matings_nonopt\"")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("SQLSTATE 42501")), qPrintable(text));
    QCOMPARE(f.board.rowsInUse(), 2);
    // matings keeps only the seeded row: the pairs inserted there before the refused insert into
    // matings_nonopt were not kept.
    QCOMPARE(f.count(matings), 1);
    QCOMPARE(f.count(nonopt), 0);
}

// The server ends the recording's session after it took its batch number (an administrator, a
// restart): the server rolled that transaction back, so it runs once more on a new connection;
// every pair is stored once, and the operator hears that the connection was restored.
void TestMatingsRecorder::sessionEndedWhileRecordingRecordsOnceOnPostgres() {
    if (qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty())
        QSKIP("PAIRLOOM_TEST_PG_URI is not set");
    Fixture f(QStringLiteral("postgres"));
    f.db.addRecord(matings, {{QStringLiteral("Batch"), 3}});
    // Routes the database's connection notice to the prompter, so the restored-connection message
    // is recorded among the prompts.
    f.db.setConnectionNotice([&f](const QString& text) {
        f.prompter.inform(QStringLiteral("Database Connection"), text);
    });
    fillTestBoard(f.board, 3);
    for (int r = 0; r < 3; ++r)
        f.board.setMated(r, true);
    MatingDatabase admin;
    admin.open(f.scratch.location());
    // The backend process of f.db's current session, which admin ends from its own connection.
    const QVariant session = f.db.query(QStringLiteral("SELECT pg_backend_pid()")).first().first();

    int runs = 0; // the clock is read once a run, inside the transaction
    MatingsRecorder recorder(f.db, f.settings, f.prompter, [&] {
        // Only on the first run, the session is ended while the recording is inside its
        // transaction. pg_terminate_backend waits up to 10000 ms for it to end, so the recorder's
        // next statement meets a closed connection.
        if (++runs == 1)
            admin.query(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {session});
        return fixedNow;
    });
    const auto outcome = recorder.record(f.board);
    QVERIFY2(outcome == MatingsRecorder::Recording::Recorded, qPrintable(f.prompter.last().text));
    // Two clock reads mean the whole transaction ran again, not just the statement that failed.
    QCOMPARE(runs, 2);
    // Batch 3 was stored before; the cut run's 4 was never committed, so the batch is 4.
    QCOMPARE(recorder.lastBatch(), 4);
    QCOMPARE(f.count(matings), 4);
    QCOMPARE(f.count(nonopt), 3);
    // The notice comes before the completion message and is the only other prompt; no error box is
    // shown.
    QCOMPARE(f.prompter.titles(), (QStringList{QStringLiteral("Database Connection"),
                                               QStringLiteral("Update Complete")}));
    QCOMPARE(f.prompter.shown().first().text, MatingDatabase::restoredText());
}

// On a desktop whose decimal separator is a comma the board shows "0,834"; it is recorded as
// 0.834 in both tables.
void TestMatingsRecorder::relatednessInCommaLocaleIsStored() {
    QFETCH(QString, engine);
    // Set before the fixture, so the whole test, including relatednessText's formatting, runs with
    // a comma decimal separator; cleanup restores C.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Fixture f(engine);
    fillTestBoard(f.board, 1);
    BoardRow row = f.board.row(0);
    // With true, relatednessText formats by the default locale, as the check on "0,834" confirms.
    row.shown.relatedness = relatednessText(0.834f, true);
    row.natural.relatedness = relatednessText(0.5f, true);
    QCOMPARE(row.shown.relatedness, QStringLiteral("0,834"));
    f.board.fillRow(0, row);
    f.board.setMated(0, true);
    QCOMPARE(f.record(), MatingsRecorder::Recording::Recorded);
    QVERIFY(qAbs(f.rows(matings).first().value("Relatedness").toDouble() - 0.834) < 1e-6);
    // The natural 0.5, also written with a comma, lands in matings_nonopt, so both tables parse
    // the comma text.
    QVERIFY(qAbs(f.rows(nonopt).first().value("Relatedness").toDouble() - 0.5) < 1e-6);
}

QTEST_GUILESS_MAIN(TestMatingsRecorder)
#include "tst_matingsrecorder.moc"
