#include "app/cli/CliCommands.h"

int runPairCommand(const QStringList&, QTextStream&, QTextStream& err)
{
    err << "pair: not available yet" << Qt::endl;
    return 2;
}
