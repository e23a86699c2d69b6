/*
 * Turns the settings files found in the settings folder into a Readiness state, along with the
 * status text for that state. readSettings runs each reader whose file exists, each under a busy
 * guard, then picks the state in a fixed priority: database, then flags, then thresholds only when
 * the percentile warning is on. The two "after saved" functions give the state once one settings
 * screen saves, by checking only the other screen's file.
 */
#include "app/StartupReadiness.h"

#include "database/settings/SettingsFolder.h"
#include "ui/Prompter.h"

namespace {

// Returns false without calling the reader when the file is absent or the reader is unset. A
// reader that returns false also counts as not read.
bool readIfPresent(const SettingsFolder& folder, const QString& fileName,
                   const std::function<bool()>& reader, Prompter& prompter) {
    if (!folder.fileExists(fileName) || !reader)
        return false;
    // The busy guard covers only the reader's call.
    const BusyGuard busy(prompter);
    return reader();
}

} // namespace

// Ready, and any value not listed, falls through to an empty string.
QString StartupReadiness::statusText(Readiness readiness) {
    switch (readiness) {
    case Readiness::Loading:
        return QStringLiteral("Establishing database connection...");
    case Readiness::DatabaseSettingsMissing:
        return QStringLiteral("Specify 'Database Settings' under the 'Options' menu");
    case Readiness::FlagSettingsMissing:
        return QStringLiteral("Specify 'Flag Settings' under the 'Options' menu");
    case Readiness::ThresholdsMissing:
        return QStringLiteral(
            "Calculate relatedness values by opening 'Flag Settings' under the 'Options' menu");
    case Readiness::Ready:
        break;
    }
    return {};
}

Readiness StartupReadiness::readSettings(const SettingsFolder& folder,
                                         const StartupReaders& readers, Prompter& prompter) {
    // All three readers run before any check, so a missing database file still lets the flag and
    // threshold files load.
    const bool dbaseRead = readIfPresent(folder, SettingsFolder::dbaseSettingsFile,
                                         readers.importDbaseSettings, prompter);
    const bool flagsRead = readIfPresent(folder, SettingsFolder::flagSettingsFile,
                                         readers.importFlagSettings, prompter);
    const bool percRead = readIfPresent(folder, SettingsFolder::percSettingsFile,
                                        readers.importPercSettings, prompter);
    // The order of the checks sets the priority. For example, when both the database and flag
    // files are missing, DatabaseSettingsMissing is reported.
    if (!dbaseRead)
        return Readiness::DatabaseSettingsMissing;
    if (!flagsRead)
        return Readiness::FlagSettingsMissing;
    // An unset percentileWarningOn counts as off, so missing thresholds then do not block Ready.
    // It is called only after the flag reader has run.
    const bool percentileOn = readers.percentileWarningOn && readers.percentileWarningOn();
    if (percentileOn && !percRead)
        return Readiness::ThresholdsMissing;
    return Readiness::Ready;
}

// Ready only needs the flag file to exist here; the thresholds file is not checked again.
Readiness StartupReadiness::afterDatabaseSettingsSaved(const SettingsFolder& folder) {
    return folder.fileExists(SettingsFolder::flagSettingsFile) ? Readiness::Ready
                                                               : Readiness::FlagSettingsMissing;
}

Readiness StartupReadiness::afterFlagSettingsSaved(const SettingsFolder& folder) {
    return folder.fileExists(SettingsFolder::dbaseSettingsFile)
               ? Readiness::Ready
               : Readiness::DatabaseSettingsMissing;
}
