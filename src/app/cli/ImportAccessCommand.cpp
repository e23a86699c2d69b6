#include "app/cli/CliCommands.h"

#include "database/AccessImport.h"

#include <QElapsedTimer>

// pairloom-cli import-access FILE.mdb OUT.sqlite
//
// Copies every table of an Access database into a new SQLite file. OUT.sqlite must not exist.
int runImportAccessCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    for (const QString& a : args) {
        if (a.startsWith(QLatin1String("--"))) {
            err << "import-access: unexpected argument " << a << Qt::endl;
            return 2;
        }
    }
    if (args.size() != 2) {
        err << "import-access: name the Access FILE.mdb and the new OUT.sqlite" << Qt::endl;
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const AccessImport::Result result = AccessImport::import(args[0], args[1]);
    if (!result.ok) {
        err << "import-access: " << result.message << Qt::endl;
        return 2;
    }
    out << "Imported " << result.tables << (result.tables == 1 ? " table" : " tables") << " with "
        << result.rows << (result.rows == 1 ? " row" : " rows") << " into " << args[1] << " in "
        << timer.elapsed() << " ms" << Qt::endl;
    return 0;
}
