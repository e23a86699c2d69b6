#include "app/cli/CliCommands.h"

#include "database/CsvImport.h"
#include "database/MatingDatabase.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

// pairloom-cli import-csv FILE.csv DATABASE --table NAME
//
// Creates the table NAME in DATABASE (a SQLite file or a postgresql:// location) from a CSV file
// of genotypes, in one transaction; an existing table of that name is refused.
int runImportCsvCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Create a genetics table from a CSV file."_s);
    parser.addPositionalArgument(u"FILE.csv"_s, u"the CSV file: ID, then the other columns"_s);
    parser.addPositionalArgument(u"DATABASE"_s,
                                 u"a SQLite file or postgresql://user@host:port/dbname"_s);
    const QCommandLineOption table(u"table"_s, u"name of the new table"_s, u"NAME"_s);
    parser.addOption(table);
    if (!parser.parse(QStringList{u"pairloom-cli import-csv"_s} + args)) {
        err << "import-csv: " << parser.errorText() << Qt::endl;
        return 2;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        err << "import-csv: name the FILE.csv and the DATABASE" << Qt::endl;
        return 2;
    }
    if (!parser.isSet(table) || parser.value(table).trimmed().isEmpty()) {
        err << "import-csv: --table NAME is missing" << Qt::endl;
        return 2;
    }

    MatingDatabase db;
    try {
        db.open(files[1]);
    } catch (const DatabaseError& e) {
        err << "import-csv: " << e.description() << Qt::endl;
        return 2;
    }
    const CsvImport::Result result = CsvImport::import(db, files[0], parser.value(table));
    if (!result.ok) {
        err << "import-csv: " << result.message << Qt::endl;
        return 2;
    }
    out << result.message << Qt::endl;
    return 0;
}
