/*
 * Runs import-genotypes. It checks the FILE and DATABASE arguments and --table, then gathers the
 * format, population names and side files into GenotypeImport::Options. The import itself is
 * passed to importInto, which opens or creates the database and keeps a new file only when the
 * import succeeds. Every check happens before importInto, so bad input never creates a database
 * file.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ImportTarget.h"

#include "database/engine/MatingDatabase.h"
#include "database/imports/GenotypeImport.h"

using namespace Qt::StringLiterals;

// pairloom-cli import-genotypes FILE DATABASE --table NAME
//     [--format genepop|genalex|csv|wide|counts|ped|vcf] [--population-names A,B,...]
//     [--alleles FILE] [--populations FILE]
//
// Creates the genetics table NAME in DATABASE from a GenePop file, a GenAlEx sheet saved as CSV,
// a CSV file as import-csv reads it, or a SNP panel (a wide or counts table, PLINK .ped with its
// .map, VCF or BCF), in one transaction. A SQLite file that does not exist yet is created, and
// removed again when the import fails.
int runImportGenotypesCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"import-genotypes"_s,
        u"FILE DATABASE --table NAME [--format genepop|genalex|csv|wide|counts|ped|vcf] "
        "[--population-names A,B,...] [--alleles FILE] [--populations FILE]"_s,
        u"Creates a new genetics table from a GenePop file, a GenAlEx sheet saved as CSV (comma- "
        "or tab-separated), a CSV file as import-csv reads it, or a SNP panel: a wide table (ID, "
        "an optional Population column, one column per locus holding calls such as AG, A/G, A:G "
        "or A G), a counts table (0, 1 or 2 copies of the locus's second allele, the alleles "
        "named by a row under the header or by --alleles), PLINK's .ped with the .map of the "
        "same name, or VCF/BCF (biallelic diploid GT; other records are skipped and named). All "
        "but CSV give the columns ID, Population, Sex and Cohort (empty), two columns per locus "
        "(LOCUS_1, LOCUS_2), missing calls empty, and Comments. All in one transaction; an "
        "existing table is never replaced, a malformed file is refused with its line, and a "
        "panel wider than the engine's tables is refused before anything is written. A new "
        "SQLite file is created when DATABASE does not exist."_s);
    QCommandLineParser& parser = commandLine.parser();
    parser.addPositionalArgument(u"FILE"_s, u"The genotype file, UTF-8."_s);
    parser.addPositionalArgument(
        u"DATABASE"_s,
        u"A SQLite file (created when missing) or postgresql://user@host:port/dbname."_s);
    const QCommandLineOption table(u"table"_s, u"Name of the new table."_s, u"NAME"_s);
    const QCommandLineOption format(
        u"format"_s,
        u"genepop, genalex, csv, wide, counts, ped or vcf; guessed from the file's name (.ped, "
        ".vcf, .vcf.gz, .bcf) or content when not given."_s,
        u"FORMAT"_s);
    const QCommandLineOption populationNames(
        u"population-names"_s,
        u"Names for the Pop blocks of a GenePop file, in order, one for each block. Without it "
        "a block takes the text after Pop on its line, else \"Pop N\"."_s,
        u"A,B,..."_s);
    const QCommandLineOption alleles(
        u"alleles"_s,
        u"The alleles of a counts table: lines \"locus,allele1,allele2\", no header."_s, u"FILE"_s);
    const QCommandLineOption populations(
        u"populations"_s,
        u"The populations of a VCF's samples: lines \"ID,population\", no header."_s, u"FILE"_s);
    parser.addOptions({table, format, populationNames, alleles, populations});
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return commandLine.refuse(err, u"name the FILE and the DATABASE"_s);
    // A name made only of blanks counts as missing. The untrimmed value is what reaches the
    // import.
    if (!parser.isSet(table) || parser.value(table).trimmed().isEmpty())
        return commandLine.refuse(err, u"--table NAME is missing"_s);
    GenotypeImport::Options options;
    // Without --format, options.format keeps the default that Options gives it.
    if (parser.isSet(format)) {
        // An empty result from formatNamed means the name is unknown, and it is refused with the
        // name as typed.
        options.format = GenotypeImport::formatNamed(parser.value(format));
        if (!options.format)
            return commandLine.refuse(
                err,
                u"--format takes genepop, genalex, csv, wide, counts, ped or vcf, not \"%1\""_s.arg(
                    parser.value(format)));
    }
    if (parser.isSet(populationNames)) {
        // Each comma-separated name is trimmed. An empty entry anywhere, as in "A,,B" or the
        // trailing comma of "A,B,", is refused.
        for (const QString& name : parser.value(populationNames).split(u',')) {
            if (name.trimmed().isEmpty())
                return commandLine.refuse(err, u"--population-names has an empty name"_s);
            options.populationNames << name.trimmed();
        }
    }
    // Read whether or not the options were given: an option that is not set gives an empty path
    // here.
    options.allelesFile = parser.value(alleles);
    options.populationsFile = parser.value(populations);

    // The lambda captures by reference, which holds because importInto calls it before returning.
    // It runs on the database that importInto opened.
    return importInto(commandLine, files[1], out, err, [&](MatingDatabase& db) {
        return GenotypeImport::import(db, files[0], parser.value(table), options);
    });
}
