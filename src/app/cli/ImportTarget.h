#pragma once

#include "database/imports/TableImport.h"

#include <QString>

#include <functional>

class CommandLine;
class MatingDatabase;
class QTextStream;

// The database an import command writes into. An existing database is opened; a SQLite location
// that names no file yet becomes a new SQLite file, which is removed again unless the import
// succeeded, so a failed import leaves nothing behind. A file that exists and is not a database
// is refused and left untouched.
class ImportTarget {
public:
    explicit ImportTarget(MatingDatabase& db)
        : m_db(db) {}
    ~ImportTarget();
    ImportTarget(const ImportTarget&) = delete;
    ImportTarget& operator=(const ImportTarget&) = delete;

    // Throws DatabaseError when the database cannot be opened or created.
    void open(const QString& location);
    // The import succeeded: a file created for it stays.
    void keep() { m_created.clear(); }

private:
    MatingDatabase& m_db;
    QString m_created; // the file open() created, until keep()
};

// The end every import command shares: opens (or creates) the database at `location`, runs
// `import` on it, keeps a created file only when it succeeded, and prints the summary (status 0)
// or refuses with the reason.
int importInto(const CommandLine& commandLine, const QString& location, QTextStream& out,
               QTextStream& err, const std::function<TableImport::Result(MatingDatabase&)>& import);
