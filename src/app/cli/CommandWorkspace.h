#pragma once

#include "core/Refusal.h"
#include "core/Workspace.h"
#include "pairing/RelatednessMetric.h"

#include <QCommandLineOption>
#include <QTextStream>

#include <optional>

class CommandLine;

// What the commands that work on a settings folder share: the folder opened through the one
// loader, a refusal printed as one line after the command's name, and --metric.

// Prints the refusal and gives the exit status: 2 for input the operator can mend (an option, a
// settings file), 1 when the database or the disk failed.
int printRefusal(const CommandLine& commandLine, const Refusal& refusal, QTextStream& err);

// Opens `workspace` for a task that needs `needs`: nothing when it opened, else the exit status
// after the refusal was printed.
std::optional<int> openWorkspace(const CommandLine& commandLine, Workspace& workspace,
                                 Workspace::Needs needs, QTextStream& err);

// --metric NAME, with its help text.
QCommandLineOption metricOption();

// The metric named by `option`, or else the one chosen on the main screen.
std::optional<int> chooseMetric(const CommandLine& commandLine, const QCommandLineOption& option,
                                const Workspace& workspace, RelatednessMetric& chosen,
                                QTextStream& err);
