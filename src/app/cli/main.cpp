#include "app/cli/CliCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pairloom"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString usage = QStringLiteral(
        "usage: pairloom-cli pair --genotypes FILE.csv --design DESIGN --females IDS --males IDS "
        "[--no-optimize] [--search tables|fast]\n"
        "       pairloom-cli demo-database FILE [--settings-dir DIR]\n"
        "       pairloom-cli import-access FILE.mdb OUT.sqlite\n"
        "       pairloom-cli import-csv FILE.csv DATABASE --table NAME");
    if (args.isEmpty()) {
        err << usage << Qt::endl;
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("pair"))
        return runPairCommand(args, out, err);
    if (command == QLatin1String("demo-database"))
        return runDemoDatabaseCommand(args, out, err);
    if (command == QLatin1String("import-access"))
        return runImportAccessCommand(args, out, err);
    if (command == QLatin1String("import-csv"))
        return runImportCsvCommand(args, out, err);
    err << "unknown command: " << command << Qt::endl << usage << Qt::endl;
    return 2;
}
