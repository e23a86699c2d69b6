/*
 * Loads the database settings for the genetics commands without asking the operator anything, and
 * resolves --metric against the metric saved in the settings folder. The load uses a local
 * MatingDatabase and an UnattendedPrompter. The prompter's first text serves as the reason when
 * the loader gives none.
 */
#include "app/cli/GeneticsSettings.h"

#include "app/cli/CommandLine.h"
#include "app/cli/UnattendedPrompter.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/MetricSettings.h"

using namespace Qt::StringLiterals;

std::optional<int> loadGeneticsSettings(const CommandLine& commandLine,
                                        const SettingsFolder& folder, DatabaseSettings& settings,
                                        QTextStream& err) {
    UnattendedPrompter prompter;
    MatingDatabase db; // closed again before the calculation opens its own
    DbaseSettingsLoad load = loadDbaseSettings(folder, db, prompter);
    settings = std::move(load.settings);
    const Result& loaded = load.result;
    // A failed load is still accepted when the settings it did yield pass the Quart check of
    // checkDbase. The command is refused only when both the load and the check fail.
    if (!loaded && !checkDbase(settings, DbaseCheck::Quart)) {
        // The loader's own error wins. Without one, the prompter's first text explains the
        // failure, and with neither the line ends after "incomplete".
        const QString why = loaded.error.isEmpty() ? prompter.firstText() : loaded.error;
        return commandLine.refuse(err, u"the database settings in "_s + folder.path() +
                                           u" are missing or incomplete"_s +
                                           (why.isEmpty() ? QString() : u": "_s + why));
    }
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
                                const SettingsFolder& folder, RelatednessMetric& chosen,
                                QTextStream& err) {
    // The saved choice is read before the option, so `chosen` holds it whenever --metric is
    // absent.
    chosen = MetricSettings::read(folder).chosen;
    const QCommandLineParser& parser = commandLine.parser();
    if (!parser.isSet(option))
        return std::nullopt;
    const auto named = RelatednessMetrics::byName(parser.value(option));
    if (!named)
        return commandLine.refuse(err, RelatednessMetrics::unknownNameText(parser.value(option)));
    chosen = *named;
    return std::nullopt;
}
