/*
 * Opens the database that an import writes into, and removes a SQLite file it had to create when
 * the import does not succeed. importInto wraps one import call in this.
 */
#include "app/cli/ImportTarget.h"

#include "app/cli/CommandLine.h"
#include "database/engine/MatingDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

ImportTarget::~ImportTarget() {
    if (m_created.isEmpty())
        return;
    // Closed first so that the file is no longer held open when it is removed.
    m_db.close();
    QFile::remove(m_created);
}

void ImportTarget::open(const QString& location) {
    // An empty location would be SQLite's private temporary database: open() refuses it.
    if (!location.isEmpty() && !MatingDatabase::isPostgresLocation(location) &&
        !QFileInfo::exists(location)) {
        MatingDatabase::createSqliteFile(location);
        // Recorded only after createSqliteFile returned, so a failed creation leaves nothing for
        // the destructor to remove. If the open below then throws, the new file is still removed.
        m_created = location;
    }
    m_db.open(location);
}

int importInto(const CommandLine& commandLine, const QString& location, QTextStream& out,
               QTextStream& err,
               const std::function<TableImport::Result(MatingDatabase&)>& import) {
    MatingDatabase db;
    // Declared after db, so it is destroyed first and can still close db.
    ImportTarget target(db);
    try {
        target.open(location);
    } catch (const DatabaseError& e) {
        return commandLine.refuse(err, e.description());
    }
    const TableImport::Result result = import(db);
    // Notes are printed even when the import failed, ahead of the refusal.
    for (const QString& note : result.notes)
        err << commandLine.command() << ": " << note << Qt::endl;
    if (!result.ok)
        return commandLine.refuse(err, result.message);
    // Only here is a created file kept; every earlier return lets the destructor remove it.
    target.keep();
    out << result.message << Qt::endl;
    return 0;
}
