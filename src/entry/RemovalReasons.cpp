/*
 * Reads and extends the removal reasons kept in the genetics table's comment column. fillReasons
 * gets the column's distinct values through SqlText. addReason appends to one record's comment
 * with a single UPDATE and tells the Prompter when no row matched.
 */
#include "entry/RemovalReasons.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/SqlText.h"
#include "ui/Prompter.h"

using namespace Qt::StringLiterals;

RemovalReasons::RemovalReasons(MatingDatabase& db, const DatabaseSettings& settings,
                               Prompter& prompter)
    : m_db(db)
    , m_settings(settings)
    , m_prompter(prompter) {}

QStringList RemovalReasons::fillReasons() const {
    return SqlText::distinctValues(m_db, m_settings.geneticsTable,
                                   m_settings.genCommentsColumn.name);
}

bool RemovalReasons::addReason(const QString& id, const QString& reason) {
    const QString table = m_db.quoteName(m_settings.geneticsTable);
    const QString comment = m_db.quoteName(m_settings.genCommentsColumn.name);
    const QString where =
        m_db.caseInsensitiveEquals(m_db.quoteName(m_settings.uniqueIdColumn.name));
    // The CASE is needed because in SQL a Null comment joined with || would stay Null. The first
    // two placeholders both take the reason and the third takes the ID, which
    // caseInsensitiveEquals compares without regard to case.
    const int changed =
        m_db.execute(u"UPDATE %1 SET %2 = CASE WHEN %2 IS NULL THEN ? ELSE %2 || ', ' || ? END "
                     u"WHERE %3"_s.arg(table, comment, where),
                     {reason, reason, id});
    if (changed > 0)
        return true;
    m_prompter.inform(u"ID Not Found"_s,
                      u"ID '%1' is not present in the '%2' table, therefore a reason cannot be "
                      u"added."_s.arg(id, m_settings.geneticsTable));
    return false;
}
