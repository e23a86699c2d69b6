/*
 * Builds a new table from a CSV file. columnTypes() picks each column's type in one pass over the
 * records, and import() checks the table name, the column names and repeated IDs before anything
 * is created. TableImport::create then asks the row callback for each record, which cellValue()
 * turns into a null, a whole number, a double or the text as read.
 */
#include "database/imports/CsvImport.h"

#include "database/engine/MatingDatabase.h"
#include "database/imports/TableImport.h"
#include "files/CsvFile.h"
#include "files/NumberText.h"

#include <QSet>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The column type names the file's columns are created with, in one pass over its records.
QStringList columnTypes(const CsvFile& csv) {
    // Per-column state: once text is set, the column's other cells are skipped, and whole stays
    // false once any number fails it.
    struct Column {
        bool any = false;  // a filled cell
        bool text = false; // a filled cell that is not a number
        bool whole = true; // every number whole and within 32 bits
    };
    std::vector<Column> columns(std::size_t(csv.header.size()));
    for (qsizetype r = 0; r < csv.recordCount(); ++r) {
        const QStringList cells = csv.cells(r);
        // Column 0, the ID, is never examined; it is always Text.
        for (qsizetype c = 1; c < cells.size(); ++c) {
            Column& column = columns[std::size_t(c)];
            const QString& cell = cells.at(c);
            if (column.text || cell.isEmpty())
                continue;
            if (!CsvFile::isNumber(cell)) {
                column.text = true;
                continue;
            }
            column.any = true;
            // Example: cells "3" and "4.5" give Double, and "3" and "2147483648" also give Double,
            // since the second is past 32 bits; "3" and "abc" give Text, as does a column with no
            // filled cell.
            if (column.whole) {
                const auto v = NumberText::parseWholeCell(cell);
                column.whole = v && *v >= std::numeric_limits<int>::min() &&
                               *v <= std::numeric_limits<int>::max();
            }
        }
    }
    QStringList types;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Column& column = columns[c];
        if (c == 0 || column.text || !column.any)
            types << u"Text"_s;
        else
            types << (column.whole ? u"Long Integer"_s : u"Double"_s);
    }
    return types;
}

// Empty cells become null in every column; number cells are parsed by the type columnTypes()
// chose, and Text columns keep the cell unchanged.
QVariant cellValue(const QString& cell, const QString& typeName) {
    if (cell.isEmpty())
        return QVariant();
    if (typeName == u"Long Integer")
        return NumberText::parseWholeCell(cell).value_or(0);
    if (typeName == u"Double")
        return NumberText::parseCell(cell).value_or(0.0);
    return cell;
}

// The program looks an animal up by its ID without regard to letter case: two rows for one ID in
// a column named "ID" would leave every lookup to one of them. The IDs on more than one row, or
// nothing.
QString repeatedIds(const CsvFile& csv) {
    // Only the first header whose trimmed name is "ID" in any letter case is checked; without one
    // there is nothing to refuse.
    qsizetype idColumn = -1;
    for (qsizetype c = 0; c < csv.header.size() && idColumn < 0; ++c)
        if (csv.header.at(c).trimmed().compare(u"ID"_s, Qt::CaseInsensitive) == 0)
            idColumn = c;
    if (idColumn < 0)
        return {};
    QSet<QString> seen;
    QSet<QString> named;
    QStringList repeated;
    for (qsizetype r = 0; r < csv.recordCount(); ++r) {
        const QString id = csv.cell(r, idColumn).trimmed();
        const QString key = id.toLower();
        if (id.isEmpty())
            continue;
        // Example: IDs "A1", "a1", "A1" report "a1" once, since named keeps a third or later
        // occurrence from adding it again; blank IDs are skipped.
        if (seen.contains(key) && !named.contains(key)) {
            named.insert(key);
            repeated << u'"' + id + u'"';
        }
        seen.insert(key);
    }
    if (repeated.isEmpty())
        return {};
    return u"the ID%1 %2 %3 on more than one row (letter case ignored)"_s.arg(
        repeated.size() > 1 ? u"s"_s : QString(), repeated.join(u", "_s),
        repeated.size() > 1 ? u"are"_s : u"is"_s);
}

} // namespace

CsvImport::Result CsvImport::import(MatingDatabase& db, const QString& csvPath,
                                    const QString& tableName) {
    Result result;
    if (tableName.trimmed().isEmpty()) {
        result.message = u"the new table needs a name"_s;
        return result;
    }
    CsvFile csv;
    if (const QString error = csv.read(csvPath); !error.isEmpty()) {
        result.message = error;
        return result;
    }
    const QStringList types = columnTypes(csv);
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
        defs.append({name, types.at(c)});
    }

    // Refused before the table is created, so a repeated ID leaves the database untouched.
    if (const QString repeated = repeatedIds(csv); !repeated.isEmpty()) {
        result.message = u"%1: %2; nothing was imported"_s.arg(csvPath, repeated);
        return result;
    }

    // Cells are read again per record inside the callback and converted with the type chosen for
    // their column.
    return TableImport::create(db, tableName, defs, csv.recordCount(), [&](qsizetype r) {
        const QStringList cells = csv.cells(r);
        DbRow row;
        row.reserve(defs.size());
        for (qsizetype c = 0; c < defs.size(); ++c)
            row.append(cellValue(cells.at(c), defs.at(c).typeName));
        return row;
    });
}
