/*
 * Runs the effective-size command. It parses the options, resolves the settings folder, checks
 * --pcrit, opens the workspace for genetics and prints the workspace's linkage-disequilibrium
 * estimates as CSV. Every input check comes before the workspace is opened, so a bad option is
 * refused without the database being touched.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"

#include "files/NumberText.h"
#include "warnings/GeneticSummary.h"

using namespace Qt::StringLiterals;

// pairloom-cli effective-size [--settings-dir DIR] [--pcrit P]
//
// The effective number of parents from linkage disequilibrium for every population and cohort
// of the Genetic Summary, and each population over all its cohorts, as CSV in the summary's
// order. Exit status: 0 done, 1 a database failure, 2 bad input.
int runEffectiveSizeCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"effective-size"_s, u"[--settings-dir DIR] [--pcrit P]"_s,
        u"Prints the effective number of parents from linkage disequilibrium (Waples & Do 2008) "
        "of every population and cohort of the configured database, and of each population over "
        "all its cohorts, as CSV: population,cohort,samples,loci,comparisons,r2,r2_expected,ne,"
        "ne_low,ne_high. samples is the harmonic mean number of animals typed at both loci of a "
        "pair, comparisons the independent allele comparisons; ne_low and ne_high bound the 95% "
        "interval, and inf means no more disequilibrium than sampling gives. A group with fewer "
        "than 2 usable loci or fewer than 4 samples has no estimate."_s);
    QCommandLineParser& parser = commandLine.parser();
    commandLine.addSettingsDirOption();
    const QCommandLineOption pcrit(u"pcrit"_s,
                                   u"Leave out alleles rarer than P at their locus, 0 to 0.5 "
                                   "(default: 0.02; 0.05 and 0.01 are usual too)."_s,
                                   u"P"_s);
    parser.addOption(pcrit);
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    SettingsFolder folder;
    if (const auto status = commandLine.settingsFolder(err, &folder))
        return *status;
    // The cut-off used when --pcrit is not given.
    double cutOff = LinkageDisequilibriumNe::defaultCutOff;
    if (parser.isSet(pcrit)) {
        const auto value = NumberText::parse(parser.value(pcrit));
        // Written as a negated range test so that a value that is not a number (NaN) fails too.
        // For example, 0.5 passes, while 0.6 or -0.01 is refused.
        if (!value || !(*value >= 0.0 && *value <= 0.5))
            return commandLine.refuse(err, u"--pcrit must be a number from 0 to 0.5"_s);
        cutOff = *value;
    }

    Workspace workspace(folder);
    if (const auto refused = openWorkspace(commandLine, workspace, Workspace::Needs::Genetics, err))
        return *refused;
    const auto sizes = workspace.effectiveSizes(cutOff);
    // The estimate can itself be refused after a successful open. It is reported the same way as
    // an open failure.
    if (!sizes)
        return printRefusal(commandLine, sizes.refusal(), err);
    out << GeneticSummary::effectiveSizesCsv(*sizes);
    // The CSV is written without Qt::endl, so the stream is flushed explicitly before the status
    // is returned.
    out.flush();
    return 0;
}
