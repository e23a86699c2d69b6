#include "app/SpawnDayPlanHook.h"

#include "app/MainWindow.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/screens/SpawnDayPlanDialog.h"
#include "ui/Prompter.h"
#include "warnings/MetricSettings.h"

void connectSpawnDayPlan(MainWindow& window, const DatabaseSettings& settings,
                         const FlagSettings& flags, const PopulationThresholds& thresholds,
                         const SettingsFolder& folder, Prompter& prompter, FileChooser& chooser) {
    QObject::connect(&window, &MainWindow::spawnDayPlanRequested, &window, [&] {
        if (settings.geneticsTable.isEmpty()) {
            prompter.inform(QStringLiteral("Plan the Spawn Day"),
                            QStringLiteral("Specify the genetics table in the Database Settings "
                                           "first."));
            return;
        }
        const SpawnDayPlanDialog::Context context{settings,
                                                  flags,
                                                  thresholds,
                                                  window.chosenMetric(),
                                                  MetricSettings::read(folder).thresholdsMetric,
                                                  window.board(),
                                                  prompter,
                                                  chooser};
        SpawnDayPlanDialog dialog(context, &window);
        if (dialog.load())
            dialog.exec();
    });
}
