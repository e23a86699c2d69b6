#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"

#include "database/settings/SettingsFolder.h"
#include "warnings/GeneticSummary.h"

using namespace Qt::StringLiterals;

// pairloom-cli summary [--settings-dir DIR] [--metric NAME] [--matings]
//
// The Genetic Summary as CSV: per population and cohort how diverse the genetics table is and
// how related its genotyped animals are, under the metric chosen on the main screen unless
// given; with --matings, per season and metric the recorded matings against the pairs as they
// came. Exit status: 0 done, 1 a database failure, 2 bad input.
int runSummaryCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"summary"_s, u"[--settings-dir DIR] [--metric NAME] [--matings]"_s,
        u"Prints the Genetic Summary of the configured database as CSV: per population and "
        "cohort population,cohort,animals,genotyped,loci,alleles_per_locus,ho,he,fis,"
        "mean_relatedness,pairs; with --matings per season and metric season,metric,batches,"
        "pairs,dams,sires,nb,nb_sex_ratio,mean_relatedness,mean_natural_relatedness (nb weighs "
        "each parent by its recorded pairs, nb_sex_ratio counts dams and sires)."_s);
    QCommandLineParser& parser = commandLine.parser();
    const QCommandLineOption settingsDir(
        u"settings-dir"_s, u"The settings folder (default: the per-user one)."_s, u"DIR"_s);
    const QCommandLineOption metric = metricOption();
    const QCommandLineOption matings(u"matings"_s,
                                     u"Summarise the matings tables season by season instead."_s);
    parser.addOptions({settingsDir, metric, matings});
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    if (!parser.positionalArguments().isEmpty())
        return commandLine.refuse(err,
                                  u"unexpected argument "_s + parser.positionalArguments().first());
    if (parser.isSet(settingsDir) && parser.value(settingsDir).isEmpty())
        return commandLine.refuse(err, u"--settings-dir needs a folder"_s);
    if (parser.isSet(matings) && parser.isSet(metric))
        return commandLine.refuse(err, u"--metric does not apply to --matings: the matings "
                                       "tables hold each pair's own metric"_s);
    const SettingsFolder folder =
        parser.isSet(settingsDir) ? SettingsFolder(parser.value(settingsDir)) : SettingsFolder();

    Workspace workspace(folder);
    const auto needs =
        parser.isSet(matings) ? Workspace::Needs::Matings : Workspace::Needs::Genetics;
    if (const auto refused = openWorkspace(commandLine, workspace, needs, err))
        return *refused;
    RelatednessMetric chosen = RelatednessMetrics::defaultMetric;
    if (const auto refused = chooseMetric(commandLine, metric, workspace, chosen, err))
        return *refused;

    QString csv;
    if (parser.isSet(matings)) {
        const auto seasons = workspace.seasons();
        if (!seasons)
            return printRefusal(commandLine, seasons.refusal(), err);
        csv = GeneticSummary::seasonsCsv(*seasons);
    } else {
        const auto groups = workspace.summarize(chosen);
        if (!groups)
            return printRefusal(commandLine, groups.refusal(), err);
        csv = GeneticSummary::groupsCsv(*groups);
    }
    out << csv;
    out.flush();
    return 0;
}
