/*
 * Turns one CSV file into a new database table. The file is read and checked by CsvFile, then
 * every header name is validated. A type is chosen for each column by scanning all of its cells,
 * and every cell is converted to a QVariant of that type. The finished ImportedTable is handed to
 * TableImport::create, whose result is returned.
 */
#include "database/CsvImport.h"

#include "database/CsvFile.h"
#include "database/MatingDatabase.h"
#include "database/TableImport.h"

#include <QSet>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The column type name a column of the file is created with.
QString columnType(const CsvFile& csv, qsizetype column) {
    // The first column is always created as text, whatever it holds.
    if (column == 0)
        return u"Text"_s;
    bool any = false;
    bool whole = true;
    // Every record has a cell at this column, because parse() already refused records whose width
    // differs from the header.
    for (const CsvFile::Record& record : csv.records) {
        const QString& cell = record.cells.at(column);
        if (cell.isEmpty())
            continue;
        if (!CsvFile::isNumber(cell))
            return u"Text"_s;
        any = true;
        // Once one number falls outside a 32-bit int, or does not parse as a whole number
        // ("12.0"), the column becomes Double. For example, cells "3" and "3000000000" give
        // Double.
        if (whole) {
            bool ok = false;
            const qlonglong v = cell.toLongLong(&ok);
            whole =
                ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        }
    }
    // A column of only blank cells is created as text.
    if (!any)
        return u"Text"_s;
    return whole ? u"Long Integer"_s : u"Double"_s;
}

QVariant cellValue(const QString& cell, const QString& typeName) {
    // Blank cells become nulls in every column type.
    if (cell.isEmpty())
        return QVariant();
    if (typeName == u"Long Integer")
        return cell.toLongLong();
    if (typeName == u"Double")
        return cell.toDouble();
    return cell;
}

} // namespace

CsvImport::Result CsvImport::import(MatingDatabase& db, const QString& csvPath,
                                    const QString& tableName) {
    Result result;
    // Header names keep their spaces; trimming is used only to test for an empty name.
    if (tableName.trimmed().isEmpty()) {
        result.message = u"the new table needs a name"_s;
        return result;
    }
    CsvFile csv;
    if (const QString error = csv.read(csvPath); !error.isEmpty()) {
        result.message = error;
        return result;
    }
    QList<ColumnDef> defs;
    QSet<QString> seen;
    for (qsizetype c = 0; c < csv.header.size(); ++c) {
        const QString name = csv.header.at(c);
        if (name.trimmed().isEmpty()) {
            result.message =
                u"%1 line %2: column %3 has no name"_s.arg(csvPath).arg(csv.headerLine).arg(c + 1);
            return result;
        }
        // Both engines take names that differ only in letter case for one column.
        if (seen.contains(name.toLower())) {
            result.message = u"%1 line %2: the column \"%3\" is named twice"_s.arg(csvPath)
                                 .arg(csv.headerLine)
                                 .arg(name);
            return result;
        }
        seen.insert(name.toLower());
        defs.append({name, columnType(csv, c)});
    }

    ImportedTable table;
    table.columns = defs;
    table.rows.reserve(csv.records.size());
    for (const CsvFile::Record& record : csv.records) {
        DbRow row;
        row.reserve(defs.size());
        // Cells are converted with the same type that columnType chose, so each row lines up with
        // defs.
        for (qsizetype c = 0; c < defs.size(); ++c)
            row.append(cellValue(record.cells.at(c), defs.at(c).typeName));
        table.rows.append(row);
    }
    return TableImport::create(db, tableName, table);
}
