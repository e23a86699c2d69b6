#pragma once

#include "database/settings/SettingsFolder.h"
#include "ui/WorkProgress.h"
#include "warnings/RelatednessDistribution.h"

#include <QDialog>

#include <memory>
#include <optional>

class FlagSettings;
enum class FlagField;
class PopulationThresholds;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Warning Flag Settings screen: the five warnings with their limits, the calculation and
// view of the relatedness thresholds, Save and Cancel. The values and rules live in
// FlagSettings; this screen shows them and forwards what the operator does. It is created
// once and hidden by Save and Cancel (the close box acts as Cancel).
class WarningSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `popRelVals` is the pairing engine's copy of the thresholds, which Save hands over.
    WarningSettingsDialog(FlagSettings& flags, SettingsFolder folder,
                          PopulationThresholds& popRelVals, Prompter& prompter,
                          QWidget* parent = nullptr);
    ~WarningSettingsDialog() override;

    // Shows the state of FlagSettings (after loading, or a change made elsewhere).
    void refresh();

    // The relatedness metric chosen on the main screen, which a calculation uses.
    void setMetric(RelatednessMetric metric) {
        m_metric = metric;
        refresh();
    }

    // Long calculations show a progress dialog once they have run this long.
    void setProgressDelay(int milliseconds) { m_progress.setDelay(milliseconds); }

    // The distribution of the last calculation of this run, while percValues holds its
    // thresholds.
    const std::optional<RelatednessDistribution::Result>& lastDistribution() const {
        return m_distribution;
    }

public slots:
    // The close box and Escape: as Cancel.
    void reject() override;

signals:
    // Save wrote the settings and hid the screen.
    void flagSettingsSaved();

private:
    void calcDist();
    void viewQuarts();
    void save();
    void applyFocusRequest();
    QWidget* fieldWidget(FlagField field) const;

    FlagSettings& m_flags;
    SettingsFolder m_folder;
    PopulationThresholds& m_popRelVals;
    Prompter& m_prompter;
    std::optional<RelatednessDistribution::Result> m_distribution;
    WorkProgress m_progress;
    RelatednessMetric m_metric = RelatednessMetric::SharedAlleles;

    QCheckBox* m_percentileWarningCheck = nullptr;
    QLabel* m_maxPercentileLabel = nullptr;
    QLineEdit* m_maxPercentileEdit = nullptr;
    QLabel* m_cohortsBackLabel = nullptr;
    QLineEdit* m_cohortsBackEdit = nullptr;
    QPushButton* m_calculateValuesButton = nullptr;
    QPushButton* m_viewValuesButton = nullptr;
    QLabel* m_thresholdsMetricLabel = nullptr;
    QCheckBox* m_minimumLociWarningCheck = nullptr;
    QLabel* m_minimumLociLabel = nullptr;
    QLineEdit* m_minimumLociEdit = nullptr;
    QCheckBox* m_previousMatingWarningCheck = nullptr;
    QCheckBox* m_differentPopulationsWarningCheck = nullptr;
    QCheckBox* m_differentCohortsWarningCheck = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};
