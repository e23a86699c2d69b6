/*
 * Decides how a first run begins and prepares the demo database. isFirst treats a missing database
 * settings file as "nothing configured", ask turns the chosen button into a Way, and
 * demoDatabasePath picks where the demo file goes. setUpDemo takes that path, creates its folder,
 * writes the demo database when needed, then adds the settings that map it, returning a message
 * only on failure.
 */
#include "app/FirstStart.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "ui/Prompter.h"
#include "warnings/DemoSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

bool FirstStart::isFirst(const SettingsFolder& folder) {
    return !QFileInfo::exists(folder.filePath(SettingsFolder::dbaseSettingsFile));
}

FirstStart::Way FirstStart::ask(Prompter& prompter) {
    const int chosen = prompter.choose(
        u"Welcome to Pairloom"_s,
        u"No mating database is set up yet. How would you like to begin?\n\n"
        "Open a database you already have (SQLite or Access), create a new one and import your "
        "genotypes (CSV, GenePop or GenAlEx), or try Pairloom on a made-up demo database."_s,
        {u"&Open Existing Database..."_s, u"&New Database..."_s, u"&Try the Demo Database"_s});
    switch (chosen) {
    case 0:
        return Way::OpenExisting;
    case 1:
        return Way::CreateNew;
    case 2:
        return Way::Demo;
    // Any index other than the three buttons' maps to Settings, so the settings screen is the
    // fallback.
    default:
        return Way::Settings;
    }
}

QString FirstStart::demoDatabasePath(const QString& namedSettingsDir) {
    const QString folder = namedSettingsDir.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : namedSettingsDir;
    return QDir(folder).filePath(u"demo.sqlite"_s);
}

std::optional<QString> FirstStart::setUpDemo(const QString& path, const SettingsFolder& folder) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return u"The folder of %1 could not be made."_s.arg(QDir::toNativeSeparators(path));
    try {
        // An existing demo database is kept rather than rewritten; only a DatabaseError from the
        // check or the write becomes the returned message.
        if (!DemoDatabase::isDemoDatabase(path))
            DemoDatabase::write(path);
    } catch (const DatabaseError& e) {
        return e.description();
    }
    // Runs even when the database was already there, so settings still missing from folder are
    // added; the lambda ignores each string passed to it.
    return DemoSettings::writeMissing(path, folder, [](const QString&) {});
}
