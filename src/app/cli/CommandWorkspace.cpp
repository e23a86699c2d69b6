/*
 * Helpers for the commands that open a Workspace. openWorkspace calls Workspace::open and, on a
 * Refusal, turns it into an exit status through printRefusal. metricOption defines --metric, and
 * chooseMetric resolves that option against the metric the workspace already holds as chosen.
 */
#include "app/cli/CommandWorkspace.h"

#include "app/cli/CommandLine.h"

using namespace Qt::StringLiterals;

int printRefusal(const CommandLine& commandLine, const Refusal& refusal, QTextStream& err) {
    // Bad input goes through commandLine.refuse, so it is reported like any other option error.
    // Every other kind is printed after the command's name and ends with status 1.
    if (refusal.kind == Refusal::Kind::BadInput)
        return commandLine.refuse(err, refusal.line());
    err << commandLine.command() << ": " << refusal.line() << Qt::endl;
    return 1;
}

std::optional<int> openWorkspace(const CommandLine& commandLine, Workspace& workspace,
                                 Workspace::Needs needs, QTextStream& err) {
    // open() yields a Refusal only when it failed, so an empty optional lets the caller go on.
    if (const auto refused = workspace.open(needs))
        return printRefusal(commandLine, *refused, err);
    return std::nullopt;
}

QCommandLineOption metricOption() {
    return QCommandLineOption(
        u"metric"_s,
        u"The relatedness metric: \"shared\" (Proportion of Shared Alleles), "
        u"\"queller-goodnight\", \"lynch-ritland\", \"wang\" or \"ritland\"; the names of "
        u"the main screen work too (default: the metric chosen on the main screen)."_s,
        u"NAME"_s);
}

std::optional<int> chooseMetric(const CommandLine& commandLine, const QCommandLineOption& option,
                                const Workspace& workspace, RelatednessMetric& chosen,
                                QTextStream& err) {
    // Set before the option is looked at, so `chosen` holds the main screen's metric whenever
    // --metric is absent and nothing is returned.
    chosen = workspace.metrics().chosen;
    const QCommandLineParser& parser = commandLine.parser();
    if (!parser.isSet(option))
        return std::nullopt;
    const auto named = RelatednessMetrics::byName(parser.value(option));
    if (!named)
        return commandLine.refuse(err, RelatednessMetrics::unknownNameText(parser.value(option)));
    chosen = *named;
    return std::nullopt;
}
