/*
 * Runs export-genotypes. It checks the single FILE argument, then collects each option into
 * GenotypeExport::Options, so options not given keep the defaults of Options. It then opens the
 * workspace for genetics and hands the workspace's database and settings to GenotypeExport::write.
 * A thrown DatabaseError ends in status 1, while a write that reports failure in its Result is
 * refused like bad input.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"

#include "database/settings/GenotypeExport.h"
#include "database/settings/SettingsFolder.h"
#include "files/NumberText.h"

using namespace Qt::StringLiterals;

// pairloom-cli export-genotypes FILE [--settings-dir DIR] [--format genepop|genalex|csv|ped]
//                               [--population NAME] [--cohort N]
//
// Writes the configured genetics table for the programs geneticists run next. Exit status: 0
// done, 1 a database failure, 2 bad input or a file that cannot be written.
int runExportGenotypesCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"export-genotypes"_s,
        u"FILE [--settings-dir DIR] [--format genepop|genalex|csv|ped] [--population NAME] "
        "[--cohort N]"_s,
        u"Writes the genetics table of the configured database as a GenePop file (one Pop block "
        "per population, three-digit allele codes; the default), a GenAlEx sheet as CSV, the CSV "
        "that import-csv reads (two columns per locus, alleles as stored) or a PLINK .ped file "
        "with its .map beside it. Where an allele is not a code the format takes (a whole number "
        "from 1 to 999; for GenAlEx from 1), the alleles of its locus are numbered and the "
        "numbers written to FILE.key.csv (locus,allele,code). A file is replaced whole or not at "
        "all."_s);
    QCommandLineParser& parser = commandLine.parser();
    parser.addPositionalArgument(u"FILE"_s, u"The file to write."_s);
    const QCommandLineOption settingsDir(
        u"settings-dir"_s, u"The settings folder (default: the per-user one)."_s, u"DIR"_s);
    const QCommandLineOption format(u"format"_s, u"genepop (the default), genalex, csv or ped."_s,
                                    u"FORMAT"_s);
    const QCommandLineOption population(
        u"population"_s, u"Only the individuals of this population (letter case ignored)."_s,
        u"NAME"_s);
    const QCommandLineOption cohort(u"cohort"_s, u"Only the individuals of this cohort."_s, u"N"_s);
    parser.addOptions({settingsDir, format, population, cohort});
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    const QStringList files = parser.positionalArguments();
    // Exactly one positional argument, and not an empty one: `export-genotypes ""` is refused just
    // as a missing FILE is.
    if (files.size() != 1 || files.first().isEmpty())
        return commandLine.refuse(err, u"name the FILE to write"_s);
    // An explicit empty --settings-dir is refused rather than falling back to the per-user folder.
    if (parser.isSet(settingsDir) && parser.value(settingsDir).isEmpty())
        return commandLine.refuse(err, u"--settings-dir needs a folder"_s);
    GenotypeExport::Options options;
    if (parser.isSet(format)) {
        const auto named = GenotypeExport::formatNamed(parser.value(format));
        if (!named)
            return commandLine.refuse(
                err, u"--format takes genepop, genalex, csv or ped, not \"%1\""_s.arg(
                         parser.value(format)));
        options.format = *named;
    }
    if (parser.isSet(population)) {
        // Trimmed, so `--population "  "` counts as no name and is refused on the next line.
        options.population = parser.value(population).trimmed();
        if (options.population.isEmpty())
            return commandLine.refuse(err, u"--population needs a name"_s);
    }
    if (parser.isSet(cohort)) {
        // Only text that NumberText::parse accepts is taken. Anything else is refused, quoting the
        // value as it was typed.
        const auto value = NumberText::parse(parser.value(cohort));
        if (!value)
            return commandLine.refuse(
                err, u"--cohort takes a number, not \"%1\""_s.arg(parser.value(cohort)));
        options.cohort = *value;
    }
    // Built only after every option has passed its check, so nothing is opened for bad input.
    const SettingsFolder folder =
        parser.isSet(settingsDir) ? SettingsFolder(parser.value(settingsDir)) : SettingsFolder();
    Workspace workspace(folder);
    if (const auto refused = openWorkspace(commandLine, workspace, Workspace::Needs::Genetics, err))
        return *refused;

    GenotypeExport::Result result;
    try {
        result = GenotypeExport::write(workspace.database(), workspace.settings(), files.first(),
                                       options);
    } catch (const DatabaseError& e) {
        // The report may span several lines. Newlines become spaces so that the failure stays one
        // line on standard error.
        err << "export-genotypes: " << QString(e.report()).replace(u'\n', u' ') << Qt::endl;
        return 1;
    }
    // A write that could not be done is refused through the command line rather than given the
    // database-failure status 1.
    if (!result.ok)
        return commandLine.refuse(err, result.message);
    // On success, the export's own summary line goes to standard output.
    out << result.message << Qt::endl;
    return 0;
}
