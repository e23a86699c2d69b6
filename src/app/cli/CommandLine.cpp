/*
 * Wraps QCommandLineParser for a single pairloom-cli command. It adds the help option, reads
 * single-dash words as long options, refuses options given twice, and rewrites the usage line of
 * the help text with the command and its syntax. Free helpers read comma-separated ID lists and
 * mating design names, returning the problem text instead of an exit status.
 */
#include "app/cli/CommandLine.h"

#include "pairing/MatingDesign.h"

#include <QSet>

using namespace Qt::StringLiterals;

CommandLine::CommandLine(QString command, QString syntax, QString description)
    : m_command(std::move(command))
    , m_syntax(std::move(syntax)) {
    m_parser.setApplicationDescription(description);
    // A word such as -females is read as the long option --females, not as a string of single
    // letters.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addHelpOption();
}

std::optional<int> CommandLine::parse(const QStringList& args, QTextStream& out, QTextStream& err) {
    // The parser takes the program's name first.
    if (!m_parser.parse(QStringList{m_command} + args))
        return refuse(err, m_parser.errorText());
    // --help is checked before the duplicate check, so "--help --help" still prints the help.
    if (m_parser.isSet(u"help"_s)) {
        out << helpText();
        out.flush();
        return 0;
    }
    QSet<QString> seen;
    // optionNames holds one entry per occurrence, so "--design a --design b" shows design twice
    // and is refused.
    for (const QString& name : m_parser.optionNames()) {
        if (seen.contains(name))
            return refuse(err, u"--%1 is given twice"_s.arg(name));
        seen.insert(name);
    }
    return std::nullopt;
}

void CommandLine::addSettingsDirOption() {
    m_parser.addOption(QCommandLineOption(
        u"settings-dir"_s, u"The settings folder (default: the per-user one)."_s, u"DIR"_s));
}

std::optional<int> CommandLine::settingsFolder(QTextStream& err, SettingsFolder* folder) const {
    // Commands that use this take options only, so any positional argument is refused.
    if (!m_parser.positionalArguments().isEmpty())
        return refuse(err, u"unexpected argument "_s + m_parser.positionalArguments().first());
    const QString dir = m_parser.value(u"settings-dir"_s);
    // A given but empty --settings-dir is refused. When the option is absent, the default per-user
    // folder is used.
    if (m_parser.isSet(u"settings-dir"_s) && dir.isEmpty())
        return refuse(err, u"--settings-dir needs a folder"_s);
    *folder = dir.isEmpty() ? SettingsFolder() : SettingsFolder(dir);
    return std::nullopt;
}

int CommandLine::refuse(QTextStream& err, const QString& problem) const {
    err << m_command << ": " << problem << Qt::endl;
    return 2;
}

QString CommandLine::helpText() const {
    // Qt's help names the running program; the usage line names the command instead.
    QString text = m_parser.helpText();
    const qsizetype firstBreak = text.indexOf(u'\n');
    // Replaces Qt's first line, which names the running program, and keeps the rest of the help
    // unchanged.
    text.replace(0, firstBreak, u"Usage: pairloom-cli %1 %2"_s.arg(m_command, m_syntax));
    return text;
}

std::optional<QString> readIdList(const QString& option, const QString& value, QStringList* ids) {
    QSet<QString> seen;
    // IDs are compared after trimming and upper-casing. " ab, cd " gives AB and CD, "ab,,cd" or a
    // trailing comma is refused as empty, and "ab,AB" is refused as listed twice.
    for (const QString& part : value.split(u',')) {
        const QString id = part.trimmed().toUpper();
        if (id.isEmpty())
            return u"%1: an empty ID in \"%2\""_s.arg(option, value);
        if (seen.contains(id))
            return u"%1: %2 is listed twice"_s.arg(option, id);
        seen.insert(id);
        // IDs are appended as they are read, so those before a failing part stay in `ids`.
        ids->append(id);
    }
    return std::nullopt;
}

std::optional<QString> readDesign(const QString& value, const MatingDesign** design) {
    *design = MatingDesign::byName(value);
    if (*design)
        return std::nullopt;
    QStringList names;
    // Names every design in index order, quoted and separated by commas, for the error message.
    for (int i = 0; i < MatingDesign::count; ++i)
        names << u'"' + MatingDesign::byIndex(i).name() + u'"';
    return u"unknown design \"%1\"; the designs are %2"_s.arg(value, names.join(u", "_s));
}
