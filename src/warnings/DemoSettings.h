#pragma once

#include <QString>

#include <functional>
#include <optional>

class SettingsFolder;

// The settings files that map the demo database (database, warnings, ID template), written by
// `pairloom-cli demo-database` and by the first start's "Try the Demo Database". Files that
// already exist are left alone, so an operator's own configuration is never overwritten.
struct FlagValues;

namespace DemoSettings {

// The warnings the demo starts with: minimum loci (8 of 12), previously mated, different
// populations and different cohorts. The percentile warning stays off, so no thresholds need
// calculating before the first pairing.
FlagValues flagValues();

// `report` hears one line a file ("Wrote ...", "Left the existing ... as it is"). The error of
// the first file that could not be written, or nothing.
std::optional<QString> writeMissing(const QString& databasePath, const SettingsFolder& folder,
                                    const std::function<void(const QString&)>& report);

} // namespace DemoSettings
