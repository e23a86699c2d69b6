#pragma once

#include "pairing/GenotypeCodes.h"
#include "pairing/RelatednessMetric.h"
#include "warnings/PairCounting.h"
#include "warnings/PopulationThresholds.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

class DatabaseSettings;
class MatingDatabase;

// The pairwise relatedness distribution of every population and its threshold at a percentile.
//
// Every unordered pair of one population's individuals counts once, its value worked out with the
// relatedness metric chosen. Under the proportion of shared alleles a locus is compared when both
// first alleles are present, and the pair's value is shared / compared alleles; the estimators
// give the pair's estimate with the population's allele frequencies, as Proceed does. Values are
// rounded to three decimals (a half away from zero) and are empty when no locus was compared (no
// estimate). Values are counted per possible value, so memory does not grow with the number of
// pairs.
class RelatednessDistribution {
public:
    // Why nothing was calculated, or that something was.
    enum class Calculation {
        Calculated,
        Cancelled,
        NoGenotypedIndividuals, // no individual of the selection has an allele value
        NoPopulationValues,     // a population column is used and no individual has a population
        NoCohortValues,         // a cohort column is used and no individual has a cohort
    };
    // Why nothing was calculated, as the end of a sentence ("no individual ... has a cohort");
    // "cancelled" after a cancel, empty after a calculation.
    static QString outcomeText(Calculation outcome);
    // What an empty value is under a metric, as the end of "a pair ...": "without a locus scored
    // in both" for the proportion of shared alleles, "without an estimate (...)" otherwise.
    static QString emptyValueText(std::optional<RelatednessMetric> metric);

    struct Population {
        QString name;                     // empty when no population column is used
        quint64 empty = 0;                // pairs without a value, which sort first
        std::map<qint64, quint64> counts; // pairs per value in thousandths, values with pairs only
        quint64 values = 0;               // m: every pair, empty values included
        // The threshold in thousandths: 0 with fewer than two values; none when the value at the
        // percentile is an empty one (the population then gets no percentile warning).
        std::optional<qint64> thresholdThousandths;

        // The threshold as the single-precision value the warning compares; none as above.
        std::optional<float> threshold() const;
    };

    struct Result {
        Calculation outcome = Calculation::Calculated;
        RelatednessMetric metric = RelatednessMetric::SharedAlleles;
        QList<Population> populations; // in ascending order of population name

        // percValues: one row per population; an empty threshold where there is none.
        PopulationThresholds thresholds() const;
    };

    // Called now and then on the calling thread with the pairs counted so far and the pairs in
    // all; answering false cancels the calculation.
    using Progress = PairProgress;

    // The individuals of one population, added in order of population name, and for the
    // estimators the population's allele frequencies.
    using Group = PairGroup;

    // The selection from the genetics table of `settings`: each population with its individuals
    // in the cohort window (its own latest cohort less `cohortsBack`), populations compared without
    // regard to letter case. Individuals without a population take no part when a population
    // column is used, nor those without a cohort when a cohort column is used. For a metric
    // that weighs alleles by their frequency, each group gets the frequencies over every row of
    // its population, whatever the cohort, as Proceed takes them. `outcome` is Calculated when
    // there is something to pair.
    struct Selection {
        Calculation outcome = Calculation::Calculated;
        GenotypeCodes codes{0};
        QList<Group> groups;
    };
    static Selection select(MatingDatabase& db, const DatabaseSettings& settings, int cohortsBack,
                            RelatednessMetric metric = RelatednessMetric::SharedAlleles);

    // Counts the pairs of every group under `metric` and takes each threshold at `percentile`
    // (percent, 0 to 100, as typed). `threads` 0: as many as the machine has cores.
    static Result count(const GenotypeCodes& codes, const QList<Group>& groups,
                        RelatednessMetric metric, const QString& percentile,
                        const Progress& progress = {}, int threads = 0);

    // The whole calculation under `metric` on its own connection to the database of `settings`,
    // with the percentile and Cohorts to go Back as typed (Cohorts to go Back rounded half to
    // even; empty or unused without a cohort column). Database failures throw DatabaseError.
    static Result calculate(const DatabaseSettings& settings, RelatednessMetric metric,
                            const QString& percentile, const QString& cohortsBack,
                            const Progress& progress = {}, int threads = 0);

    // The 0-based position of the value at `percentile` percent among m sorted values:
    // percentile x m / 100 worked out exactly from the decimal text and rounded half to even,
    // at most m - 1. None when the text is not a number from 0 to 100.
    static std::optional<quint64> position(const QString& percentile, quint64 m);
};
