#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the six settings files. By default it is the per-user configuration
// folder (QStandardPaths::AppConfigLocation, e.g. ~/.config/Pairloom); the command-line option
// `--settings-dir DIR` (or `--settings-dir=DIR`) and tests name another one.
class SettingsFolder {
public:
    SettingsFolder() = default; // the standard folder
    explicit SettingsFolder(const QString& path);

    static QString standardPath();

    QString path() const;
    QString filePath(const QString& fileName) const;
    bool fileExists(const QString& fileName) const;

    // The files' names. The sixth, "metric_settings.plf", belongs to MetricSettings.
    static inline const QString dbaseSettingsFile = QStringLiteral("dbase_settings.plf");
    static inline const QString flagSettingsFile = QStringLiteral("flag_settings.plf");
    static inline const QString percSettingsFile = QStringLiteral("perc_settings.plf");
    static inline const QString templateSettingsFile = QStringLiteral("template_settings.plf");
    static inline const QString prefixSettingsFile = QStringLiteral("prefix_settings.plf");
    // Not a setting: the mating board while it holds rows, so that a crash loses no marks.
    static inline const QString boardJournalFile = QStringLiteral("board_journal.plf");

private:
    QString m_path; // empty: the standard folder
};
