#include "database/MatingDatabase.h"

#include "database/ColumnTypes.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// Error numbers for failures found by Pairloom itself rather than the engine; they are the
// numbers the Access engine gave for the same failures, which operators may already know.
namespace {
constexpr int errFileNotFound = 3024;  // "Could not find file"
constexpr int errItemNotFound = 3265;  // a table or column that is not there
constexpr int errConversion = 3421;    // "Data type conversion error."
constexpr int errTableExists = 3010;   // a table of that name already exists
constexpr int errEngineFailure = 3146; // the server reported a failure (SQLSTATE in the text)
constexpr int errNotOpen = 3420;       // "Object invalid or no longer set."
constexpr int errBadName = 3125;       // "... is not a valid name."

// Each open() draws the next number, so every MatingDatabase registers its own uniquely named Qt
// connection and never replaces another's.
QAtomicInt connectionCounter;

// Built once on first use and shared. It is the date given to times without a date and the origin
// for numeric day counts.
const QDateTime& accessDayZero() {
    // Access keeps a time of day as a date and time on its day zero.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}
} // namespace

// what() carries the description; the number and source are kept separately for the caller.
DatabaseError::DatabaseError(int number, QString source, QString description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description)) {}

struct MatingDatabase::Impl {
    // The name registered with QSqlDatabase; it is empty while nothing is open.
    QString connection;
    QString location;
    // None means closed. isOpen() and requireOpen() test only this field.
    Engine engine = Engine::None;
    bool inTransaction = false;
    // Keyed by the exact table name. It is filled by columns() and emptied by execute(),
    // rollback() and close().
    QHash<QString, QList<ColumnInfo>> columnCache;

    // Looks the connection up by name without trying to open it.
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    QString source() const {
        return engine == Engine::Postgres ? QStringLiteral("Pairloom database (PostgreSQL)")
                                          : QStringLiteral("Pairloom database (SQLite)");
    }

    DatabaseError error(int number, const QString& description) const {
        return DatabaseError(number, source(), description);
    }

    // PostgreSQL failures always get errEngineFailure, with the SQLSTATE put in front of the text
    // ("SQLSTATE XXXXX: text"). On SQLite a numeric native code becomes the error number itself.
    DatabaseError error(const QSqlError& e) const {
        QString text = e.databaseText().trimmed();
        if (text.isEmpty())
            text = e.text().trimmed();
        if (engine == Engine::Postgres) {
            const QString state = e.nativeErrorCode();
            if (!state.isEmpty())
                text = QStringLiteral("SQLSTATE %1: %2").arg(state, text);
            return error(errEngineFailure, text);
        }
        bool ok = false;
        const int code = e.nativeErrorCode().toInt(&ok);
        return error(ok ? code : errEngineFailure, text);
    }

    void requireOpen() const {
        if (engine == Engine::None)
            throw DatabaseError(errNotOpen, QStringLiteral("Pairloom database"),
                                QStringLiteral("No database is open."));
    }

    // Throws on any prepare or exec failure. Values bind to the ? marks in list order. The query
    // comes back positioned before its first row.
    QSqlQuery run(const QString& sql, const QVariantList& values) const {
        requireOpen();
        QSqlQuery q(db());
        q.setForwardOnly(true);
        // Floating-point results arrive as doubles rather than as text.
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (values.isEmpty()) {
            // Run directly: PostgreSQL cannot prepare DDL and settings statements.
            if (!q.exec(sql))
                throw error(q.lastError());
            return q;
        }
        if (!q.prepare(sql))
            throw error(q.lastError());
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw error(q.lastError());
        return q;
    }
};

MatingDatabase::MatingDatabase()
    : d(new Impl) {}

MatingDatabase::~MatingDatabase() {
    close();
    delete d;
}

