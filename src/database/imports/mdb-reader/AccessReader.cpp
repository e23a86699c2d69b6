#include "database/imports/mdb-reader/AccessReader.h"

#include "database/engine/MatingDatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>

// mdbtools.h uses glib types and templates from C++ only after glib has been included.
#include <glib.h>

#include <mdbtools.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Large enough for a memo of 65,535 characters converted to UTF-8.
constexpr size_t memoBindSize = 256 * 1024;
// Text columns hold at most 255 characters, 765 bytes in UTF-8; numbers and dates are short.
constexpr size_t fixedBindSize = 4096;
constexpr qint64 progressEvery = 1000; // also the watchdog's sign of life

struct ImportFailure {
    QString message;
};

struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// The type name an Access column reads back with.
QString typeNameOf(int mdbType) {
    switch (mdbType) {
    case MDB_BOOL:
        return QStringLiteral("Yes/No");
    case MDB_BYTE:
        return QStringLiteral("Byte");
    case MDB_INT:
        return QStringLiteral("Integer");
    case MDB_LONGINT:
    case MDB_COMPLEX: // attachment and multi-value fields: the id of the hidden value list
        return QStringLiteral("Long Integer");
    case MDB_MONEY:
        return QStringLiteral("Currency");
    case MDB_FLOAT:
        return QStringLiteral("Single");
    case MDB_DOUBLE:
        return QStringLiteral("Double");
    case MDB_DATETIME:
        return QStringLiteral("Date/Time");
    case MDB_BINARY:
        return QStringLiteral("Binary");
    case MDB_OLE:
        return QStringLiteral("OLE Object");
    case MDB_MEMO:
        return QStringLiteral("Memo");
    case MDB_REPID:
        return QStringLiteral("GUID");
    case MDB_NUMERIC:
        return QStringLiteral("Decimal");
    default:
        return QStringLiteral("Text");
    }
}

// An Access date: whole days from 1899-12-30, and the time of day as the fraction's size; so
// -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00. Rounded to the second, which is what SQLite
// keeps.
QDateTime fromOleDate(double value) {
    if (!std::isfinite(value) || std::abs(value) > 2958466.0) // beyond the year 9999
        return {};
    const double whole = std::trunc(value);
    const qint64 seconds = std::llround(std::abs(value - whole) * 86400.0);
    const QDate day = QDate(1899, 12, 30).addDays(qint64(whole));
    return QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(seconds);
}

// A Single as the shortest decimal that reads back as the same Single (what Access shows), so
// 0.1 is stored as 0.1 and not as 0.100000001490116.
double fromSingle(float value) {
    char text[64];
    const auto res = std::to_chars(text, text + sizeof text, value);
    double d = value;
    std::from_chars(text, res.ptr, d);
    return d;
}

// Access keeps a GUID with its first three groups little-endian.
QString fromGuid(const unsigned char* b) {
    const QUuid id(qFromLittleEndian<quint32>(b), qFromLittleEndian<quint16>(b + 4),
                   qFromLittleEndian<quint16>(b + 6), b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                   b[15]);
    return id.toString(QUuid::WithBraces).toUpper();
}

// True when every row the table definition counts can be read.
bool isReadWhole(MdbCatalogEntry* entry) {
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()))
        return false;
    mdb_rewind_table(table.get());
    guint32 rows = 0;
    while (mdb_fetch_row(table.get()))
        ++rows;
    return rows == table->num_rows;
}

class Importer {
public:
    Importer(MdbHandle* mdb, MatingDatabase& db, const AccessImport::Progress& progress)
        : m_mdb(mdb)
        , m_db(db)
        , m_progress(progress) {}

    qint64 copyTable(MdbCatalogEntry* entry, int index, int count);

private:
    QVariant value(MdbColumn* col, const MdbField& field, const QByteArray& bound, int boundLen);

    MdbHandle* m_mdb;
    MatingDatabase& m_db;
    const AccessImport::Progress& m_progress;
};

