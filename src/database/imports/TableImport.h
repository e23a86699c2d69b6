#pragma once

#include "database/engine/MatingDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A table read from a file and typed, ready to be created: its columns and its rows, each row's
// cells in column order (a null QVariant for an empty cell).
struct ImportedTable {
    QList<ColumnDef> columns;
    QList<DbRow> rows;
};

// Creates a new table from an ImportedTable, the one way every import writes its table: the
// table is created and filled in one transaction, so any engine error leaves no table behind,
// and a table name already in use is refused.
class TableImport {
public:
    struct Result {
        bool ok = false;
        QString message; // the reason when !ok, a summary when ok
        int columns = 0;
        qint64 rows = 0;
        QStringList notes; // what was left out of the file, one line each
    };

    static Result create(MatingDatabase& db, const QString& tableName, const ImportedTable& table);
    // The same with each row made when it is written, so that a large file is never held as
    // values as well as text.
    using RowAt = std::function<DbRow(qsizetype)>;
    static Result create(MatingDatabase& db, const QString& tableName,
                         const QList<ColumnDef>& columns, qsizetype rowCount, const RowAt& rowAt);
};