bool MatingDatabase::isPostgresLocation(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// Any earlier connection is closed first. The engine is set before connecting so that errors name
// it, and it is reset to None before each throw, leaving the object closed.
void MatingDatabase::open(const QString& location, OpenMode mode) {
    close();
    const bool postgres = isPostgresLocation(location);
    d->engine = postgres ? Engine::Postgres : Engine::Sqlite; // for the error source
    // Only OpenMode::Existing refuses a missing file; in any other mode SQLite creates the file on
    // opening.
    if (!postgres && mode == OpenMode::Existing && !QFileInfo(location).isFile()) {
        const DatabaseError e =
            d->error(errFileNotFound, QStringLiteral("Could not find file '%1'.").arg(location));
        d->engine = Engine::None;
        throw e;
    }

    d->connection = QStringLiteral("pairloom-db-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), d->connection);
        if (postgres) {
            // postgresql://user@host:port/dbname?option=value; the password comes from libpq's
            // own means (~/.pgpass, service file), never from the location.
            const QUrl url(location);
            db.setHostName(url.host());
            if (url.port() > 0)
                db.setPort(url.port());
            db.setUserName(url.userName());
            // The URL path without its leading slash is the database name.
            db.setDatabaseName(url.path().mid(1));
            QStringList options;
            // Query items become driver options joined by semicolons:
            // ?sslmode=require&connect_timeout=5 gives "sslmode=require;connect_timeout=5".
            for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
                options << key + QLatin1Char('=') + value;
            db.setConnectOptions(options.join(QLatin1Char(';')));
        } else {
            db.setDatabaseName(location);
            // Waits up to 10000 ms for a lock held by another connection before failing.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (!db.open()) {
            const DatabaseError e = d->error(db.lastError());
            // Drops this handle before close() removes the connection.
            db = QSqlDatabase();
            close();
            throw e;
        }
    }
    // The location is recorded only once the connection is open.
    d->location = location;
    try {
        if (postgres) {
            // Dates and texts travel as ISO text and UTF-8 whatever the server's defaults are.
            d->run(QStringLiteral("SET datestyle TO ISO, MDY"), {});
            d->run(QStringLiteral("SET client_encoding TO 'UTF8'"), {});
        } else {
            // Fails at once on a file that is not a SQLite database.
            d->run(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
        }
    } catch (const DatabaseError&) {
        // A failed first statement closes the connection, so the object is never left half open.
        close();
        throw;
    }
}

// Can be called at any time: with no connection it only resets the engine. Otherwise it rolls back
// a pending transaction, removes the Qt connection and clears all state.
void MatingDatabase::close() noexcept {
    if (d->connection.isEmpty()) {
        d->engine = Engine::None;
        return;
    }
    {
        QSqlDatabase db = d->db();
        if (db.isOpen()) {
            if (d->inTransaction)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(d->connection);
    d->connection.clear();
    d->location.clear();
    d->engine = Engine::None;
    d->inTransaction = false;
    d->columnCache.clear();
}

bool MatingDatabase::isOpen() const {
    return d->engine != Engine::None;
}

MatingDatabase::Engine MatingDatabase::engine() const {
    return d->engine;
}

QString MatingDatabase::location() const {
    return d->location;
}

QStringList MatingDatabase::tableNames() const {
    // PostgreSQL lists ordinary, partitioned and foreign tables of the current schema by oid.
    // SQLite lists its tables by rowid, leaving out its own sqlite_ tables.
    QString sql;
    if (d->engine == Engine::Postgres)
        sql = QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE c.relkind IN ('r', 'p', 'f') AND n.nspname = current_schema() "
                             "ORDER BY c.oid");
    else
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    QSqlQuery q = d->run(sql, {});
    QStringList names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // Names beginning "MSy" are dropped on both engines; the test is case-sensitive.
        if (!name.startsWith(QLatin1String("MSy")))
            names << name;
    }
    return names;
}

// Runs the full table query on each call and matches the name exactly, letter case included.
bool MatingDatabase::hasTable(const QString& name) const {
    return tableNames().contains(name);
}

QList<ColumnInfo> MatingDatabase::columns(const QString& table) const {
    d->requireOpen();
    // A cached table skips the existence check and the catalogue query.
    const auto cached = d->columnCache.constFind(table);
    if (cached != d->columnCache.constEnd())
        return *cached;

    QList<ColumnInfo> result;
    if (d->engine == Engine::Postgres) {
        if (!hasTable(table))
            throw d->error(errItemNotFound, QStringLiteral("Table '%1' not found.").arg(table));
        QSqlQuery q = d->run(QStringLiteral("SELECT column_name, data_type, "
                                            "coalesce(column_default, ''), is_identity "
                                            "FROM information_schema.columns "
                                            "WHERE table_schema = current_schema() "
                                            "AND table_name = ? ORDER BY ordinal_position"),
                             {table});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.position = int(result.size());
            // The type name is derived from the PostgreSQL data type, the column's default text
            // and whether it is an identity column.
            c.typeName = ColumnTypes::fromPostgres(q.value(1).toString(), q.value(2).toString(),
                                                   q.value(3).toString() == QLatin1String("YES"));
            result << c;
        }
    } else {
        if (!hasTable(table))
            throw d->error(errItemNotFound, QStringLiteral("Table '%1' not found.").arg(table));
        QSqlQuery q = d->run(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) "
                                            "ORDER BY cid"),
                             {table});
        struct Raw {
            QString name;
            QString type;
            int pk;
        };
        QList<Raw> raw;
        // Key columns are counted first, because only a table whose primary key is a single column
        // passes true for that column. Each part of a composite key passes false.
        int keyColumns = 0;
        while (q.next()) {
            raw.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
            if (raw.last().pk > 0)
                ++keyColumns;
        }
        for (const Raw& r : raw) {
            ColumnInfo c;
            c.name = r.name;
            c.position = int(result.size());
            c.typeName = ColumnTypes::fromSqliteDeclared(r.type, r.pk > 0 && keyColumns == 1);
            result << c;
        }
    }
    d->columnCache.insert(table, result);
    return result;
}

