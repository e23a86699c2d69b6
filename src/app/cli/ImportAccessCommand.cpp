/*
 * Runs import-access. It takes exactly two positional files, installs the interrupt cleanup, times
 * one call of AccessImport::import and prints the number of tables and rows copied. A failed
 * import is refused with the import's own message.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"

#include "database/imports/AccessImport.h"
#include "database/imports/InterruptCleanup.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

// pairloom-cli import-access FILE.mdb OUT.sqlite
//
// Copies every table of an Access database into a new SQLite file. OUT.sqlite must not exist.
int runImportAccessCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    CommandLine commandLine(u"import-access"_s, u"FILE.mdb OUT.sqlite"_s,
                            u"Copies every table of an Access database (.mdb or .accdb) with its "
                            "columns and values into a new SQLite file, which must not exist."_s);
    QCommandLineParser& parser = commandLine.parser();
    parser.addPositionalArgument(u"FILE.mdb"_s, u"The Access file, which is only read."_s);
    parser.addPositionalArgument(u"OUT.sqlite"_s, u"The new SQLite file."_s);
    if (const auto status = commandLine.parse(args, out, err))
        return *status;
    const QStringList files = parser.positionalArguments();
    // Both files are required; one argument or three are refused alike.
    if (files.size() != 2)
        return commandLine.refuse(err, u"name the Access FILE.mdb and the new OUT.sqlite"_s);

    // Ctrl+C or SIGTERM ends the reader and removes the partial file.
    InterruptCleanup::installHandlers();
    // Started after parsing, so the reported time covers only the import.
    QElapsedTimer timer;
    timer.start();
    const AccessImport::Result result = AccessImport::import(files[0], files[1]);
    if (!result.ok)
        return commandLine.refuse(err, result.message);
    // The singular is chosen only for exactly 1, as in "1 table with 0 rows".
    out << "Imported " << result.tables << (result.tables == 1 ? " table" : " tables") << " with "
        << result.rows << (result.rows == 1 ? " row" : " rows") << " into " << files[1] << " in "
        << timer.elapsed() << " ms" << Qt::endl;
    return 0;
}
