#include "app/cli/ImportTarget.h"

#include "database/MatingDatabase.h"

#include <QFile>
#include <QFileInfo>

ImportTarget::~ImportTarget() {
    if (m_created.isEmpty())
        return;
    m_db.close();
    QFile::remove(m_created);
}

void ImportTarget::open(const QString& location) {
    // An empty location would be SQLite's private temporary database: open() refuses it.
    if (!location.isEmpty() && !MatingDatabase::isPostgresLocation(location) &&
        !QFileInfo::exists(location)) {
        MatingDatabase::createSqliteFile(location);
        m_created = location;
    }
    m_db.open(location);
}