qint64 Importer::copyTable(MdbCatalogEntry* entry, int index, int count) {
    const QString name = QString::fromUtf8(entry->object_name);
    if (m_progress)
        m_progress(name, index, count, 0);
    std::unique_ptr<MdbTableDef, TableFreer> table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get()))
        throw ImportFailure{QStringLiteral("Cannot read the table \"%1\".").arg(name)};
    const int columnCount = int(table->num_cols);

    QList<ColumnDef> defs;
    std::vector<MdbColumn*> cols(columnCount);
    std::vector<QByteArray> buffers(columnCount);
    std::vector<int> lengths(columnCount, 0);
    for (int i = 0; i < columnCount; ++i) {
        cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        defs << ColumnDef{QString::fromUtf8(cols[i]->name), typeNameOf(cols[i]->col_type)};
        const int type = cols[i]->col_type;
        const bool large = type == MDB_MEMO || type == MDB_OLE || type == MDB_NUMERIC;
        buffers[i] = QByteArray(qsizetype(large ? memoBindSize : fixedBindSize), '\0');
        mdb_bind_column(table.get(), i + 1, buffers[i].data(), &lengths[i]);
    }
    if (columnCount == 0)
        throw ImportFailure{QStringLiteral("The table \"%1\" has no columns.").arg(name)};
    m_db.createTable(name, defs);

    mdb_rewind_table(table.get());
    std::vector<MdbField> fields(columnCount);
    qint64 rows = 0;
    while (mdb_fetch_row(table.get())) {
        // The row just read is still on the current page: take it apart again for its null
        // flags and the stored bytes of each value.
        int start = 0;
        size_t size = 0;
        const int fieldCount = mdb_find_row(m_mdb, int(table->cur_row) - 1, &start, &size) == 0
                                   ? mdb_crack_row(table.get(), start, size, fields.data())
                                   : 0;
        if (fieldCount <= 0 || fieldCount > columnCount)
            throw ImportFailure{QStringLiteral("Row %1 of the table \"%2\" cannot be read.")
                                    .arg(rows + 1)
                                    .arg(name)};
        std::vector<QVariant> cells(columnCount); // a column the row does not hold stays null
        for (int i = 0; i < fieldCount; ++i) {
            const MdbField& field = fields[i];
            const int c = field.colnum;
            if (c < 0 || c >= columnCount)
                throw ImportFailure{QStringLiteral("Row %1 of the table \"%2\" cannot be read.")
                                        .arg(rows + 1)
                                        .arg(name)};
            cells[c] = value(cols[c], field, buffers[c], lengths[c]);
        }
        DbValues values;
        values.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            values.append({defs[c].name, cells[c]});
        m_db.addRecord(name, values);
        if (++rows % progressEvery == 0 && m_progress)
            m_progress(name, index, count, rows);
    }
    // A page that cannot be read ends libmdb's scan early, quietly: compare with the row count
    // the table definition keeps.
    if (rows != qint64(table->num_rows))
        throw ImportFailure{QStringLiteral("The table \"%1\" is damaged: it holds %2 rows, of "
                                           "which %3 could be read.")
                                .arg(name)
                                .arg(table->num_rows)
                                .arg(rows)};
    return rows;
}

