#include "database/engine/MatingDatabaseImpl.h"

#include "database/engine/ColumnTypes.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <optional>

// What is PostgreSQL's own: locations and their connect options, the server's catalogue, and
// libpq's word on whether a connection is still there.

namespace {

// The connect_timeout a location names, if any.
std::optional<QString> namedConnectTimeout(const QUrl& url) {
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("connect_timeout"))
            return value.trimmed();
    }
    return std::nullopt;
}

} // namespace

// How long libpq waits for the server, in seconds; 0 for no limit. It takes 1 as 2 and anything
// that is not a positive number as no limit.
int connectTimeoutS(const QUrl& url) {
    const auto named = namedConnectTimeout(url);
    if (!named)
        return MatingDatabase::defaultConnectTimeoutS;
    bool ok = false;
    const int seconds = named->toInt(&ok);
    if (!ok || seconds <= 0)
        return 0;
    return qMax(seconds, 2);
}

// "host:port" as the operator wrote it, with libpq's defaults filled in.
QString serverAddress(const QUrl& url) {
    QString host = url.host(QUrl::FullyDecoded);
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    else if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return host + QLatin1Char(':') + QString::number(url.port(5432));
}

bool MatingDatabase::isPostgresLocation(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString MatingDatabase::shownLocation(const QString& location) {
    // Up to the last "@": a password may hold any character when QUrl cannot read it.
    static const QRegularExpression userInfo(QStringLiteral("^([a-z]+://[^/?#@:]*:).*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression option(QStringLiteral("([?&;\\s]password=)[^&;\\s]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString shown = location;
    shown.replace(userInfo, QStringLiteral("\\1***@"));
    shown.replace(option, QStringLiteral("\\1***"));
    return shown;
}

QString MatingDatabase::postgresConnectOptions(const QString& location) {
    const QUrl url(location);
    QStringList options;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        options << key + QLatin1Char('=') + value;
    if (!namedConnectTimeout(url))
        options << QStringLiteral("connect_timeout=%1").arg(defaultConnectTimeoutS);
    return options.join(QLatin1Char(';'));
}

QList<ColumnInfo> MatingDatabase::Impl::postgresColumns(const QString& table) {
    QList<ColumnInfo> result;
    // The catalogue directly: information_schema gives the same, many times slower.
    QSqlQuery q =
        run(QStringLiteral("SELECT a.attname, format_type(a.atttypid, NULL), "
                           "coalesce(pg_get_expr(def.adbin, def.adrelid), ''), a.attidentity "
                           "FROM pg_catalog.pg_attribute a "
                           "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                           "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                           "LEFT JOIN pg_catalog.pg_attrdef def "
                           "ON def.adrelid = a.attrelid AND def.adnum = a.attnum "
                           "WHERE c.relname = ? AND n.nspname = current_schema() "
                           "AND c.relkind IN ('r', 'p', 'f') "
                           "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
            {table});
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.position = int(result.size());
        c.typeName = ColumnTypes::fromPostgres(q.value(1).toString(), q.value(2).toString(),
                                               !q.value(3).toString().trimmed().isEmpty());
        result << c;
    }
    return result;
}

bool MatingDatabase::Impl::connectionLost() const {
    if (engine != Engine::Postgres)
        return false;
    const QSqlDatabase database = db();
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    // The driver's handle is a PGconn*, whose type Qt names after the struct behind it.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return false;
    const PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}
