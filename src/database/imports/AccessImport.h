#pragma once

#include <QString>

#include <functional>

// Copies a Microsoft Access file (".mdb" or ".accdb") into a new SQLite file, which then serves
// as the operator's database. The Access file is only read, through mdbtools' libmdb.
//
// libmdb is not hardened against damaged or hostile files, so it never runs in this process: the
// helper pairloom-mdb-reader (beside the program, or named by PAIRLOOM_MDB_READER) reads the file
// into a temporary SQLite file next to the target while a watchdog kills it when it shows no
// progress for `Limits::idleMs` or grows past `Limits::memoryBytes`. Only a complete copy is
// renamed to the target; a killed or crashed helper is one refusal ("the file is damaged or not
// an Access database") and leaves nothing behind.
//
// Every user table (not the MSys* system tables) is copied in the file's order, with its columns
// in order and names unchanged; each column reads back through MatingDatabase with the type name
// Access gave it ("Text", "Memo", "Byte", "Integer", "Long Integer", "Single", "Double",
// "Currency", "Date/Time", "Yes/No", "GUID", "OLE Object", "Binary", "Decimal"). Nulls stay null.
// Dates, numbers and GUIDs are read from their stored bytes rather than from mdbtools' text, which
// loses dates before 1899-12-30 and rounds Single values.
// How long and how large the Access reader may run (see AccessImport).
struct AccessImportLimits {
    int idleMs = 5000;                               // no progress this long: killed
    qint64 memoryBytes = qint64(1024) * 1024 * 1024; // resident memory of the helper
};

class AccessImport {
public:
    struct Result {
        bool ok = false;
        QString message; // the reason when !ok, a summary when ok
        int tables = 0;
        qint64 rows = 0;
    };

    // Called before each table and every few thousand rows: the table being copied, its 0-based
    // place among `tableCount` tables, and the rows of it copied so far.
    using Progress =
        std::function<void(const QString& table, int tableIndex, int tableCount, qint64 rowsDone)>;

    using Limits = AccessImportLimits;

    // Never overwrites: an existing `sqlitePath` is refused. On any failure nothing is left
    // behind. Throws nothing.
    static Result import(const QString& accessPath, const QString& sqlitePath,
                         const Progress& progress = {}, const Limits& limits = {});

    // The helper's path; empty when it cannot be found.
    static QString readerPath();
};
