#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/ImportTarget.h"

#include "database/engine/MatingDatabase.h"
#include "database/imports/CsvImport.h"

using namespace Qt::StringLiterals;

// pairloom-cli import-csv FILE.csv DATABASE --table NAME
//
// Creates the table NAME in DATABASE (a SQLite file or a postgresql:// location) from a CSV file
// of genotypes, in one transaction; an existing table of that name is refused. A SQLite file that
// does not exist yet is created, and removed again when the import fails.
int runImportCsvCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(
        u"import-csv"_s, u"FILE.csv DATABASE --table NAME"_s,
        u"Creates a new genetics table from a CSV file: a header line, the unique ID first, then "
        "the other columns. Numbers are stored as numbers, the rest as text, empty cells as "
        "nulls; all in one transaction, and an existing table is never replaced. A new SQLite "
        "file is created when DATABASE does not exist."_s);
    QCommandLineParser& parser = commandLine.parser();
    parser.addPositionalArgument(u"FILE.csv"_s, u"The CSV file, UTF-8."_s);
    parser.addPositionalArgument(
        u"DATABASE"_s,
        u"A SQLite file (created when missing) or postgresql://user@host:port/dbname."_s);
    const QCommandLineOption table(u"table"_s, u"Name of the new table."_s, u"NAME"_s);
    parser.addOption(table);
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return commandLine.refuse(err, u"name the FILE.csv and the DATABASE"_s);
    if (!parser.isSet(table) || parser.value(table).trimmed().isEmpty())
        return commandLine.refuse(err, u"--table NAME is missing"_s);

    return importInto(commandLine, files[1], out, err, [&](MatingDatabase& db) {
        return CsvImport::import(db, files[0], parser.value(table));
    });
}