QVariant Importer::value(MdbColumn* col, const MdbField& field, const QByteArray& bound,
                         int boundLen) {
    if (col->col_type == MDB_BOOL) // kept in the null flags; mdbtools binds "1" or "0"
        return QVariant(bound.constData()[0] == '1');
    if (field.is_null)
        return {};
    const auto* raw = reinterpret_cast<const unsigned char*>(m_mdb->pg_buf) + field.start;
    const auto need = [&](int bytes) {
        if (field.siz < bytes || field.start < 0 || field.start + bytes > int(m_mdb->fmt->pg_size))
            throw ImportFailure{QStringLiteral("A value in the column \"%1\" cannot be read.")
                                    .arg(QString::fromUtf8(col->name))};
    };
    switch (col->col_type) {
    case MDB_BYTE:
        need(1);
        return int(raw[0]);
    case MDB_INT:
        need(2);
        return int(qFromLittleEndian<qint16>(raw));
    case MDB_LONGINT:
    case MDB_COMPLEX:
        need(4);
        return int(qFromLittleEndian<qint32>(raw));
    case MDB_MONEY:
        need(8);
        return double(qFromLittleEndian<qint64>(raw)) / 10000.0;
    case MDB_FLOAT:
        need(4);
        return fromSingle(qFromLittleEndian<float>(raw));
    case MDB_DOUBLE:
        need(8);
        return qFromLittleEndian<double>(raw);
    case MDB_DATETIME: {
        need(8);
        const QDateTime dt = fromOleDate(qFromLittleEndian<double>(raw));
        if (!dt.isValid())
            throw ImportFailure{QStringLiteral("The column \"%1\" holds a date out of range.")
                                    .arg(QString::fromUtf8(col->name))};
        return dt;
    }
    case MDB_REPID:
        need(16);
        return fromGuid(raw);
    case MDB_BINARY:
        need(field.siz);
        return QByteArray(reinterpret_cast<const char*>(raw), field.siz);
    case MDB_OLE: {
        size_t size = 0;
        void* data = mdb_ole_read_full(m_mdb, col, &size);
        if (!data)
            return QByteArray(""); // an empty object, which is not null
        QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
        g_free(data);
        return bytes;
    }
    default: // Text, Memo and Decimal come as UTF-8 text
        // libmdb cuts a value off at the buffer's end: refuse rather than keep part of it.
        if (boundLen >= bound.size() - 1)
            throw ImportFailure{QStringLiteral("A value in the column \"%1\" is longer than %2 "
                                               "bytes, which the import cannot read whole.")
                                    .arg(QString::fromUtf8(col->name))
                                    .arg(bound.size() - 1)};
        return QString::fromUtf8(bound.constData(), qMax(0, boundLen));
    }
}

} // namespace

AccessImport::Result readAccessInto(const QString& accessPath, const QString& sqlitePath,
                                    const AccessImport::Progress& progress) {
    AccessImport::Result result;
    const QString shownSource = QDir::toNativeSeparators(accessPath);
    std::unique_ptr<MdbHandle, HandleCloser> mdb(
        mdb_open(QFile::encodeName(accessPath).constData(), MDB_NOFLAGS));
    if (!mdb) {
        result.message = QStringLiteral("%1 is not a Microsoft Access database that can be read.")
                             .arg(shownSource);
        return result;
    }
    mdb_set_bind_size(mdb.get(), memoBindSize);
    mdb_set_boolean_fmt_numbers(mdb.get());

    try {
        GPtrArray* catalog = mdb_read_catalog(mdb.get(), MDB_TABLE);
        if (!catalog)
            throw ImportFailure{
                QStringLiteral("The table list of %1 cannot be read.").arg(shownSource)};
        std::vector<MdbCatalogEntry*> tables;
        MdbCatalogEntry* objectList = nullptr;
        for (guint i = 0; i < catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
            if (qstrcmp(entry->object_name, "MSysObjects") == 0)
                objectList = entry;
            if (mdb_is_user_table(entry) &&
                !QString::fromUtf8(entry->object_name)
                     .startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
                tables.push_back(entry);
        }
        // libmdb reads past a damaged or cut-off file as if it had ended there. The table list
        // comes from the object table, which lists itself: it must be there and read whole.
        if (!objectList || !isReadWhole(objectList))
            throw ImportFailure{
                QStringLiteral("The table list of %1 cannot be read.").arg(shownSource)};

        MatingDatabase db;
        db.open(sqlitePath);
        Importer importer(mdb.get(), db, progress);
        DatabaseTransaction transaction(db);
        for (size_t i = 0; i < tables.size(); ++i) {
            result.rows += importer.copyTable(tables[i], int(i), int(tables.size()));
            ++result.tables;
        }
        transaction.commit();
        result.ok = true;
    } catch (const ImportFailure& e) {
        result.message = e.message;
    } catch (const DatabaseError& e) {
        result.message = e.description();
    } catch (const std::exception& e) {
        result.message = QString::fromLocal8Bit(e.what());
    }
    return result;
}
