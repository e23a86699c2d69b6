/*
 * Writes an imported table into the database. The first create adapts an ImportedTable to the
 * row-callback form; the second checks the name, then creates the table and adds every row inside
 * one DatabaseTransaction.
 */
#include "database/imports/TableImport.h"

using namespace Qt::StringLiterals;

// The lambda holds `table` by reference; it is called only while the inner create runs.
TableImport::Result TableImport::create(MatingDatabase& db, const QString& tableName,
                                        const ImportedTable& table) {
    return create(db, tableName, table.columns, table.rows.size(),
                  [&table](qsizetype r) { return table.rows.at(r); });
}

TableImport::Result TableImport::create(MatingDatabase& db, const QString& tableName,
                                        const QList<ColumnDef>& columns, qsizetype rowCount,
                                        const RowAt& rowAt) {
    Result result;
    // A blank name is refused before the database is touched.
    if (tableName.trimmed().isEmpty()) {
        result.message = u"the new table needs a name"_s;
        return result;
    }
    try {
        if (db.tableExists(tableName)) {
            result.message = u"the database already has a table named \"%1\""_s.arg(tableName);
            return result;
        }
        // A DatabaseError from createTable or addRecord leaves before commit and becomes the
        // message.
        DatabaseTransaction transaction(db);
        db.createTable(tableName, columns);
        for (qsizetype r = 0; r < rowCount; ++r) {
            // rowAt is called once per row, in order. Cells pair with columns by position:
            // row.value gives null where the row is short, and extra cells are ignored.
            const DbRow row = rowAt(r);
            DbValues values;
            values.reserve(columns.size());
            for (qsizetype c = 0; c < columns.size(); ++c)
                values.append({columns.at(c).name, row.value(c)});
            db.addRecord(tableName, values);
        }
        transaction.commit();
    } catch (const DatabaseError& e) {
        result.message = e.description();
        return result;
    }
    result.ok = true;
    result.columns = int(columns.size());
    result.rows = rowCount;
    // Example: one row and three columns give "Imported 1 row with 3 columns into the table …".
    result.message = u"Imported %1 %2 with %3 %4 into the table \"%5\""_s.arg(result.rows)
                         .arg(result.rows == 1 ? u"row"_s : u"rows"_s)
                         .arg(result.columns)
                         .arg(result.columns == 1 ? u"column"_s : u"columns"_s)
                         .arg(tableName);
    return result;
}
