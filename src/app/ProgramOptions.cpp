/*
 * Turns the command line into ProgramOptions, or into text to print and an exit code when the run
 * should end at once. Parse errors, stray arguments and an option given with an empty value end it
 * with code 2; help and version end it with code 0.
 */
#include "app/ProgramOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using namespace Qt::StringLiterals;

std::optional<ProgramOptions> ProgramOptions::parse(const QStringList& arguments, QString* output,
                                                    int* exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Pairloom pairs candidate animals for mating with the least relatedness, shows the pairs "
        "on a mating board and records the matings."_s);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption settingsDir(
        u"settings-dir"_s, u"Keep the settings files in DIR instead of the per-user folder."_s,
        u"DIR"_s);
    const QCommandLineOption serialPort(
        u"serial-port"_s, u"Read PIT tags from the serial port PATH instead of probing."_s,
        u"PATH"_s);
    parser.addOptions({settingsDir, serialPort});
    // Qt's own window-system options, which QApplication takes from the same command line.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Declared so the parser accepts them rather than failing as unknown options; their values are
    // never read here.
    for (const QString& name : {u"platform"_s, u"display"_s, u"style"_s, u"stylesheet"_s}) {
        QCommandLineOption qtOption(name, QString(), u"VALUE"_s);
        qtOption.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(qtOption);
    }

    if (!parser.parse(arguments)) {
        *output = u"pairloom: "_s + parser.errorText();
        *exitCode = 2;
        return std::nullopt;
    }
    // Only the first stray argument is named in the message, however many were given.
    if (!parser.positionalArguments().isEmpty()) {
        *output =
            u"pairloom: unexpected argument \"%1\""_s.arg(parser.positionalArguments().first());
        *exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        *output = parser.helpText();
        // Swaps the help text's first line, everything before the first newline, for a fixed usage
        // line.
        output->replace(0, output->indexOf(u'\n'), u"Usage: pairloom [options]"_s);
        *exitCode = 0;
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        *output = u"pairloom %1\n"_s.arg(QCoreApplication::applicationVersion());
        *exitCode = 0;
        return std::nullopt;
    }
    // A form such as --settings-dir= parses, but an empty value would silently mean "not set" to
    // ProgramOptions, so it is refused.
    for (const QCommandLineOption& o : {settingsDir, serialPort}) {
        if (parser.isSet(o) && parser.value(o).isEmpty()) {
            *output = u"pairloom: --%1 needs a value"_s.arg(o.names().first());
            *exitCode = 2;
            return std::nullopt;
        }
    }
    ProgramOptions options;
    // An option that was not given yields an empty string, which the fields read as their default.
    options.settingsDir = parser.value(settingsDir);
    options.serialPort = parser.value(serialPort);
    return options;
}
