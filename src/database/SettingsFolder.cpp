/*
 * Resolves the folder that holds the settings files. It uses a folder given on the command line,
 * or otherwise the platform's writable app-config location.
 */
#include "database/SettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

SettingsFolder::SettingsFolder(const QString& path)
    : m_path(path) {}

SettingsFolder SettingsFolder::fromArguments(const QStringList& arguments) {
    const QString option = QStringLiteral("--settings-dir");
    // The first usable --settings-dir wins. A --settings-dir given last with no value after it is
    // skipped, and the search goes on.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == option && i + 1 < arguments.size())
            return SettingsFolder(arguments[i + 1]);
        // For --settings-dir=/tmp/s, mid(14 + 1) yields /tmp/s.
        if (arg.startsWith(option + QLatin1Char('=')))
            return SettingsFolder(arg.mid(option.size() + 1));
    }
    return SettingsFolder();
}

QString SettingsFolder::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString SettingsFolder::path() const {
    // An empty path, including one given as --settings-dir=, falls back to the standard location.
    return m_path.isEmpty() ? standardPath() : m_path;
}

QString SettingsFolder::filePath(const QString& fileName) const {
    return QDir(path()).filePath(fileName);
}

bool SettingsFolder::fileExists(const QString& fileName) const {
    return QFileInfo(filePath(fileName)).isFile();
}
