// Four workstations record into one shared PostgreSQL database at once, each on its own
// connection, as operators at four tanks would. Prints its figures (time, retries, rows).

#include "board/MatingBoard.h"
#include "board/MatingsRecorder.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"
#include "WorkstationTables.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>

namespace {

constexpr int stations = 4;
constexpr int batchesEach = 200;
// Short, so that workstations meet the busy message often and press again, as an operator does.
constexpr int lockTimeoutMs = 50;

const QDateTime fixedNow(QDate(2024, 5, 1), QTime(14, 5, 9));

struct StationResult {
    int rows = 0;
    int retries = 0;
    QString failure; // the last message when a recording failed otherwise than busy
};

// One workstation: `batchesEach` boards of 1 to 10 mated pairs (a seeded random size), each
// family ID naming the workstation, batch and row ("W2-B17-R3"), so that every stored row can be
// traced to exactly one pair.
StationResult runStation(int station, const QString& location, const DatabaseSettings& settings,
                         const std::atomic<bool>& stop) {
    StationResult result;
    MatingDatabase db;
    db.open(location);
    db.setLockTimeout(lockTimeoutMs);
    ScriptedPrompter prompter;
    MatingsRecorder recorder(db, settings, prompter, [] { return fixedNow; });
    QRandomGenerator random(quint32(1000 + station));
    for (int b = 0; b < batchesEach && !stop; ++b) {
        MatingBoard board;
        const int size = int(random.bounded(1, MatingBoard::rowCount + 1));
        fillTestBoard(board, size);
        for (int r = 0; r < size; ++r) {
            BoardRow row = board.row(r);
            row.familyId = QStringLiteral("W%1-B%2-R%3").arg(station).arg(b).arg(r);
            board.fillRow(r, row);
            board.setMated(r, true);
        }
        while (recorder.record(board) != MatingsRecorder::Recording::Recorded) {
            if (prompter.last().title != QLatin1String("Matings Table Busy") || stop) {
                result.failure = prompter.last().text;
                return result;
            }
            ++result.retries;
        }
        result.rows += size;
    }
    return result;
}

int single(MatingDatabase& db, const QString& sql) {
    return db.query(sql).first().first().toInt();
}

} // namespace

class TestConcurrentRecording : public QObject {
    Q_OBJECT
private slots:
    void fourWorkstationsRecordEveryPairOnce();
};

void TestConcurrentRecording::fourWorkstationsRecordEveryPairOnce() {
    if (qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty())
        QSKIP("PAIRLOOM_TEST_PG_URI is not set");
    ScratchDatabase scratch(QStringLiteral("postgres"));
    MatingDatabase db;
    db.open(scratch.location());
    const DatabaseSettings settings = createWorkstationTables(db, scratch.location());

    std::array<StationResult, stations> results;
    std::atomic<bool> stop{false};
    std::array<std::unique_ptr<QThread>, stations> threads;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int w = 0; w < stations; ++w) {
        threads[size_t(w)].reset(QThread::create(
            [&, w] { results[size_t(w)] = runStation(w, scratch.location(), settings, stop); }));
        threads[size_t(w)]->start();
    }
    // Bounded: a recording that hangs ends the others and fails the test.
    QDeadlineTimer deadline(120000);
    bool finished = true;
    for (auto& thread : threads)
        finished = thread->wait(deadline) && finished;
    if (!finished) {
        stop = true;
        for (auto& thread : threads)
            thread->wait();
    }
    const double seconds = double(elapsed.elapsed()) / 1000.0;
    QVERIFY2(finished, "the workstations did not finish within two minutes");

    int rows = 0;
    int retries = 0;
    for (const StationResult& r : results) {
        QVERIFY2(r.failure.isEmpty(), qPrintable(r.failure));
        rows += r.rows;
        retries += r.retries;
    }
    qInfo("%d workstations x %d batches: %d pairs in %.1f s, %d retries after \"Another "
          "workstation is recording\"",
          stations, batchesEach, rows, seconds, retries);

    // 800 batches, numbered 1 to 800 without a gap: each took the largest stored plus 1.
    const QString m = QStringLiteral("\"matings\"");
    const QString n = QStringLiteral("\"matings_nonopt\"");
    QCOMPARE(single(db, "SELECT count(DISTINCT \"Batch\") FROM " + m), stations * batchesEach);
    QCOMPARE(single(db, "SELECT min(\"Batch\") FROM " + m), 1);
    QCOMPARE(single(db, "SELECT max(\"Batch\") FROM " + m), stations * batchesEach);
    for (const QString& table : {m, n}) {
        // Every pair once: as many rows as pairs, and no family twice.
        QCOMPARE(single(db, "SELECT count(*) FROM " + table), rows);
        QCOMPARE(single(db, "SELECT count(DISTINCT \"Family\") FROM " + table), rows);
        // A batch holds one board of one workstation.
        QCOMPARE(single(db, "SELECT count(*) FROM (SELECT \"Batch\" FROM " + table +
                                " GROUP BY \"Batch\" HAVING count(DISTINCT "
                                "split_part(\"Family\", '-R', 1)) > 1) AS shared"),
                 0);
    }
    // Both records of a pair carry the same batch.
    QCOMPARE(single(db, "SELECT count(*) FROM " + m + " a JOIN " + n +
                            " b ON a.\"Family\" = b.\"Family\" AND a.\"Batch\" = b.\"Batch\""),
             rows);
}

QTEST_GUILESS_MAIN(TestConcurrentRecording)
#include "tst_concurrentrecording.moc"
