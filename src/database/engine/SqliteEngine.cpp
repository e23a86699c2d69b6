#include "database/engine/MatingDatabaseImpl.h"

#include "database/engine/ColumnTypes.h"
#include "files/SafeFile.h"

#include <QFileInfo>
#include <QSqlDriver>

#include <sqlite3.h>

// What is SQLite's own: the file, the letter-case rule added to its lower(), its catalogue.

namespace {

// SQLite's own lower() folds only A to Z; IDs and populations must compare without regard to
// letter case in any language, as they do on PostgreSQL.
void unicodeLower(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const QByteArray lowered =
        QString::fromUtf8(text, sqlite3_value_bytes(args[0])).toLower().toUtf8();
    sqlite3_result_text(context, lowered.constData(), int(lowered.size()), SQLITE_TRANSIENT);
}

} // namespace

void installUnicodeLower(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    if (sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData()))
        sqlite3_create_function_v2(connection, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, unicodeLower, nullptr, nullptr, nullptr);
}

void MatingDatabase::createSqliteFile(const QString& path) {
    if (QFileInfo::exists(path))
        throw DatabaseError(errFileExists, QStringLiteral("Pairloom database (SQLite)"),
                            QStringLiteral("The file '%1' already exists.").arg(path));
    // SQLite creates its files 0644: a database shared by a group follows the umask instead.
    const mode_t mode = SafeFile::modeFor(path);
    MatingDatabase db;
    db.open(path, OpenMode::CreateIfMissing);
    // SQLite writes nothing to a new file until its first write.
    db.execute(QStringLiteral("PRAGMA user_version = 0"));
    if (const Result set = SafeFile::setMode(path, mode); !set)
        throw DatabaseError(
            0, QStringLiteral("Pairloom database (SQLite)"),
            QStringLiteral("The file '%1' cannot be given its mode: %2").arg(path, set.error));
}

QList<ColumnInfo> MatingDatabase::Impl::sqliteColumns(const QString& table) {
    QList<ColumnInfo> result;
    QSqlQuery q = run(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) "
                                     "ORDER BY cid"),
                      {table});
    struct Raw {
        QString name;
        QString type;
        int pk;
    };
    QList<Raw> raw;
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
    return result;
}

void setSqliteBusyTimeout(const QSqlDatabase& db, int milliseconds) {
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        if (sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData()))
            sqlite3_busy_timeout(connection, qMax(0, milliseconds));
    }
}
