/*
 * Connects the main screen's request to plan a spawn day to a handler that first checks that a
 * genetics table is named, then builds the dialog's context and runs the dialog modally. When a
 * tag router is given, prompts go through a TagHoldingPrompter that wraps the caller's prompter,
 * and the context receives whichever of the two is in use.
 */
#include "app/SpawnDayPlanHook.h"

#include "app/MainWindow.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/TagRouter.h"
#include "entry/screens/SpawnDayPlanDialog.h"
#include "ui/Prompter.h"
#include "warnings/MetricSettings.h"

#include <optional>

void connectSpawnDayPlan(MainWindow& window, const DatabaseSettings& settings,
                         const FlagSettings& flags, const PopulationThresholds& thresholds,
                         const SettingsFolder& folder, Prompter& prompter, FileChooser& chooser,
                         TagRouter* router) {
    // Every argument is captured by reference, so each must outlive the window's connection; only
    // `router` is copied, as a pointer.
    QObject::connect(&window, &MainWindow::spawnDayPlanRequested, &window, [&, router] {
        // Without a genetics table, the dialog is never built and the user is only told what to
        // set first.
        if (settings.geneticsTable.isEmpty()) {
            prompter.inform(QStringLiteral("Plan the Spawn Day"),
                            QStringLiteral("Specify the genetics table in the Database Settings "
                                           "first."));
            return;
        }
        // The holding prompter lives in this scope, so it stays alive until the dialog's exec
        // returns.
        std::optional<TagHoldingPrompter> holding;
        if (router)
            holding.emplace(prompter, *router);
        const SpawnDayPlanDialog::Context context{settings,
                                                  flags,
                                                  thresholds,
                                                  window.chosenMetric(),
                                                  MetricSettings::read(folder).thresholdsMetric,
                                                  window.board(),
                                                  holding ? *holding : prompter,
                                                  chooser};
        SpawnDayPlanDialog dialog(context, &window);
        dialog.setTagRouter(router, [&window] { return window.includePrefix(); });
        // When load() fails, exec is skipped and the dialog is never shown.
        if (dialog.load())
            dialog.exec();
    });
}
