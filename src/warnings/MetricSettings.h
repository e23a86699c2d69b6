#pragma once

#include "files/LineFile.h"
#include "pairing/RelatednessMetric.h"

#include <QString>

#include <optional>

class PopulationThresholds;
class SettingsFolder;

// The relatedness metric chosen on the main screen and the metric the saved population thresholds
// were calculated with, kept beside the flag settings in "metric_settings.plf": one display name a
// line, the chosen metric first. The file is replaced atomically and read leniently: a missing
// file or line gives the defaults, an unknown name on the first line "Proportion of Shared
// Alleles".
struct MetricSettings {
    static inline const QString fileName = QStringLiteral("metric_settings.plf");

    RelatednessMetric chosen = RelatednessMetrics::defaultMetric;
    // Thresholds saved before the file existed were calculated with the proportion of shared
    // alleles; none when the file names a metric this program does not know.
    std::optional<RelatednessMetric> thresholdsMetric = RelatednessMetric::SharedAlleles;

    static MetricSettings read(const SettingsFolder& folder);
    static MetricSettings fromFileBytes(const QByteArray& bytes);
    Result write(const SettingsFolder& folder) const;
    // The file's lines as written, for a save together with other files.
    QStringList fileLines() const;

    // The threshold file and this file of `folder`, to be written together: `thresholds` with
    // the metric they were calculated with, the chosen metric left as the folder has it.
    static QList<LineFile::FileLines> thresholdFiles(const SettingsFolder& folder,
                                                     const PopulationThresholds& thresholds,
                                                     std::optional<RelatednessMetric> metric);

    // True when the thresholds were calculated with the chosen metric, so that the percentile
    // warning and the threshold view may use them.
    bool thresholdsFitChosen() const { return thresholdsMetric == chosen; }
    // What the operator is told when they do not: the thresholds are not used and need a new
    // calculation.
    QString thresholdsMismatchText() const;
    static QString thresholdsMismatchTitle() { return QStringLiteral("Thresholds Not Used"); }
    // A thresholds' metric as the texts name it: its name in quotes, or "another metric" for one
    // this program does not know.
    static QString quotedMetric(std::optional<RelatednessMetric> metric);

    friend bool operator==(const MetricSettings&, const MetricSettings&) = default;
};
