/*
 * Runs the command-line program under a QCoreApplication, with no window system, and passes
 * runCli's status, both streams and stdout through finishOutput.
 */
#include "app/cli/CliCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pairloom"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PAIRLOOM_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return finishOutput(runCli(QCoreApplication::arguments(), out, err), out, err, stdout);
}
