#pragma once

#include "core/Refusal.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/SettingsFolder.h"
#include "entry/ProceedAction.h"
#include "entry/SpawnDayPlanner.h"
#include "pairing/RelatednessMetric.h"
#include "warnings/GeneticSummary.h"
#include "warnings/MetricSettings.h"
#include "warnings/PopulationThresholds.h"
#include "warnings/RelatednessDistribution.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FlagSettings;
class MatingDesign;
struct ReportDocument;

// One settings folder, opened once through one loader, and the program's tasks on it. Each task
// answers with its result or a Refusal; nothing here asks the operator or shows anything, so the
// screens and pairloom-cli read a fault the same way.
class Workspace {
public:
    // What a task needs of the database settings: the genetics side only (thresholds, summary),
    // or the matings table as well (propose, report, the seasons).
    enum class Needs { Genetics, Matings };

    explicit Workspace(SettingsFolder folder);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Reads "dbase_settings.plf" and matches it against its database on the workspace's own
    // connection, which stays open. A task that only reads creates nothing in the database.
    // The refusal says what is at fault: the settings file (missing, damaged, or mapping what the
    // database does not hold) or the database (cannot be opened).
    std::optional<Refusal> open(Needs needs);

    const SettingsFolder& folder() const { return m_folder; }
    const DatabaseSettings& settings() const { return m_settings; }
    MatingDatabase& database() { return m_db; }
    // "metric_settings.plf": the metric chosen on the main screen and the thresholds' metric.
    MetricSettings metrics() const { return MetricSettings::read(m_folder); }

    // Calculate Relatedness Values: per population the threshold at `maxPerc` (Maximum
    // Percentile), comparing each cohort with `cohortsBack` earlier ones; empty texts take the
    // warning settings' values.
    struct ThresholdRequest {
        RelatednessMetric metric = RelatednessMetrics::defaultMetric;
        std::optional<QString> maxPerc;
        std::optional<QString> cohortsBack;
    };
    TaskResult<RelatednessDistribution::Result> thresholds(const ThresholdRequest& request);
    // Writes the thresholds and the metric they were calculated with, together or not at all.
    std::optional<Refusal> saveThresholds(const PopulationThresholds& thresholds,
                                          RelatednessMetric metric);

    // The Genetic Summary: per population and cohort, and the matings table season by season.
    TaskResult<GeneticSummary::Groups> summarize(RelatednessMetric metric);
    TaskResult<QList<GeneticSummary::SeasonRow>> seasons();
    // The effective number of parents from linkage disequilibrium per summary group, alleles
    // rarer than `cutOff` at their locus left out.
    TaskResult<QList<GeneticSummary::EffectiveSizeRow>> effectiveSizes(double cutOff);

    // The Batch Report of `batch`, or of the newest batch when none is given.
    TaskResult<ReportDocument> report(std::optional<qint64> batch);

    // Proceed without a screen: the animals placed as the Individual Input screen places them,
    // then paired as Proceed pairs them, under the warning settings of the folder.
    struct ProposeRequest {
        const MatingDesign* design = nullptr;
        QStringList females;
        QStringList males;
        QStringList familyIds; // one per female position
        bool optimize = true;
        RelatednessMetric metric = RelatednessMetrics::defaultMetric;
    };
    TaskResult<ProceedProposal> propose(const ProposeRequest& request);

    // The whole spawn day planned at once, under the warning settings of the folder when there
    // are any (without them no warning is on).
    TaskResult<SpawnDayPlan> planSpawnDay(SpawnDayRequest request);

private:
    std::optional<Refusal> loadWarnings();
    QString settingsFilePath(const QString& file) const;

    SettingsFolder m_folder;
    DatabaseSettings m_settings;
    MatingDatabase m_db;
    std::unique_ptr<FlagSettings> m_flags;
    PopulationThresholds m_thresholds;
};
