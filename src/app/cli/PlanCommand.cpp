/*
 * Runs the plan command, which plans a whole spawn day. PlanCommandLine holds the options and
 * registers them. readIds takes each side's IDs either inline or from a file. runPlanCommand
 * checks the design, the IDs, the avoid list and the design's number check before it opens the
 * workspace, so bad arguments are refused without touching the database. It then picks the metric,
 * asks the workspace for the plan, prints notices to `err` and writes the plan to `out` as CSV
 * through planCsv.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"

#include "database/settings/SettingsFolder.h"
#include "entry/SpawnDayPlanner.h"
#include "files/CsvFile.h"
#include "pairing/MatingDesign.h"

#include <QFile>

using namespace Qt::StringLiterals;

// pairloom-cli plan: the least related plan of a whole spawn day, every ripe animal at once, on
// the configured database and warning settings.

namespace {

// These members are the option objects that isSet and value are later called with, so one instance
// must live through the whole run.
struct PlanCommandLine {
    CommandLine line{
        u"plan"_s,
        u"[--settings-dir DIR] --females ID,...|--females-file FILE --males ID,...|--males-file "
        u"FILE --design DESIGN [--metric NAME] [--avoid earlier-mates,threshold,population,"
        u"cohort]"_s,
        u"Plans a whole spawn day: pairs every female and male given with the least related "
        u"plan the board's distances allow, and prints group,female,male,relatedness,warnings "
        u"rows, then unplaced,ID,reason for each animal left out, total,OBJECTIVE,"
        u"MEAN_RELATEDNESS and, when the plan is not proven optimal, gap,VALUE. \"2 to 2\" and "
        u"\"3 to 3\" are searched for at most 20000 nodes of branch and bound; a plan the search "
        u"cannot prove optimal within them is the best found, with its gap."_s};
    QCommandLineOption females{u"females"_s, u"The females' IDs, separated by commas."_s,
                               u"ID,..."_s};
    QCommandLineOption femalesFile{u"females-file"_s,
                                   u"A file of the females' IDs, one a line (or separated by "
                                   u"commas)."_s,
                                   u"FILE"_s};
    QCommandLineOption males{u"males"_s, u"The males' IDs, separated by commas."_s, u"ID,..."_s};
    QCommandLineOption malesFile{u"males-file"_s, u"A file of the males' IDs, one a line."_s,
                                 u"FILE"_s};
    QCommandLineOption design{u"design"_s,
                              u"The mating design: \"1 to 1\", \"1 to 2\", \"2 to 2\", "
                              u"\"1 to 3\" or \"3 to 3\"."_s,
                              u"DESIGN"_s};
    QCommandLineOption metric = metricOption();
    QCommandLineOption avoid{u"avoid"_s,
                             u"Plan no pair that would carry these board warnings, whatever the "
                             u"warning settings say: earlier-mates, threshold, population, "
                             u"cohort (separated by commas)."_s,
                             u"WARNINGS"_s};

    // The settings-dir option is registered first, then the plan's own options.
    PlanCommandLine() {
        line.addSettingsDirOption();
        line.parser().addOptions({females, femalesFile, males, malesFile, design, metric, avoid});
    }
};

// The IDs of --females or --females-file (likewise for males), read by the one ID-list rule.
std::optional<QString> readIds(const QCommandLineParser& parser, const QCommandLineOption& list,
                               const QCommandLineOption& file, QStringList* ids) {
    // Messages are built from each option's first name, e.g. "--females and --females-file cannot
    // both be given".
    const QString listName = u"--"_s + list.names().first();
    const QString fileName = u"--"_s + file.names().first();
    // Exactly one of the two is needed: giving both, or neither, is refused.
    if (parser.isSet(list) && parser.isSet(file))
        return u"%1 and %2 cannot both be given"_s.arg(listName, fileName);
    if (parser.isSet(list))
        return readIdList(listName, parser.value(list), ids);
    if (!parser.isSet(file))
        return u"%1 or %2 is missing"_s.arg(listName, fileName);
    QFile f(parser.value(file));
    // The message names the option and the path, followed by Qt's reason.
    if (!f.open(QIODevice::ReadOnly))
        return u"%1: %2 cannot be read: %3"_s.arg(fileName, f.fileName(), f.errorString());
    QStringList parts;
    // Lines are split on '\n' only, and trimming removes a '\r' left by CRLF files; blank lines
    // are skipped.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (!line.trimmed().isEmpty())
            parts << line.trimmed();
    }
    // A file of nothing but blank lines is refused here, naming the file.
    if (parts.isEmpty())
        return u"%1: %2 holds no ID"_s.arg(fileName, f.fileName());
    // The lines are joined with commas into the same form as the inline list, so a line that holds
    // commas gives several IDs.
    return readIdList(fileName, parts.join(u','), ids);
}

// Text fields go through CsvFile::field, and the warnings are joined with "; " into a single
// field. After the pairs come the "unplaced" rows, then one "total" row, and a "gap" row only when
// the plan is not proven optimal, so the first column tells the kinds of row apart.
QString planCsv(const SpawnDayPlan& plan) {
    QString text = u"group,female,male,relatedness,warnings\n"_s;
    for (const PlannedPair& p : plan.pairs) {
        text += u"%1,%2,%3,%4,%5\n"_s.arg(QString::number(p.group), CsvFile::field(p.pair.femaleId),
                                          CsvFile::field(p.pair.maleId), p.pair.relatedness,
                                          CsvFile::field(p.warnings.join(u"; "_s)));
    }
    for (const UnplacedAnimal& u : plan.unplaced)
        text += u"unplaced,%1,%2\n"_s.arg(CsvFile::field(u.id), CsvFile::field(u.reason));
    text += u"total,%1,%2\n"_s.arg(plan.objective, plan.meanRelatedness);
    if (!plan.provenOptimal)
        text += u"gap,%1\n"_s.arg(plan.gap);
    return text;
}

} // namespace

int runPlanCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    PlanCommandLine cl;
    CommandLine& commandLine = cl.line;
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    const QCommandLineParser& parser = commandLine.parser();
    SettingsFolder folder;
    // The settings folder is checked before any argument, so a bad --settings-dir is reported
    // first.
    if (const auto status = commandLine.settingsFolder(err, &folder))
        return *status;

    SpawnDayRequest request;
    if (!parser.isSet(cl.design))
        return commandLine.refuse(err, u"--design is missing"_s);
    if (auto problem = readDesign(parser.value(cl.design), &request.design))
        return commandLine.refuse(err, *problem);
    if (auto problem = readIds(parser, cl.females, cl.femalesFile, &request.females))
        return commandLine.refuse(err, *problem);
    if (auto problem = readIds(parser, cl.males, cl.malesFile, &request.males))
        return commandLine.refuse(err, *problem);
    // --avoid is optional; without it `request.avoid` stays as declared.
    if (parser.isSet(cl.avoid)) {
        if (auto problem = PlanAvoidance::parse(parser.value(cl.avoid), &request.avoid))
            return commandLine.refuse(err, *problem);
    }
    // Proceed's check of the numbers before any file is read.
    if (const auto message =
            request.design->checkNumbers(int(request.females.size()), int(request.males.size())))
        return commandLine.refuse(err, message->simplified());

    // The workspace opens only after every argument check has passed.
    Workspace workspace(folder);
    if (const auto refused = openWorkspace(commandLine, workspace, Workspace::Needs::Genetics, err))
        return *refused;
    // chooseMetric receives the opened workspace, so it must come after openWorkspace.
    if (const auto refused = chooseMetric(commandLine, cl.metric, workspace, request.metric, err))
        return *refused;
    const auto plan = workspace.planSpawnDay(request);
    // A refused plan gives its exit status through printRefusal, and nothing is written to `out`.
    if (!plan)
        return printRefusal(commandLine, plan.refusal(), err);
    for (const QString& notice : plan->notices)
        err << "plan: " << notice << Qt::endl;
    out << planCsv(*plan);
    out.flush();
    return 0;
}
