#pragma once

#include "database/settings/SettingsFolder.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// The command line of one pairloom-cli command, on QCommandLineParser: --help, and bad input
// refused with one line on standard error. Options may be given once only.
class CommandLine {
public:
    // `syntax` is what follows the command's name in the usage line ("FILE [--settings-dir DIR]").
    CommandLine(QString command, QString syntax, QString description);

    QCommandLineParser& parser() { return m_parser; }
    const QCommandLineParser& parser() const { return m_parser; }
    const QString& command() const { return m_command; }

    // Parses the arguments after the command's name. Returns the exit status when the command
    // is done already (0 after --help, 2 after bad input, with one line on `err`), or nothing
    // when it should go on.
    std::optional<int> parse(const QStringList& args, QTextStream& out, QTextStream& err);

    // Adds --settings-dir DIR: the folder of the settings files, the per-user one by default.
    void addSettingsDirOption();
    // After parse(), for a command that takes options only: refuses any other argument and an
    // empty --settings-dir (returns the exit status), or sets `folder` to the settings folder.
    std::optional<int> settingsFolder(QTextStream& err, SettingsFolder* folder) const;

    // One line on standard error naming the problem; returns the exit status for bad input.
    int refuse(QTextStream& err, const QString& problem) const;

    QString helpText() const;

private:
    QString m_command;
    QString m_syntax;
    QCommandLineParser m_parser;
};

class MatingDesign;

// The design named by --design ("1 to 1", ...); the problem (naming the designs) or nothing.
std::optional<QString> readDesign(const QString& value, const MatingDesign** design);

// The IDs of an option such as --females: separated by commas, each trimmed and in upper case,
// none empty and none twice. Appends them to `ids`; the problem ("--females: ...") or nothing.
std::optional<QString> readIdList(const QString& option, const QString& value, QStringList* ids);
