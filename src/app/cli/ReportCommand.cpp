#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/UnattendedPrompter.h"

#include "board/BatchReport.h"
#include "board/ReportDocument.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"

#include <QDir>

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
    const bool last = batchText.compare(u"last"_s, Qt::CaseInsensitive) == 0;
    bool numberOk = false;
    const qint64 batchNumber = batchText.toLongLong(&numberOk);
    if (!last && !numberOk)
        return commandLine.refuse(
            err, u"--batch must be a batch number or \"last\", not \"%1\""_s.arg(batchText));
    const QString formatName = parser.value(format).trimmed().toLower();
    if (parser.isSet(format) && formatName != u"csv"_s && formatName != u"text"_s)
        return commandLine.refuse(
            err, u"--format must be \"csv\" or \"text\", not \"%1\""_s.arg(parser.value(format)));

    UnattendedPrompter prompter;
    DatabaseSettings settings;
    {
        DatabaseScreenState state;
        MatingDatabase screenDb;
        if (const Result read = importDbaseSettings(folder, settings, state, screenDb, prompter);
            !read) {
            const QString cause = read.error.isEmpty() ? prompter.lastMessage() : read.error;
            return commandLine.refuse(err,
                                      u"the database settings in %1 could not be loaded%2"_s.arg(
                                          QDir::toNativeSeparators(folder.path()),
                                          cause.isEmpty() ? QString() : u" ("_s + cause + u')'));
        }
    }

    try {
        MatingDatabase db;
        db.open(settings.databasePath);
        qint64 batch = batchNumber;
        if (last) {
            const QList<BatchSummary> batches = BatchReport::batches(db, settings);
            if (batches.isEmpty())
                return commandLine.refuse(
                    err, u"no batch is recorded in the table '%1'"_s.arg(settings.matingsTable));
            batch = batches.first().batch;
        }
        const auto report = BatchReport::build(db, settings, batch);
        if (!report)
            return commandLine.refuse(
                err, u"batch %1 is not recorded in the table '%2'"_s.arg(batch).arg(
                         settings.matingsTable));
        out << (formatName == u"csv"_s ? ReportWriter::csv(*report) : ReportWriter::text(*report));
        out.flush();
        return 0;
    } catch (const DatabaseError& e) {
        err << commandLine.command() << ": " << e.report().simplified() << Qt::endl;
    }
    return 1;
}
