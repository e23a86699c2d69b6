#pragma once

#include <QString>

#include <QStringList>

// Test databases on every engine the machine offers.
//
// testEngines() names them: "sqlite", and "postgres" when PAIRLOOM_TEST_PG_URI names a running
// PostgreSQL server (scripts/test.sh starts one).
QStringList testEngines();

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
