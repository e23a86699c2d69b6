#pragma once

#include <QString>

#include <functional>

// Copies a Microsoft Access file (".mdb" or ".accdb") into a new SQLite file, which then serves
// as the operator's database. The Access file is only read, through mdbtools' libmdb.
//
// Every user table (not the MSys* system tables) is copied in the file's order, with its columns
// in order and names unchanged; each column reads back through MatingDatabase with the type name
// Access gave it ("Text", "Memo", "Byte", "Integer", "Long Integer", "Single", "Double",
// "Currency", "Date/Time", "Yes/No", "GUID", "OLE Object", "Binary", "Decimal"). Nulls stay null.
// Dates, numbers and GUIDs are read from their stored bytes rather than from mdbtools' text, which
// loses dates before 1899-12-30 and rounds Single values.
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

    // Never overwrites: an existing `sqlitePath` is refused. On any failure the half-written
    // target is removed. Throws nothing.
    static Result import(const QString& accessPath, const QString& sqlitePath,
                         const Progress& progress = {});
};
