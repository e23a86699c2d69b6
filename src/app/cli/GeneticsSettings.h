#pragma once

#include "pairing/RelatednessMetric.h"

#include <QCommandLineOption>
#include <QTextStream>

#include <optional>

class CommandLine;
class DatabaseSettings;
class SettingsFolder;

// What the commands that work on the genetics table read first. Each returns the exit status
// when the command is refused (one line on `err`), or nothing when it may go on.

// The database settings of `folder`; the matings part may be incomplete, the genetics part is
// what the calculations need.
std::optional<int> loadGeneticsSettings(const CommandLine& commandLine,
                                        const SettingsFolder& folder, DatabaseSettings& settings,
                                        QTextStream& err);

// --metric NAME, with its help text.
QCommandLineOption metricOption();

// The metric named by `option`, or else the one chosen on the main screen.
std::optional<int> chooseMetric(const CommandLine& commandLine, const QCommandLineOption& option,
                                const SettingsFolder& folder, RelatednessMetric& chosen,
                                QTextStream& err);
