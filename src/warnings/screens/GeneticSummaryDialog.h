#pragma once

#include "database/settings/DatabaseSettings.h"
#include "pairing/RelatednessMetric.h"
#include "ui/WorkProgress.h"
#include "warnings/GeneticSummary.h"

#include <QDialog>

class FileChooser;
class Prompter;
class QChart;
class QTableWidget;

// Options > Genetic Summary: per population and cohort how diverse the broodstock is and how
// related, with charts by cohort, and per season the recorded matings against the pairs as they
// came; the effective number of parents of each cohort from linkage disequilibrium beside the
// effective number of breeders of each season. The work is GeneticSummary's; the screen shows it
// and exports it.
class GeneticSummaryDialog : public QDialog {
    Q_OBJECT
public:
    GeneticSummaryDialog(const DatabaseSettings& settings, RelatednessMetric metric,
                         Prompter& prompter, FileChooser& chooser, QWidget* parent = nullptr);

    // Works the summary out, with a progress dialog and Cancel when it takes a while. False when
    // cancelled or when the database failed (the failure has been shown).
    bool calculate();
    // Asks for a file and writes both tables to it as CSV.
    void exportCsv();

    const GeneticSummary::Groups& groups() const { return m_groups; }
    const QList<GeneticSummary::SeasonRow>& seasons() const { return m_seasons; }
    QChart* heterozygosityChart() const { return m_heterozygosity; }
    QChart* relatednessChart() const { return m_relatedness; }
    QChart* seasonsChart() const { return m_seasonChart; }
    QChart* effectiveSizeChart() const { return m_effectiveSizeChart; }

private:
    void showGroups();
    void showCharts();
    void showEffectiveSizeChart();

    const DatabaseSettings& m_settings;
    RelatednessMetric m_metric;
    Prompter& m_prompter;
    FileChooser& m_chooser;
    GeneticSummary::Groups m_groups;
    QList<GeneticSummary::SeasonRow> m_seasons;
    QTableWidget* m_summaryTable = nullptr;
    QChart* m_heterozygosity = nullptr;
    QChart* m_relatedness = nullptr;
    QChart* m_seasonChart = nullptr;
    QChart* m_effectiveSizeChart = nullptr;
    WorkProgress m_progress;
};
