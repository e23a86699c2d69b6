#pragma once

// The state behind MatingDatabase, shared by its files: MatingDatabase.cpp (what both engines
// do alike), SqliteEngine.cpp, PostgresEngine.cpp and Reconnection.cpp (a lost connection
// opened again). Not for use outside database/engine.

#include "database/engine/MatingDatabase.h"
#include "database/engine/ValueConversion.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <memory>

// Error numbers for failures found by Pairloom itself rather than the engine; they are the
// numbers the Access engine gave for the same failures, which operators may already know.
namespace EngineErrors {
inline constexpr int errFileNotFound = 3024; // "Could not find file"
inline constexpr int errItemNotFound = 3265; // a table or column that is not there
inline constexpr int errConversion = 3421;   // "Data type conversion error."
inline constexpr int errTableExists = 3010;  // a table of that name already exists
inline constexpr int errEngineFailure =
    3146;                                  // the server reported a failure (SQLSTATE in the text)
inline constexpr int errNotOpen = 3420;    // "Object invalid or no longer set."
inline constexpr int errBadName = 3125;    // "... is not a valid name."
inline constexpr int errFileExists = 3204; // "Database already exists."
} // namespace EngineErrors
using namespace EngineErrors;

// A value as it is bound to a statement on either engine.
QVariant boundValue(const QVariant& v);

// SQLite: replaces SQLite's lower() with one that folds letter case in any language.
void installUnicodeLower(const QSqlDatabase& db);
// SQLite: how long a statement waits for a lock another connection holds.
void setSqliteBusyTimeout(const QSqlDatabase& db, int milliseconds);

// PostgreSQL: how long libpq waits for the server of `url`, in seconds (0 for no limit), and
// "host:port" as the operator wrote it, with libpq's defaults filled in.
int connectTimeoutS(const QUrl& url);
QString serverAddress(const QUrl& url);

struct MatingDatabase::Impl {
    QString connection;
    QString location;
    Engine engine = Engine::None;
    bool inTransaction = false;
    // Columns read during a transaction, so that appending many records reads them once.
    // Outside a transaction they are read afresh, as another connection may change a table.
    QHash<QString, QList<ColumnInfo>> columnCache;
    // The last INSERT of a transaction, prepared once for a run of records into one table.
    QString insertSql;
    std::unique_ptr<QSqlQuery> insert;
    int lockTimeoutMs = defaultLockTimeoutMs; // set again on a new connection
    // The connection was lost and could not be opened again yet: the next statement tries.
    bool broken = false;
    // The connection was opened again: the notice goes out once the work that found it lost
    // went through.
    bool restored = false;
    Notice notice;

    std::unique_ptr<QSqlQuery> failedQuery; // kept until its transaction is rolled back

    void forget() {
        columnCache.clear();
        insert.reset();
        insertSql.clear();
        failedQuery.reset();
    }

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    QString source() const {
        return engine == Engine::Postgres ? QStringLiteral("Pairloom database (PostgreSQL)")
                                          : QStringLiteral("Pairloom database (SQLite)");
    }

    DatabaseError error(int number, const QString& description) const {
        return DatabaseError(number, source(), description);
    }

    // The engine's error as a DatabaseError, its number and whether a lock ran out.
    DatabaseError error(const QSqlError& e) const;

    void requireOpen() const {
        if (engine == Engine::None)
            throw DatabaseError(errNotOpen, QStringLiteral("Pairloom database"),
                                QStringLiteral("No database is open."));
    }

    // A value for a column of the given type, as the engine stores it; throws when it cannot be.
    QVariant convert(const ColumnInfo& column, const QVariant& value) const {
        const auto converted = ValueConversion::toColumn(engine == Engine::Postgres
                                                             ? ValueConversion::Storage::Postgres
                                                             : ValueConversion::Storage::Sqlite,
                                                         column.typeName, value);
        if (!converted)
            throw error(errConversion,
                        ValueConversion::failureText(value, column.typeName, column.name));
        return *converted;
    }

    // Every table of the database in the engine's order, without the engine's own tables.
    QStringList allTables() {
        QString sql;
        if (engine == Engine::Postgres)
            sql = QStringLiteral(
                "SELECT c.relname FROM pg_catalog.pg_class c "
                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                "WHERE c.relkind IN ('r', 'p', 'f') AND n.nspname = current_schema() "
                "ORDER BY c.oid");
        else
            sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                 "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        QSqlQuery q = run(sql, {});
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // Prepares and runs a statement on the current connection; false with the query's error.
    bool exec(QSqlQuery& q, const QString& sql, const QVariantList& values) const {
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (values.isEmpty())
            return q.exec(sql); // PostgreSQL cannot prepare DDL and settings statements
        if (!q.prepare(sql))
            return false;
        for (const QVariant& v : values)
            q.addBindValue(boundValue(v));
        return q.exec();
    }

    // libpq marks a connection bad when the server closed it (a restart, an administrator
    // ending the session) or the network dropped it; the driver keeps calling it open.
    bool connectionLost() const;

    // The columns of an existing table, read from each engine's catalogue.
    QList<ColumnInfo> postgresColumns(const QString& table);
    QList<ColumnInfo> sqliteColumns(const QString& table);

    // Opens the Qt connection to `where` and prepares the session; throws, leaving no
    // connection, when that fails.
    void connect(const QString& where);
    void disconnect() noexcept;

    DatabaseError lostError(DatabaseError::Lost kind, const QString& why) const;

    // Opens the connection again after it was lost; throws Lost::StillAway while the server
    // does not take it. Whatever transaction was running is gone with the old connection.
    void reopen();

    // A statement failed with `e`. Returns, the connection open again, when it was lost and the
    // statement may run once more; throws otherwise: the engine's error, Lost::Restored inside a
    // transaction (which the server rolled back), Lost::OutcomeUnknown for a statement that
    // must not be repeated.
    void recover(const QSqlError& e, bool mayRepeat);

    // Outside a transaction, once work went through: the operator learns that the connection
    // had been lost and was restored.
    void workDone();

    // Runs a statement; a read that finds the connection gone runs once more on a new one.
    // `mayRepeat` is false for a statement whose effect may have been stored.
    QSqlQuery run(const QString& sql, const QVariantList& values, bool mayRepeat = true);
};
