#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class DatabaseError;
class DatabaseSettings;
class MatingBoard;
class MatingDatabase;
class Prompter;

// Appends the pairs marked mated on the board to the matings table (the shown pairs) and to
// matings_nonopt (the natural pairs) under one new batch number, then empties the board.
//
// The whole recording is one transaction: when anything fails, nothing is stored and the board
// keeps its pairs, marks and comments, so pressing again records each pair once. The batch number
// is taken under MatingDatabase::lockTableForWriting, so two workstations recording into one
// shared database at the same moment never share a number; one that waits longer than the lock
// timeout is told that another workstation is recording, with nothing stored. A connection that
// the server closed (a restart) is opened again and the batch recorded once: it never lands
// twice. The new batch is
// the largest stored batch plus 1, rounded half to even to a 32-bit whole number; a largest batch
// that leaves no room is reported and nothing is stored.
class MatingsRecorder {
public:
    // How the Update Matings Table action ended.
    enum class Recording { NothingSelected, Declined, Recorded, Failed };
    using Clock = std::function<QDateTime()>;

    // `clock` gives the date and time written with the records; the system clock when empty.
    MatingsRecorder(MatingDatabase& db, const DatabaseSettings& settings, Prompter& prompter,
                    Clock clock = {});

    // The Update Matings Table action; the records carry the board's metric. `afterEmptied` runs
    // after the board was emptied and before the completion message.
    Recording record(MatingBoard& board, const std::function<void()>& afterEmptied = {});

    // The batch number of the last successful recording; 0 before the first.
    int lastBatch() const { return m_lastBatch; }

private:
    void store(const MatingBoard& board);
    void storeBatch(const MatingBoard& board);
    int nextBatch() const;
    // What a failed recording shows: always that nothing was recorded (or, for a connection
    // lost during COMMIT, where to look), with the engine's report.
    void reportFailure(const DatabaseError& e);

    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    Prompter& m_prompter;
    Clock m_clock;
    int m_lastBatch = 0;
    int m_triedBatch = 0; // the number the last attempt took
};
