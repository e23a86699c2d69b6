#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/GeneticsSettings.h"
#include "app/cli/UnattendedPrompter.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "files/CsvFile.h"
#include "files/LineFile.h"
#include "files/NumberText.h"
#include "ui/Prompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"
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

    DatabaseSettings settings;
    if (const auto refused = loadGeneticsSettings(commandLine, folder, settings, err))
        return *refused;
    RelatednessMetric chosen = RelatednessMetrics::defaultMetric;
    if (const auto refused = chooseMetric(commandLine, metric, folder, chosen, err))
        return *refused;
    UnattendedPrompter prompter;
    FlagSettings flags(settings);
    const bool flagsRead = flags.importFlagSettings(folder, prompter).ok;

    const QString p = parser.isSet(percentile) ? parser.value(percentile) : flags.values().maxPerc;
    if (p.isEmpty() && !parser.isSet(percentile)) {
        return commandLine.refuse(
            err, flagsRead ? u"the warning settings hold no Maximum Percentile: give --percentile"_s
                           : u"no warning settings: give --percentile"_s);
    }
    const auto pValue = NumberText::parse(p);
    if (!pValue || *pValue < 0.0 || *pValue > 100.0) {
        return commandLine.refuse(err, u"the percentile must be a number from 0 to 100"_s);
    }
    const QString back =
        parser.isSet(cohortsBack) ? parser.value(cohortsBack) : flags.values().cohortsBack;
    if (settings.useCohort && back.isEmpty() && !parser.isSet(cohortsBack)) {
        return commandLine.refuse(
            err, u"the warning settings hold no Cohorts to go Back: give --cohorts-back"_s);
    }
    if (settings.useCohort || parser.isSet(cohortsBack)) {
        const auto v = NumberText::parse(back);
        if (!v || *v < 0.0 || !NumberText::roundToInt(*v)) {
            return commandLine.refuse(err,
                                      u"Cohorts to go Back must be a whole number of 0 or more"_s);
        }
    }

    RelatednessDistribution::Result result;
    try {
        result = RelatednessDistribution::calculate(settings, chosen, p, back);
    } catch (const DatabaseError& e) {
        err << "thresholds: " << QString(e.report()).replace(u'\n', u' ') << Qt::endl;
        return 1;
    }
    out << "population,threshold,values\n";
    if (result.outcome != RelatednessDistribution::Calculation::Calculated) {
        out.flush();
        err << "thresholds: nothing calculated: "
            << RelatednessDistribution::outcomeText(result.outcome) << Qt::endl;
        return 1;
    }
    for (const auto& population : result.populations) {
        const auto t = population.threshold();
        out << CsvFile::field(population.name) << ','
            << (t ? QString::number(double(*t), 'f', 3) : QString()) << ',' << population.values
            << '\n';
    }
    out.flush();
    if (parser.isSet(save)) {
        // The thresholds and their metric are written together, or neither.
        if (const Result written = LineFile::writeLinesTogether(
                MetricSettings::thresholdFiles(folder, result.thresholds(), chosen));
            !written) {
            err << "thresholds: " << written.path << " could not be written: " << written.error
                << Qt::endl;
            return 1;
        }
    }
    return 0;
}
