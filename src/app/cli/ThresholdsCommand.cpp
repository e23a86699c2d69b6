#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"

#include "database/settings/SettingsFolder.h"
#include "files/CsvFile.h"
#include "warnings/RelatednessDistribution.h"

using namespace Qt::StringLiterals;

// pairloom-cli thresholds [--settings-dir DIR] [--percentile P] [--cohorts-back N]
//                        [--metric NAME] [--save]
//
// The relatedness thresholds of the configured database, as Calculate Relatedness Values works
// them out, with the percentile and Cohorts to go Back of the warning settings and the
// relatedness metric chosen on the main screen unless given.
// Prints "population,threshold,values": per population the threshold with three decimals
// (empty when it has none) and the number of pair values, empty ones included. --save writes
// "perc_settings.plf" and the thresholds' metric as Save on the Warning Flag Settings screen does.
// Exit status: 0 done, 1 nothing calculated or a database failure, 2 bad input.
int runThresholdsCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"thresholds"_s,
        u"[--settings-dir DIR] [--percentile P] [--cohorts-back N] [--metric NAME] [--save]"_s,
        u"Calculates the relatedness threshold of every population of the configured database "
        "as Calculate Relatedness Values does, and prints population,threshold,values as CSV: "
        "the threshold with three decimals (empty when the population has none) and the number "
        "of pair values, empty ones included."_s);
    QCommandLineParser& parser = commandLine.parser();
    commandLine.addSettingsDirOption();
    const QCommandLineOption percentile(
        u"percentile"_s, u"Maximum Percentile, 0 to 100 (default: the warning settings)."_s,
        u"P"_s);
    const QCommandLineOption cohortsBack(
        u"cohorts-back"_s, u"Cohorts to go Back, 0 or more (default: the warning settings)."_s,
        u"N"_s);
    const QCommandLineOption metric = metricOption();
    const QCommandLineOption save(
        u"save"_s, u"Write the thresholds to perc_settings.plf with their metric, as Save does."_s);
    parser.addOptions({percentile, cohortsBack, metric, save});
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    SettingsFolder folder;
    if (const auto status = commandLine.settingsFolder(err, &folder))
        return *status;

    Workspace workspace(folder);
    if (const auto refused = openWorkspace(commandLine, workspace, Workspace::Needs::Genetics, err))
        return *refused;
    Workspace::ThresholdRequest request;
    if (const auto refused = chooseMetric(commandLine, metric, workspace, request.metric, err))
        return *refused;
    if (parser.isSet(percentile))
        request.maxPerc = parser.value(percentile);
    if (parser.isSet(cohortsBack))
        request.cohortsBack = parser.value(cohortsBack);

    const auto result = workspace.thresholds(request);
    if (!result)
        return printRefusal(commandLine, result.refusal(), err);
    out << "population,threshold,values\n";
    if (result->outcome != RelatednessDistribution::Calculation::Calculated) {
        out.flush();
        err << "thresholds: nothing calculated: "
            << RelatednessDistribution::outcomeText(result->outcome) << Qt::endl;
        return 1;
    }
    for (const auto& population : result->populations) {
        const auto t = population.threshold();
        out << CsvFile::field(population.name) << ','
            << (t ? QString::number(double(*t), 'f', 3) : QString()) << ',' << population.values
            << '\n';
    }
    out.flush();
    if (parser.isSet(save)) {
        if (const auto refused = workspace.saveThresholds(result->thresholds(), request.metric))
            return printRefusal(commandLine, *refused, err);
    }
    return 0;
}
