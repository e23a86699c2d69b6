#pragma once

#include <QString>

// Test databases on every engine the machine offers.
//
// addEngineColumn() adds the column "engine" with the row "sqlite", and the row "postgres" when
// PAIRLOOM_TEST_PG_URI names a running PostgreSQL server (scripts/test.sh starts one).
void addEngineColumn();

// A fresh, empty database for one test, removed when the object goes: a SQLite file in a
// temporary folder, or a new PostgreSQL database on the test server.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& engine);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    QString location() const { return m_location; } // what MatingDatabase::open takes

private:
    QString m_engine;
    QString m_location;
    QString m_pgName;
    QString m_tempDir;
};
