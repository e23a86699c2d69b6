/*
 * Maps each relatedness metric to its display name and short name through one table, names, whose
 * row order is the order all() returns and unknownNameText lists. Every lookup walks that table
 * row by row. byName accepts either name, trimmed and matched case-insensitively.
 */
#include "pairing/RelatednessMetric.h"

using namespace Qt::StringLiterals;

namespace RelatednessMetrics {

namespace {

struct Names {
    RelatednessMetric metric;
    const char16_t* display;
    const char16_t* shortName;
};

// Every metric in the metric selector's order, with the names it goes by.
constexpr Names names[] = {
    {RelatednessMetric::SharedAlleles, u"Proportion of Shared Alleles", u"shared"},
    {RelatednessMetric::QuellerGoodnight, u"Queller and Goodnight (1989)", u"queller-goodnight"},
    {RelatednessMetric::LynchRitland, u"Lynch and Ritland (1999)", u"lynch-ritland"},
    {RelatednessMetric::Wang, u"Wang (2002)", u"wang"},
    {RelatednessMetric::Ritland, u"Ritland (1996)", u"ritland"},
};

// A linear search. A metric missing from the table falls back to the first row, so displayName and
// shortName still return one of the listed names.
const Names& namesOf(RelatednessMetric metric) {
    for (const Names& n : names) {
        if (n.metric == metric)
            return n;
    }
    return names[0];
}

} // namespace

QList<RelatednessMetric> all() {
    QList<RelatednessMetric> metrics;
    for (const Names& n : names)
        metrics << n.metric;
    return metrics;
}

QString displayName(RelatednessMetric metric) {
    return QString::fromUtf16(namesOf(metric).display);
}

QString shortName(RelatednessMetric metric) {
    return QString::fromUtf16(namesOf(metric).shortName);
}

std::optional<RelatednessMetric> byName(const QString& name) {
    // Surrounding spaces are dropped, so " Wang " matches. The first row whose display name or
    // short name equals the text wins.
    const QString wanted = name.trimmed();
    for (const Names& n : names) {
        if (wanted.compare(QString::fromUtf16(n.display), Qt::CaseInsensitive) == 0 ||
            wanted.compare(QString::fromUtf16(n.shortName), Qt::CaseInsensitive) == 0)
            return n.metric;
    }
    return std::nullopt;
}

QString unknownNameText(const QString& name) {
    QStringList listed;
    for (const Names& n : names)
        listed << u'"' + QString::fromUtf16(n.display) + u'"';
    // Only display names are listed. For "foo" this gives: unknown metric "foo"; the metrics are
    // "Proportion of Shared Alleles", "Queller and Goodnight (1989)", and so on through "Ritland
    // (1996)".
    return u"unknown metric \"%1\"; the metrics are %2"_s.arg(name, listed.join(u", "_s));
}

bool usesAlleleFrequencies(RelatednessMetric metric) {
    return metric != RelatednessMetric::SharedAlleles;
}

} // namespace RelatednessMetrics
