#pragma once

#include <QList>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

// The commands of pairloom-cli. Each takes the arguments after its name, writes its result to
// `out` and one line naming any problem to `err`, and returns the process exit status
// (0 done, 2 bad input). Each answers --help with its own help text.
int runPairCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runDemoDatabaseCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runProposeCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runImportAccessCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runReadTagsCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runThresholdsCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runImportCsvCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runImportGenotypesCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runExportGenotypesCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runReportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runSummaryCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runEffectiveSizeCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runParentageCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runPlanCommand(const QStringList& args, QTextStream& out, QTextStream& err);

struct CliCommand {
    QString name;
    QString summary; // one line for the overview
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

// Every command, in the order the overview lists them.
const QList<CliCommand>& cliCommands();

// The whole tool: `arguments` as the process got them, the program's name first.
int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The exit status once the output is out: a command whose output could not be written all (a
// full disk, a closed pipe) has failed, with one line on `err`, even when it did its work.
// `file` is the C stream beneath `out`, when there is one.
int finishOutput(int status, QTextStream& out, QTextStream& err, std::FILE* file = nullptr);
