#pragma once

#include <QStringList>
#include <QTextStream>

// The commands of pairloom-cli. Each takes the arguments after its name, writes its result to
// `out` and one line naming any problem to `err`, and returns the process exit status
// (0 done, 2 bad input).
int runPairCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runDemoDatabaseCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runImportAccessCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runImportCsvCommand(const QStringList& args, QTextStream& out, QTextStream& err);
