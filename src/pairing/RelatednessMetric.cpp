#include "pairing/RelatednessMetric.h"

using namespace Qt::StringLiterals;

namespace RelatednessMetrics {

QList<RelatednessMetric> all() {
    return {RelatednessMetric::SharedAlleles, RelatednessMetric::QuellerGoodnight,
            RelatednessMetric::LynchRitland, RelatednessMetric::Wang, RelatednessMetric::Ritland};
}

QString displayName(RelatednessMetric metric) {
    switch (metric) {
    case RelatednessMetric::SharedAlleles:
        return u"Proportion of Shared Alleles"_s;
    case RelatednessMetric::QuellerGoodnight:
        return u"Queller and Goodnight (1989)"_s;
    case RelatednessMetric::LynchRitland:
        return u"Lynch and Ritland (1999)"_s;
    case RelatednessMetric::Wang:
        return u"Wang (2002)"_s;
    case RelatednessMetric::Ritland:
        return u"Ritland (1996)"_s;
    }
    return {};
}

QString shortName(RelatednessMetric metric) {
    switch (metric) {
    case RelatednessMetric::SharedAlleles:
        return u"shared"_s;
    case RelatednessMetric::QuellerGoodnight:
        return u"queller-goodnight"_s;
    case RelatednessMetric::LynchRitland:
        return u"lynch-ritland"_s;
    case RelatednessMetric::Wang:
        return u"wang"_s;
    case RelatednessMetric::Ritland:
        return u"ritland"_s;
    }
    return {};
}

std::optional<RelatednessMetric> byName(const QString& name) {
    const QString wanted = name.trimmed();
    for (RelatednessMetric m : all()) {
        if (wanted.compare(displayName(m), Qt::CaseInsensitive) == 0 ||
            wanted.compare(shortName(m), Qt::CaseInsensitive) == 0)
            return m;
    }
    return std::nullopt;
}

QString unknownNameText(const QString& name) {
    QStringList names;
    for (const RelatednessMetric m : all())
        names << u'"' + displayName(m) + u'"';
    return u"unknown metric \"%1\"; the metrics are %2"_s.arg(name, names.join(u", "_s));
}

bool usesAlleleFrequencies(RelatednessMetric metric) {
    return metric != RelatednessMetric::SharedAlleles;
}

} // namespace RelatednessMetrics
