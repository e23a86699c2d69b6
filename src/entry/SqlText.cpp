/*
 * Builds SQL for comparing column values without regard to letter case, on either engine.
 */
#include "entry/SqlText.h"

#include "database/engine/MatingDatabase.h"

using namespace Qt::StringLiterals;

namespace SqlText {

QString lowerCase(const MatingDatabase& db, const QString& quotedExpr) {
    // Postgres lower() needs text, so the expression is cast to text first.
    if (db.engine() == MatingDatabase::Engine::Postgres)
        return u"lower(CAST(%1 AS text))"_s.arg(quotedExpr);
    return u"lower(%1)"_s.arg(quotedExpr);
}

QStringList distinctValues(const MatingDatabase& db, const QString& table, const QString& column) {
    const QString c = db.quoteName(column);
    const QString folded = lowerCase(db, c);
    const QList<DbRow> rows =
        db.query(u"SELECT min(%1) FROM %2 WHERE %1 IS NOT NULL GROUP BY %3 ORDER BY %3"_s.arg(
            c, db.quoteName(table), folded));
    QStringList values;
    values.reserve(rows.size());
    for (const DbRow& row : rows)
        values << row.value(0).toString();
    return values;
}

} // namespace SqlText
