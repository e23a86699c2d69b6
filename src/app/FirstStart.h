#pragma once

#include <QString>

#include <optional>

class Prompter;
class SettingsFolder;

// With no database configured, the program first offers three ways in before the database
// settings screen: an existing database, a new one (to import genotypes into), or the demo.
namespace FirstStart {

enum class Way { OpenExisting, CreateNew, Demo, Settings };

// Nothing configured yet: the folder holds no database settings file.
bool isFirst(const SettingsFolder& folder);

// Asks which way in; closing the box goes to the settings screen as before.
Way ask(Prompter& prompter);

// Where the demo database goes: the settings folder when one was named on the command line,
// else the user's data folder (where scripts/run.sh writes it too).
QString demoDatabasePath(const QString& namedSettingsDir);

// Writes the demo database at `path` (unless a demo database is already there) and the settings
// that map it into `folder`. The error, or nothing.
std::optional<QString> setUpDemo(const QString& path, const SettingsFolder& folder);

} // namespace FirstStart
