#pragma once

#include <QString>

#include <functional>

class Prompter;
class SettingsFolder;

// How far the main screen is from being able to add mating individuals, and the status text that
// says what is missing.
enum class Readiness {
    Loading,
    DatabaseSettingsMissing,
    FlagSettingsMissing,
    ThresholdsMissing,
    Ready,
};

// The settings readers the start-up runs, handed in so that tests can drive them. A reader that
// is not set counts as "not read".
struct StartupReaders {
    std::function<bool()> importDbaseSettings; // true when the database settings were read
    std::function<bool()> importFlagSettings;  // true when the warning settings were read
    std::function<bool()> importPercSettings;  // true when the thresholds were read
    std::function<bool()> percentileWarningOn; // asked after the warning settings were read
};

class StartupReadiness {
public:
    // The status label's text; empty for Ready, where the label is hidden.
    static QString statusText(Readiness readiness);

    // Reads the settings files that exist, in order (database, warnings, thresholds), with the
    // busy pointer, and tells how ready the program is. A file that is missing or cannot be read
    // counts as not read.
    static Readiness readSettings(const SettingsFolder& folder, const StartupReaders& readers,
                                  Prompter& prompter);

    // After Save on one settings screen only the other screen's file is looked at.
    static Readiness afterDatabaseSettingsSaved(const SettingsFolder& folder);
    static Readiness afterFlagSettingsSaved(const SettingsFolder& folder);
};
