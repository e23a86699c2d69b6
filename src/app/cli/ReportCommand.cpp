/*
 * Implements the report command. It validates --batch, which is a number or "last" in any case,
 * and --format, which is csv or text with text as the default. It then opens a workspace that
 * needs the matings table and writes that batch's report to out as text or CSV. A refusal from
 * parsing, the settings folder, the workspace or the report returns its own status instead of any
 * output.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"

#include "board/ReportDocument.h"
#include "database/settings/SettingsFolder.h"

using namespace Qt::StringLiterals;

// pairloom-cli report [--settings-dir DIR] --batch N|last [--format csv|text]
//
// The Batch Report of one recorded batch, as the screen prints it: text with the batch's fields,
// its rows and both averages, or its rows as CSV.
// Exit status: 0 done, 1 a database failure, 2 bad input or a batch that is not recorded.
int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"report"_s, u"[--settings-dir DIR] --batch N|last [--format csv|text]"_s,
        u"Writes the report of a recorded batch of the configured matings table, as Batch "
        "Report prints it: as text, with the batch's date, design, metric, rows and average "
        "relatedness beside that of the same pairs as entered (matings_nonopt), or the rows "
        "alone as CSV."_s);
    QCommandLineParser& parser = commandLine.parser();
    commandLine.addSettingsDirOption();
    const QCommandLineOption batchOption(
        u"batch"_s, u"The batch number, or \"last\" for the newest batch."_s, u"N"_s);
    const QCommandLineOption format(u"format"_s, u"\"text\" (the default) or \"csv\"."_s,
                                    u"FORMAT"_s);
    parser.addOptions({batchOption, format});
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    SettingsFolder folder;
    if (const auto status = commandLine.settingsFolder(err, &folder))
        return *status;
    if (!parser.isSet(batchOption))
        return commandLine.refuse(err, u"--batch is missing"_s);
    const QString batchText = parser.value(batchOption).trimmed();
    // After trimming, "last" matches in any case, so " LAST " picks the newest batch; any other
    // text must parse whole as a qint64, so "3a" is refused.
    const bool last = batchText.compare(u"last"_s, Qt::CaseInsensitive) == 0;
    bool numberOk = false;
    const qint64 batchNumber = batchText.toLongLong(&numberOk);
    if (!last && !numberOk)
        return commandLine.refuse(
            err, u"--batch must be a batch number or \"last\", not \"%1\""_s.arg(batchText));
    const QString formatName = parser.value(format).trimmed().toLower();
    // The name is trimmed and lowercased first, so "CSV" passes. An unset option gives an empty
    // name, which falls through to text at the end.
    if (parser.isSet(format) && formatName != u"csv"_s && formatName != u"text"_s)
        return commandLine.refuse(
            err, u"--format must be \"csv\" or \"text\", not \"%1\""_s.arg(parser.value(format)));

    Workspace workspace(folder);
    if (const auto refused = openWorkspace(commandLine, workspace, Workspace::Needs::Matings, err))
        return *refused;
    // nullopt asks the workspace for the newest batch; batchNumber is only used when last is
    // false.
    const auto report = workspace.report(last ? std::nullopt : std::optional<qint64>(batchNumber));
    if (!report)
        return printRefusal(commandLine, report.refusal(), err);
    // Any format name other than csv writes the text report, which covers the unset case.
    out << (formatName == u"csv"_s ? ReportWriter::csv(*report) : ReportWriter::text(*report));
    out.flush();
    return 0;
}
