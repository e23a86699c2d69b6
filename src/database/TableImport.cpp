/*
 * Creates a new table from imported columns and rows in one transaction. It reports success or the
 * reason for failure as a message for the user, together with the counts.
 */
#include "database/TableImport.h"

using namespace Qt::StringLiterals;

TableImport::Result TableImport::create(MatingDatabase& db, const QString& tableName,
                                        const ImportedTable& table) {
    Result result;
    // A name made only of blanks is refused. A non-blank name is used exactly as given, without
    // trimming.
    if (tableName.trimmed().isEmpty()) {
        result.message = u"the new table needs a name"_s;
        return result;
    }
    try {
        // An existing table is never overwritten; the import fails instead.
        if (db.tableExists(tableName)) {
            result.message = u"the database already has a table named \"%1\""_s.arg(tableName);
            return result;
        }
        DatabaseTransaction transaction(db);
        db.createTable(tableName, table.columns);
        for (const DbRow& row : table.rows) {
            DbValues values;
            values.reserve(table.columns.size());
            for (qsizetype c = 0; c < table.columns.size(); ++c)
                values.append({table.columns.at(c).name, row.value(c)});
            db.addRecord(tableName, values);
        }
        transaction.commit();
    } catch (const DatabaseError& e) {
        result.message = e.description();
        return result;
    }
    result.ok = true;
    result.columns = int(table.columns.size());
    result.rows = table.rows.size();
    // For example, 2 rows and 1 column give: Imported 2 rows with 1 column into the table "Pairs".
    result.message = u"Imported %1 %2 with %3 %4 into the table \"%5\""_s.arg(result.rows)
                         .arg(result.rows == 1 ? u"row"_s : u"rows"_s)
                         .arg(result.columns)
                         .arg(result.columns == 1 ? u"column"_s : u"columns"_s)
                         .arg(tableName);
    return result;
}