// For example ab"c becomes "ab""c". A name holding a NUL character is refused with errBadName.
QString MatingDatabase::quoteName(const QString& identifier) const {
    // Standard SQL identifier quoting, which both engines share. The drivers' own escaping
    // splits names at dots and leaves names that begin with a quote alone, so it is not used.
    if (identifier.contains(QChar(0)))
        throw d->error(errBadName, QStringLiteral("'%1' is not a valid name.").arg(identifier));
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString MatingDatabase::caseInsensitiveEquals(const QString& quotedExpr) const {
    // Both sides are cast to text, so keys compare even in non-text columns. The ? is bound by the
    // caller after the other values.
    if (d->engine == Engine::Postgres)
        return QStringLiteral("lower(CAST(%1 AS text)) = lower(CAST(? AS text))").arg(quotedExpr);
    return QStringLiteral("lower(%1) = lower(?)").arg(quotedExpr);
}

QList<DbRow> MatingDatabase::query(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = d->run(sql, values);
    QList<DbRow> rows;
    const int count = q.record().count();
    while (q.next()) {
        DbRow row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row << (q.isNull(i) ? QVariant() : q.value(i));
        rows << row;
    }
    return rows;
}

// Runs the statement only to read the result's column names; its rows are not read.
QStringList MatingDatabase::queryColumnNames(const QString& sql, const QVariantList& values) const {
    QSqlQuery q = d->run(sql, values);
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

int MatingDatabase::execute(const QString& sql, const QVariantList& values) {
    // Cleared before running, so the cache is dropped even when the statement fails.
    d->columnCache.clear(); // the statement may change a table's columns
    QSqlQuery q = d->run(sql, values);
    return q.numRowsAffected();
}

namespace {

// Tries the C locale first ("1.5") and then the system locale, so "1,5" reads under a
// decimal-comma locale. Infinite and NaN results count as unreadable.
std::optional<double> readNumber(const QString& text) {
    bool ok = false;
    const QString t = text.trimmed();
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The first format that parses wins. A bare date gets midnight, and a bare time gets Access's day
// zero: "14:30" gives 1899-12-30 14:30.
std::optional<QDateTime> readDateTime(const QString& text) {
    const QString t = text.trimmed();
    static const char* const dateTimeFormats[] = {
        "M/d/yyyy H:mm:ss",    "M/d/yyyy H:mm",           "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.zzz"};
    for (const char* f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    static const char* const dateFormats[] = {"M/d/yyyy", "yyyy-MM-dd"};
    for (const char* f : dateFormats) {
        const QDate date = QDate::fromString(t, QString::fromLatin1(f));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    static const char* const timeFormats[] = {"H:mm:ss", "H:mm"};
    for (const char* f : timeFormats) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(f));
        if (time.isValid())
            return QDateTime(accessDayZero().date(), time);
    }
    return std::nullopt;
}

// A bool is used as it is. yes/true/on and no/false/off are matched in any letter case. Any other
// readable number is true unless it is 0, so "-1" is true.
std::optional<bool> readYesNo(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("off"))
        return false;
    if (const auto n = readNumber(t))
        return *n != 0.0;
    return std::nullopt;
}

} // namespace

// Thrown only by convertValue. Its callers turn it into a DatabaseError with errConversion, naming
// the value and the column.
struct ConversionFailure {
    QString column;
};

// Converts a value written to a column the way the Access engine did, into what the engine
// stores.
static QVariant convertValue(MatingDatabase::Engine engine, const ColumnInfo& column,
                             const QVariant& value) {
    // Each branch handles null and blank text itself: numbers and dates become null, Yes/No
    // becomes false, and text keeps the blank.
    const QString& type = column.typeName;
    const bool isNull = value.isNull() || !value.isValid();
    const bool isText = value.typeId() == QMetaType::QString;
    const bool emptyText = isText && value.toString().trimmed().isEmpty();

    if (ColumnTypes::isNumeric(type)) {
        if (isNull || emptyText)
            return {};
        double n = 0;
        if (value.typeId() == QMetaType::Bool) {
            // True is written as -1, the Access value, and false as 0.
            n = value.toBool() ? -1 : 0;
        } else if (isText) {
            const auto parsed = readNumber(value.toString());
            if (!parsed)
                throw ConversionFailure{column.name};
            n = *parsed;
        } else {
            bool ok = false;
            n = value.toDouble(&ok);
            if (!ok)
                throw ConversionFailure{column.name};
        }
        if (!ColumnTypes::isIntegral(type))
            return n;
        const double r = std::nearbyint(n); // halves to the even neighbour, as Access rounds
        // Ranges are checked after rounding: Byte 0..255, Integer 16-bit, Big Integer ±9.2e18, and
        // every other integral type 32-bit. For example 300 into Byte, or 255.6 (which rounds to
        // 256), fails.
        double lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
        if (type == QLatin1String("Byte"))
            lo = 0, hi = 255;
        else if (type == QLatin1String("Integer"))
            lo = -32768, hi = 32767;
        else if (type == QLatin1String("Big Integer"))
            lo = -9.2e18, hi = 9.2e18;
        if (r < lo || r > hi)
            throw ConversionFailure{column.name};
        return QVariant::fromValue(qint64(r));
    }
    if (ColumnTypes::isYesNo(type)) {
        if (isNull || emptyText)
            return engine == MatingDatabase::Engine::Postgres ? QVariant(false) : QVariant(0);
        const auto b = readYesNo(value);
        if (!b)
            throw ConversionFailure{column.name};
        return engine == MatingDatabase::Engine::Postgres ? QVariant(*b) : QVariant(*b ? 1 : 0);
    }
    if (ColumnTypes::isDateTime(type) || ColumnTypes::isTime(type)) {
        if (isNull || emptyText)
            return {};
        QDateTime dt;
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            dt = value.toDateTime();
            break;
        case QMetaType::QDate:
            dt = QDateTime(value.toDate(), QTime(0, 0));
            break;
        case QMetaType::QTime:
            dt = QDateTime(accessDayZero().date(), value.toTime());
            break;
        case QMetaType::QString:
            if (const auto parsed = readDateTime(value.toString()))
                dt = *parsed;
            break;
        default: {
            // A number is a day count from Access's day zero, the fraction the time of day.
            bool ok = false;
            const double days = value.toDouble(&ok);
            // A day count of 3,000,000 or more in either direction is refused. Otherwise 1.5 gives
            // 1899-12-31 12:00.
            if (ok && std::isfinite(days) && std::abs(days) < 3e6)
                dt = accessDayZero().addMSecs(qint64(std::llround(days * 86400000.0)));
        }
        }
        if (!dt.isValid())
            throw ConversionFailure{column.name};
        // Time columns keep only the time of day. SQLite gets text in the fixed formats below,
        // which sort correctly as text.
        if (ColumnTypes::isTime(type))
            return engine == MatingDatabase::Engine::Postgres
                       ? QVariant(dt.time())
                       : QVariant(dt.time().toString(QStringLiteral("HH:mm:ss")));
        if (engine == MatingDatabase::Engine::Postgres)
            return dt;
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (ColumnTypes::isText(type)) {
        if (isNull)
            return {};
        // Dates written into text columns use a month-first format, such as 03/07/2024 for 7
        // March.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
        return value.toString();
    }
    // Other column types get the value unchanged, with an invalid value turned into null.
    return isNull ? QVariant() : value;
}

// Each named column must exist under its exact name. Conversion runs before any SQL, so a bad
// value writes nothing. With no values the row gets the column defaults.
void MatingDatabase::addRecord(const QString& table, const DbValues& values) {
    const QList<ColumnInfo> cols = columns(table);
    QStringList names, marks;
    QVariantList bound;
    for (const auto& [name, value] : values) {
        const auto it = std::find_if(cols.begin(), cols.end(),
                                     [&](const ColumnInfo& c) { return c.name == name; });
        if (it == cols.end())
            throw d->error(errItemNotFound,
                           QStringLiteral("Item '%1' not found in table '%2'.").arg(name, table));
        try {
            bound << convertValue(d->engine, *it, value);
        } catch (const ConversionFailure&) {
            throw d->error(errConversion,
                           QStringLiteral("Data type conversion error: '%1' cannot be written to "
                                          "the %2 column '%3'.")
                               .arg(value.toString(), it->typeName, name));
        }
        names << quoteName(name);
        marks << QStringLiteral("?");
    }
    QString sql;
    if (names.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table));
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoteName(table), names.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    d->run(sql, bound);
}

// Returns the number of rows changed. With no values it returns 0 before the key column is even
// looked up.
int MatingDatabase::editRecords(const QString& table, const DbValues& values,
                                const QString& keyColumn, const QVariant& key) {
    const QList<ColumnInfo> cols = columns(table);
    const auto find = [&](const QString& name) -> const ColumnInfo& {
        const auto it = std::find_if(cols.begin(), cols.end(),
                                     [&](const ColumnInfo& c) { return c.name == name; });
        if (it == cols.end())
            throw d->error(errItemNotFound,
                           QStringLiteral("Item '%1' not found in table '%2'.").arg(name, table));
        return *it;
    };
    QStringList sets;
    QVariantList bound;
    for (const auto& [name, value] : values) {
        const ColumnInfo& c = find(name);
        try {
            bound << convertValue(d->engine, c, value);
        } catch (const ConversionFailure&) {
            throw d->error(errConversion,
                           QStringLiteral("Data type conversion error: '%1' cannot be written to "
                                          "the %2 column '%3'.")
                               .arg(value.toString(), c.typeName, name));
        }
        sets << quoteName(name) + QStringLiteral(" = ?");
    }
    if (sets.isEmpty())
        return 0;
    const ColumnInfo& k = find(keyColumn);
    QString where;
    // A string key on a non-numeric column matches in any letter case. Every other key is
    // converted as if it were written, so "7" finds 7 in a numeric column.
    if (key.typeId() == QMetaType::QString && !ColumnTypes::isNumeric(k.typeName)) {
        where = caseInsensitiveEquals(quoteName(keyColumn));
        bound << key;
    } else {
        QVariant converted;
        try {
            converted = convertValue(d->engine, k, key);
        } catch (const ConversionFailure&) {
            return 0; // a key that cannot be stored in the column matches no record
        }
        // A key that converts to null, such as blank text for a numeric column, matches nothing,
        // and no query is run.
        if (converted.isNull())
            return 0;
        where = quoteName(keyColumn) + QStringLiteral(" = ?");
        bound << converted;
    }
    QSqlQuery q = d->run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(quoteName(table), sets.join(QStringLiteral(", ")), where),
                         bound);
    return q.numRowsAffected();
}

