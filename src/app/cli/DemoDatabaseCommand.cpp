#include "app/cli/CliCommands.h"

int runDemoDatabaseCommand(const QStringList&, QTextStream&, QTextStream& err)
{
    err << "demo-database: not available yet" << Qt::endl;
    return 2;
}
