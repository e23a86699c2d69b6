#pragma once

#include <QList>
#include <QString>

#include <optional>

// The relatedness measures the pairing can minimise, in the order the metric selector lists them.
enum class RelatednessMetric {
    SharedAlleles,    // proportion of shared alleles, the program's original measure
    QuellerGoodnight, // Queller and Goodnight (1989)
    LynchRitland,     // Lynch and Ritland (1999)
    Wang,             // Wang (2002)
    Ritland,          // Ritland (1996)
};

namespace RelatednessMetrics {

// Every metric, "Proportion of Shared Alleles" first.
QList<RelatednessMetric> all();

// The metric chosen when nothing else is: "Proportion of Shared Alleles".
constexpr RelatednessMetric defaultMetric = RelatednessMetric::SharedAlleles;

// The name shown in the metric selector and recorded in the matings tables.
QString displayName(RelatednessMetric metric);

// A short name for the command line ("shared", "queller-goodnight", "lynch-ritland", "wang",
// "ritland").
QString shortName(RelatednessMetric metric);

// The metric with this display name or short name, letter case ignored.
std::optional<RelatednessMetric> byName(const QString& name);

// The refusal of a name that is no metric's, listing the metrics.
QString unknownNameText(const QString& name);

// True for the estimators that weigh alleles by their frequency in a reference population.
bool usesAlleleFrequencies(RelatednessMetric metric);

} // namespace RelatednessMetrics