void MatingDatabase::createTable(const QString& name, const QList<ColumnDef>& columnDefs) {
    d->requireOpen();
    if (name.trimmed().isEmpty())
        throw d->error(errBadName, QStringLiteral("'%1' is not a valid name.").arg(name));
    // The limit is counted in UTF-8 bytes, not characters.
    if (d->engine == Engine::Postgres && name.toUtf8().size() > 63)
        // PostgreSQL would silently shorten the name.
        throw d->error(errBadName, QStringLiteral("'%1' is not a valid name: PostgreSQL takes "
                                                  "at most 63 bytes.")
                                       .arg(name));
    // The existence check uses hasTable, so it matches letter case exactly.
    if (hasTable(name))
        throw d->error(errTableExists, QStringLiteral("Table '%1' already exists.").arg(name));
    QStringList parts;
    for (const ColumnDef& c : columnDefs) {
        const QString decl = d->engine == Engine::Postgres
                                 ? ColumnTypes::postgresDeclaration(c.typeName)
                                 : ColumnTypes::sqliteDeclaration(c.typeName);
        // An empty declaration means the type has no form on this engine, and the table is not
        // created.
        if (decl.isEmpty())
            throw d->error(errConversion,
                           QStringLiteral("The column type '%1' of '%2' cannot be created in "
                                          "this database.")
                               .arg(c.typeName, c.name));
        QString part = quoteName(c.name) + QLatin1Char(' ') + decl;
        if (!c.defaultValue.isNull()) {
            // Defaults are numbers or Yes/No values only, written by the program itself.
            QVariant v;
            try {
                v = convertValue(d->engine, ColumnInfo{c.name, 0, c.typeName}, c.defaultValue);
            } catch (const ConversionFailure&) {
                throw d->error(
                    errConversion,
                    QStringLiteral("Data type conversion error: default of '%1'.").arg(c.name));
            }
            // Only boolean and numeric results get a DEFAULT clause; date or text defaults are
            // dropped. On SQLite a Yes/No default converts to the int 1 and is written as "DEFAULT
            // 1".
            if (v.typeId() == QMetaType::Bool)
                part +=
                    v.toBool() ? QStringLiteral(" DEFAULT true") : QStringLiteral(" DEFAULT false");
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                     v.typeId() == QMetaType::Double)
                part += QStringLiteral(" DEFAULT ") + QString::number(v.toDouble(), 'g', 17);
        }
        parts << part;
    }
    // Goes through execute(), so the column cache is cleared as well.
    execute(QStringLiteral("CREATE TABLE %1 (%2)")
                .arg(quoteName(name), parts.join(QStringLiteral(", "))));
}

