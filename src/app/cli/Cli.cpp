/*
 * Dispatches pairloom-cli's first argument to the matching command in a fixed table, prints the
 * overview for help, and otherwise accepts only --help and --version. runCli returns 0 when done
 * and 2 for any usage error. finishOutput is called after a command has run: a failed flush of the
 * text stream, its file device or the C stream beneath it becomes exit status 1 with one line on
 * err, unless the command had already failed.
 */
#include "app/cli/CliCommands.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileDevice>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

const QList<CliCommand>& cliCommands() {
    // A function-local static, built on the first call. Its order is both the overview's order and
    // the lookup order, so a repeated name could only ever reach the first entry.
    static const QList<CliCommand> commands{
        {u"pair"_s, u"pairs candidates from a genotypes CSV file"_s, runPairCommand},
        {u"propose"_s, u"pairs candidates as Proceed does, on the configured database"_s,
         runProposeCommand},
        {u"plan"_s, u"plans a whole spawn day, every ripe animal at once"_s, runPlanCommand},
        {u"demo-database"_s, u"writes the demo database and the settings that map it"_s,
         runDemoDatabaseCommand},
        {u"import-access"_s, u"copies an Access file into a new SQLite file"_s,
         runImportAccessCommand},
        {u"read-tags"_s, u"prints the IDs a tag reader sends, or lists the serial ports"_s,
         runReadTagsCommand},
        {u"thresholds"_s, u"calculates the relatedness threshold of every population"_s,
         runThresholdsCommand},
        {u"import-csv"_s, u"creates a genetics table from a CSV file of genotypes"_s,
         runImportCsvCommand},
        {u"import-genotypes"_s,
         u"creates a genetics table from a GenePop, GenAlEx or SNP panel file"_s,
         runImportGenotypesCommand},
        {u"export-genotypes"_s, u"writes the genetics table as GenePop, GenAlEx, CSV or PLINK"_s,
         runExportGenotypesCommand},
        {u"report"_s, u"writes the report of a recorded batch as text or CSV"_s, runReportCommand},
        {u"summary"_s, u"prints the genetic diversity of every population and cohort"_s,
         runSummaryCommand},
        {u"effective-size"_s, u"estimates each cohort's effective number of parents from LD"_s,
         runEffectiveSizeCommand},
        {u"parentage"_s, u"finds the recorded cross each genotyped offspring came from"_s,
         runParentageCommand},
    };
    return commands;
}

namespace {

QString overview() {
    QString text = u"Usage: pairloom-cli COMMAND [options]\n"
                   "       pairloom-cli help COMMAND\n\n"
                   "Pairloom's tools for scripting and for checking a setup.\n\nCommands:\n"_s;
    for (const CliCommand& c : cliCommands())
        text += u"  %1%2\n"_s.arg(c.name, -18).arg(c.summary);
    text += u"\nOptions:\n  -h, --help     Displays help.\n  -v, --version  Displays version "
            "information.\n"_s;
    return text;
}

const CliCommand* findCommand(const QString& name) {
    for (const CliCommand& c : cliCommands()) {
        // Returns a pointer into the static list, which stays valid for the whole run.
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

} // namespace

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // Drops the program's name, so args starts at the command.
    const QStringList args = arguments.mid(1);
    // value(0) gives an empty string when there are no arguments, and that matches no command.
    const QString first = args.value(0);
    // Command names are checked before "help", and everything after the name goes to the command
    // untouched.
    if (const CliCommand* command = findCommand(first))
        return command->run(args.mid(1), out, err);
    if (first == u"help"_s) {
        if (args.size() == 1) {
            out << overview();
            return 0;
        }
        // "help X" runs X with --help alone. An unknown X, or extra words after it, is refused.
        if (const CliCommand* command = findCommand(args.at(1)); command && args.size() == 2)
            return command->run(QStringList{u"--help"_s}, out, err);
        // For example, "help foo bar" reports no command "foo bar".
        err << "pairloom-cli: no command \"" << args.mid(1).join(u' ')
            << "\"; see pairloom-cli help" << Qt::endl;
        return 2;
    }

    // No command: only the tool's own options are allowed.
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(QStringList{u"v"_s, u"version"_s});
    parser.addOptions({help, version});
    // QCommandLineParser expects the program's name first, so it gets the full list. No arguments
    // at all, or an unknown option, gives exit status 2.
    if (args.isEmpty() || !parser.parse(arguments)) {
        err << "pairloom-cli: "
            << (args.isEmpty() ? u"name a command; see pairloom-cli help"_s : parser.errorText())
            << Qt::endl;
        return 2;
    }
    // --version takes precedence when both options are given.
    if (parser.isSet(version)) {
        out << "pairloom-cli " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    if (parser.isSet(help)) {
        out << overview();
        return 0;
    }
    // Reached by a first argument that is neither a command nor a recognised option, such as a
    // stray word.
    err << "pairloom-cli: unknown command \"" << first << "\"; see pairloom-cli help" << Qt::endl;
    return 2;
}

int finishOutput(int status, QTextStream& out, QTextStream& err, std::FILE* file) {
    // errno is cleared so that a value left by earlier calls is not reported as the cause.
    errno = 0;
    out.flush();
    // After the flush, any write failure shows in the stream's status.
    bool written = out.status() == QTextStream::Ok;
    QString why;
    // qobject_cast gives null for a device that is not a QFileDevice, and then the device check is
    // skipped.
    if (const auto* device = qobject_cast<const QFileDevice*>(out.device());
        device && device->error() != QFileDevice::NoError) {
        written = false;
        why = device->errorString();
    }
    // The C stream is flushed too, and ferror also catches errors from earlier writes on it.
    if (file && (std::fflush(file) != 0 || std::ferror(file)))
        written = false;
    // When errno is set, its text replaces the device's message.
    if (!written && errno != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    // For example, a command that returned 2 keeps 2 even when its output also failed.
    if (written || status != 0) // a failed command has already said why
        return status;
    // Reached only when the command succeeded but its output did not get out. Status 1 keeps this
    // apart from bad input.
    err << "pairloom-cli: the output could not be written"
        << (why.isEmpty() ? QString() : u": "_s + why) << Qt::endl;
    return 1;
}
