/*
 * Resolves where the settings files live. An empty stored path means the per-user configuration
 * location, looked up on every call, and each file name is joined onto whichever folder applies.
 * fileExists is true only for a regular file.
 */
#include "database/settings/SettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

SettingsFolder::SettingsFolder(const QString& path)
    : m_path(path) {}

QString SettingsFolder::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString SettingsFolder::path() const {
    return m_path.isEmpty() ? standardPath() : m_path;
}

QString SettingsFolder::filePath(const QString& fileName) const {
    return QDir(path()).filePath(fileName);
}

bool SettingsFolder::fileExists(const QString& fileName) const {
    return QFileInfo(filePath(fileName)).isFile();
}
