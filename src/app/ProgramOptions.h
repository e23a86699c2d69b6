#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the pairloom command line may say.
struct ProgramOptions {
    QString settingsDir; // empty: the per-user configuration folder
    QString serialPort;  // empty: probe the serial ports for a tag reader

    // Parses the program's arguments (its name first). On --help or --version the text to
    // print goes to `output` and nothing is returned with exitCode 0; on bad input `output`
    // holds the one line for standard error and exitCode is 2.
    static std::optional<ProgramOptions> parse(const QStringList& arguments, QString* output,
                                               int* exitCode);
};
