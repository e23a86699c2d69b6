/*
 * Runs the parentage command. It reads the options into a source of offspring (a file or a table),
 * batch or season limits and ParentageOptions, and refuses bad input before it opens the
 * workspace. Next it reads the broodstock, builds a ParentageEngine from the panel and the
 * recorded crosses, and runs it over the offspring. The output is either one CSV row per offspring
 * or the summary. Notices and warnings go to `err` with a "parentage: " prefix and never stop the
 * run; a DatabaseError thrown after the workspace opens ends the command with status 1.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/CommandWorkspace.h"

#include "database/settings/SettingsFolder.h"
#include "files/NumberText.h"
#include "warnings/Parentage.h"

#include <cmath>

using namespace Qt::StringLiterals;

// pairloom-cli parentage OFFSPRING [--settings-dir DIR] [--format genepop|genalex|csv]
//                        [--table NAME] [--batch N|--season YEAR] [--all-parents]
//                        [--error-rate E] [--max-mismatches K] [--summary]
//
// Finds for each genotyped offspring the recorded cross it came from, and flags offspring whose
// best cross was never recorded or explains nothing. The database is only read.
// Exit status: 0 done, 1 a database failure, 2 bad input.
int runParentageCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"parentage"_s,
        u"OFFSPRING [--settings-dir DIR] [--format genepop|genalex|csv] [--table NAME] "
        "[--batch N|--season YEAR] [--all-parents] [--error-rate E] [--max-mismatches K] "
        "[--summary]"_s,
        u"Assigns each offspring of a genotype file (GenePop, GenAlEx or CSV, as "
        "import-genotypes reads them) or of a table of the database to the recorded cross that "
        "explains its genotype best, and prints offspring,dam,sire,batch,family,loci_compared,"
        "mismatches,lod,delta,status as CSV. Loci are matched to the genetics table's by name. "
        "Status: too-few-loci, recorded, not-recorded (with --all-parents: a pair never "
        "recorded explains it better than every recorded cross) or no-match."_s);
    QCommandLineParser& parser = commandLine.parser();
    parser.addPositionalArgument(u"OFFSPRING"_s,
                                 u"The offspring's genotype file (not with --table)."_s);
    commandLine.addSettingsDirOption();
    const QCommandLineOption format(
        u"format"_s, u"genepop, genalex or csv; guessed from the content when not given."_s,
        u"FORMAT"_s);
    const QCommandLineOption table(
        u"table"_s, u"Read the offspring from this table of the database."_s, u"NAME"_s);
    const QCommandLineOption batch(u"batch"_s, u"Only the crosses of this recorded batch."_s,
                                   u"N"_s);
    const QCommandLineOption season(u"season"_s, u"Only the crosses recorded in this year."_s,
                                    u"YEAR"_s);
    const QCommandLineOption allParents(
        u"all-parents"_s,
        u"Every female x male of the genetics table is a candidate too; only crosses of the "
        "chosen batches count as recorded."_s);
    const QCommandLineOption errorRate(
        u"error-rate"_s, u"The genotyping error rate E, above 0 and below 0.5 (default 0.01)."_s,
        u"E"_s);
    const QCommandLineOption maxMismatches(
        u"max-mismatches"_s,
        u"Mismatches a cross may show and still count (default: the larger of 1 and 3% of the "
        "loci it compares, rounded up)."_s,
        u"K"_s);
    const QCommandLineOption summary(
        u"summary"_s, u"Print offspring per recorded family and each season's breeders "
                      "instead: batch,family,dam,sire,offspring, then season,families,dams,"
                      "sires,offspring,nb_realized,nb_recorded."_s);
    parser.addOptions(
        {format, table, batch, season, allParents, errorRate, maxMismatches, summary});
    // A status from parse ends the command with that status; an empty result means go on.
    if (const auto status = commandLine.parse(args, out, err))
        return *status;

    const QStringList files = parser.positionalArguments();
    Parentage::OffspringSource source;
    // The source is either --table or exactly one file. With --table, a file is refused first and
    // --format second.
    if (parser.isSet(table)) {
        if (!files.isEmpty())
            return commandLine.refuse(err, u"name the OFFSPRING file or --table, not both"_s);
        if (parser.isSet(format))
            return commandLine.refuse(err, u"--format applies to a file, not to --table"_s);
        // The name is trimmed, so a name of blanks is refused as empty.
        source.table = parser.value(table).trimmed();
        if (source.table.isEmpty())
            return commandLine.refuse(err, u"--table needs a name"_s);
    } else {
        // No file and too many files get different messages; with two or more files, the second is
        // the one named.
        if (files.size() != 1)
            return commandLine.refuse(err, files.isEmpty()
                                               ? u"name the OFFSPRING file or --table NAME"_s
                                               : u"unexpected argument "_s + files.at(1));
        source.path = files.first();
    }
    // --table with --format was already refused, so a format is only ever read for a file.
    if (parser.isSet(format)) {
        source.format = GenotypeImport::formatNamed(parser.value(format));
        if (!source.format)
            return commandLine.refuse(
                err,
                u"--format takes genepop, genalex or csv, not \"%1\""_s.arg(parser.value(format)));
    }
    // The conflict is reported before either value is parsed, so "--batch x --season y" names the
    // conflict, not the bad numbers.
    if (parser.isSet(batch) && parser.isSet(season))
        return commandLine.refuse(err, u"give --batch or --season, not both"_s);
    Parentage::Limits limits;
    if (parser.isSet(batch)) {
        // The batch number goes through the same number parser used for cells.
        const auto n = NumberText::parseCell(parser.value(batch).trimmed());
        if (!n)
            return commandLine.refuse(
                err, u"--batch takes a batch number, not \"%1\""_s.arg(parser.value(batch)));
        limits.batch = *n;
    }
    if (parser.isSet(season)) {
        bool ok = false;
        // Any whole number passes, zero and negatives included; "2024.0" is refused.
        limits.season = parser.value(season).trimmed().toInt(&ok);
        if (!ok)
            return commandLine.refuse(
                err, u"--season takes a year, not \"%1\""_s.arg(parser.value(season)));
    }
    ParentageOptions options;
    options.allParents = parser.isSet(allParents);
    if (parser.isSet(errorRate)) {
        const auto e = NumberText::parseCell(parser.value(errorRate).trimmed());
        // The bounds are open: "0.5" and "0" are refused, "0.49" passes, and NaN or infinity from
        // the parser is refused by isfinite.
        if (!e || !std::isfinite(*e) || *e <= 0.0 || *e >= 0.5)
            return commandLine.refuse(err, u"--error-rate takes a number above 0 and below 0.5, "
                                           "not \"%1\""_s.arg(parser.value(errorRate)));
        options.errorRate = *e;
    }
    if (parser.isSet(maxMismatches)) {
        bool ok = false;
        // Zero is accepted, so a cross may show no mismatch at all. Without the option,
        // `maxMismatches` keeps its default.
        const int k = parser.value(maxMismatches).trimmed().toInt(&ok);
        if (!ok || k < 0)
            return commandLine.refuse(err, u"--max-mismatches takes a whole number 0 or more, "
                                           "not \"%1\""_s.arg(parser.value(maxMismatches)));
        options.maxMismatches = k;
    }
    const QString dir = parser.value(u"settings-dir"_s);
    // Giving --settings-dir with an empty value is refused; leaving it out uses the default
    // folder.
    if (parser.isSet(u"settings-dir"_s) && dir.isEmpty())
        return commandLine.refuse(err, u"--settings-dir needs a folder"_s);
    const SettingsFolder folder = dir.isEmpty() ? SettingsFolder() : SettingsFolder(dir);
    Workspace workspace(folder);
    // The workspace must hold genetics; a refusal status from opening is returned as it is.
    if (const auto refused = openWorkspace(commandLine, workspace, Workspace::Needs::Genetics, err))
        return *refused;

    // Only DatabaseError is caught here; refusals inside return through refuse like the checks
    // above.
    try {
        MatingDatabase& db = workspace.database();
        const DatabaseSettings& settings = workspace.settings();
        // allParents is passed so that the candidates can include every female x male of the
        // genetics table.
        const Parentage::Broodstock broodstock =
            Parentage::readBroodstock(db, settings, limits, options.allParents);
        // A refusal stops the run before the engine is built. Notices are only printed.
        if (!broodstock.refusal.isEmpty())
            return commandLine.refuse(err, broodstock.refusal);
        for (const QString& notice : broodstock.notices)
            err << "parentage: " << notice << Qt::endl;
        // The panel is dereferenced only after the refusal was found empty.
        const ParentageEngine engine(*broodstock.panel, broodstock.recorded, options);
        // The database is passed because the offspring may come from one of its tables.
        const Parentage::Run result = Parentage::run(engine, source, &db);
        if (!result.refusal.isEmpty())
            return commandLine.refuse(err, result.refusal);
        if (!result.warning.isEmpty())
            err << "parentage: " << result.warning << Qt::endl;
        if (parser.isSet(summary))
            out << Parentage::summaryCsv(Parentage::summarise(result.rows, engine),
                                         *broodstock.panel);
        else
            out << Parentage::csv(result.rows, *broodstock.panel);
    } catch (const DatabaseError& e) {
        // The report may span lines; a copy has its newlines turned into spaces so the error stays
        // on one line.
        err << "parentage: " << QString(e.report()).replace(u'\n', u' ') << Qt::endl;
        return 1;
    }
    // The data reaches `out` before the status is returned.
    out.flush();
    return 0;
}
