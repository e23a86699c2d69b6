#pragma once

#include "pairing/AlleleFrequencies.h"
#include "pairing/GenotypeCodes.h"
#include "pairing/RelatednessMetric.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Rows of a GenotypeCodes that pair with each other: every unordered pair of them counts once.
// For a metric that weighs alleles by their frequency, the reference frequencies of the group.
struct PairGroup {
    QString name;
    qsizetype begin = 0;
    qsizetype end = 0;
    AlleleFrequencies frequencies = {};
};

// Called now and then on the calling thread with the pairs counted so far and the pairs in all;
// answering false cancels the count.
using PairProgress = std::function<bool(qint64 done, qint64 total)>;

// One group's pairs per value rounded to thousandths; pairs without a value apart.
struct PairValueCounts {
    quint64 empty = 0;
    std::map<qint64, quint64> counts; // values with pairs only
};

// One group's pairs with a value, and the sum of their unrounded values.
struct PairValueSums {
    quint64 empty = 0;
    quint64 pairs = 0;
    double sum = 0.0;
};

// The value of every pair of every group under a relatedness metric, on several threads. Under
// the proportion of shared alleles a locus is compared when both first alleles are present, and
// the pair's value is shared / compared alleles (none when nothing was compared); the estimators
// give the pair's estimate with the group's allele frequencies, as Proceed does. Results come per
// group in the order given; none when cancelled. `threads` 0: as many as the machine has cores.
namespace PairCounting {

std::optional<std::vector<PairValueCounts>>
countValues(const GenotypeCodes& codes, const QList<PairGroup>& groups, RelatednessMetric metric,
            const PairProgress& progress = {}, int threads = 0);

std::optional<std::vector<PairValueSums>>
sumValues(const GenotypeCodes& codes, const QList<PairGroup>& groups, RelatednessMetric metric,
          const PairProgress& progress = {}, int threads = 0);

} // namespace PairCounting