void MatingDatabase::dropTable(const QString& name) {
    if (!hasTable(name))
        throw d->error(errItemNotFound, QStringLiteral("Table '%1' not found.").arg(name));
    execute(QStringLiteral("DROP TABLE %1").arg(quoteName(name)));
}

void MatingDatabase::beginTransaction() {
    d->requireOpen();
    // Only one level of transaction is allowed; a nested begin is refused.
    if (d->inTransaction)
        throw d->error(errEngineFailure, QStringLiteral("A transaction is already running."));
    QSqlDatabase db = d->db();
    if (!db.transaction())
        throw d->error(db.lastError());
    d->inTransaction = true;
}

void MatingDatabase::commit() {
    d->requireOpen();
    QSqlDatabase db = d->db();
    // After a failed commit the transaction is rolled back, which also clears the flag and the
    // cache, and then the commit error is thrown.
    if (!db.commit()) {
        const DatabaseError e = d->error(db.lastError());
        rollback();
        throw e;
    }
    d->inTransaction = false;
}

// Does nothing when no database is open or no transaction is running. It clears the cache because
// the rollback may undo column changes.
void MatingDatabase::rollback() noexcept {
    if (d->engine == Engine::None || !d->inTransaction)
        return;
    QSqlDatabase db = d->db();
    db.rollback();
    d->inTransaction = false;
    d->columnCache.clear();
}

bool MatingDatabase::inTransaction() const {
    return d->inTransaction;
}

// Null gives an invalid QDateTime. Native date and time types convert directly, while text goes
// through the same formats as written values and gives an invalid QDateTime when none of them
// match.
QDateTime MatingDatabase::toDateTime(const QVariant& cell) {
    if (cell.isNull())
        return {};
    switch (cell.typeId()) {
    case QMetaType::QDateTime:
        return cell.toDateTime();
    case QMetaType::QDate:
        return QDateTime(cell.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(accessDayZero().date(), cell.toTime());
    default:
        break;
    }
    if (const auto parsed = readDateTime(cell.toString()))
        return *parsed;
    return {};
}
