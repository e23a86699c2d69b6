/*
 * Works out each population's relatedness threshold at a percentile. calculate reads Cohorts to go
 * Back, opens its own database connection and calls select, which reads the genetics table into
 * one group of genotype rows per population. count then passes the codes and groups to
 * PairCounting, and takeThreshold turns each population's counts per value into a threshold.
 * Result::thresholds turns the populations into a PopulationThresholds table. When the selection
 * fails or the count is cancelled, the Result carries only its outcome and metric, with no
 * populations.
 */
#include "warnings/RelatednessDistribution.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "files/NumberText.h"
#include "warnings/GeneticsRows.h"
#include "warnings/PercentilePosition.h"

#include <limits>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------
// Thresholds

std::optional<float> RelatednessDistribution::Population::threshold() const {
    if (!thresholdThousandths)
        return std::nullopt;
    // Thousandths become a value in double, e.g. 333 gives 0.333, and are then narrowed to the
    // float that the warning compares.
    return float(double(*thresholdThousandths) / 1000.0);
}

PopulationThresholds RelatednessDistribution::Result::thresholds() const {
    PopulationThresholds table;
    for (const Population& p : populations) {
        // A population without a threshold keeps its row with empty threshold text, so the table
        // has one row per population.
        PopulationThreshold row{p.name, QString()};
        if (const auto t = p.threshold())
            row.setValue(double(*t));
        table.rows.append(row);
    }
    return table;
}

std::optional<quint64> RelatednessDistribution::position(const QString& percentile, quint64 m) {
    return percentilePosition(percentile, m);
}

namespace {

// The threshold of a counted population: the value at the percentile's position among its sorted
// values, empty ones first.
void takeThreshold(RelatednessDistribution::Population& p, const QString& percentile) {
    // Empty values count towards m and sort before every counted value.
    p.values = p.empty;
    for (const auto& [k, pairs] : p.counts)
        p.values += pairs;
    if (p.values < 2) {
        p.thresholdThousandths = 0;
        return;
    }
    // Example: empty 3, counts {250: 2, 500: 5}, so m is 10; percentile 50 gives position 5.
    const auto pos = percentilePosition(percentile, p.values);
    // A percentile that is not a number, or a position that falls among the empty values, leaves
    // the threshold as none.
    if (!pos || *pos < p.empty)
        return;
    quint64 seen = p.empty;
    // std::map walks the values in ascending order, so the running total finds the value that
    // holds the position: in the example, seen goes 3, then 5 (not past 5), then 10, which gives
    // 500.
    for (const auto& [k, pairs] : p.counts) {
        seen += pairs;
        if (seen > *pos) {
            p.thresholdThousandths = k;
            return;
        }
    }
}

} // namespace

RelatednessDistribution::Result
RelatednessDistribution::count(const GenotypeCodes& codes, const QList<Group>& groups,
                               RelatednessMetric metric, const QString& percentile,
                               const Progress& progress, int threads) {
    Result result;
    result.metric = metric;
    // countValues gives nothing when the progress callback cancels.
    const auto counted = PairCounting::countValues(codes, groups, metric, progress, threads);
    if (!counted) {
        result.outcome = Calculation::Cancelled;
        return result;
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        Population p;
        p.name = groups[g].name;
        // The counted results are indexed in the same order as groups.
        p.empty = (*counted)[size_t(g)].empty;
        p.counts = (*counted)[size_t(g)].counts;
        takeThreshold(p, percentile);
        result.populations.append(p);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Selection from the genetics table

RelatednessDistribution::Selection RelatednessDistribution::select(MatingDatabase& db,
                                                                   const DatabaseSettings& settings,
                                                                   int cohortsBack,
                                                                   RelatednessMetric metric) {
    Selection selection;
    const GeneticsRows table = GeneticsRows::read(db, settings);
    selection.codes = table.codes.withoutRows();
    if (table.usePopulation && table.populations.isEmpty()) {
        selection.outcome = Calculation::NoPopulationValues;
        return selection;
    }
    if (table.useCohort && !table.anyCohort) {
        selection.outcome = Calculation::NoCohortValues;
        return selection;
    }
    // Without a population column the window is the latest cohort of the whole table.
    const bool weighAlleles = RelatednessMetrics::usesAlleleFrequencies(metric);
    for (const PopulationRows& population : table.populations) {
        // The second field takes the row count before this population's rows are appended, and end
        // is set afterwards, so each group covers one contiguous run of rows in selection.codes.
        Group g{population.name, selection.codes.rowCount(), 0};
        if (weighAlleles)
            g.frequencies = table.frequencies(population);
        for (const auto& [r, cohort] : population.rows) {
            // With a cohort column, only rows whose cohort is at least the population's latest
            // less cohortsBack are kept; e.g. latest 2020 and back 2 keep cohorts 2018 to 2020.
            // Rows without a cohort are skipped.
            if (table.useCohort &&
                !(cohort && population.latest && *cohort >= *population.latest - cohortsBack))
                continue;
            selection.codes.addRowOf(table.codes, r);
        }
        g.end = selection.codes.rowCount();
        selection.groups.append(g);
    }
    // Populations whose rows all fall outside the window still get a group, with an empty run of
    // rows.
    if (selection.codes.rowCount() == 0)
        selection.outcome = Calculation::NoGenotypedIndividuals;
    return selection;
}

RelatednessDistribution::Result
RelatednessDistribution::calculate(const DatabaseSettings& settings, RelatednessMetric metric,
                                   const QString& percentile, const QString& cohortsBack,
                                   const Progress& progress, int threads) {
    // back stays 0 without a cohort column or when the text does not parse; a number that
    // roundToInt rejects gives the largest int.
    int back = 0;
    if (settings.useCohort) {
        if (const auto v = NumberText::parse(cohortsBack))
            back = NumberText::roundToInt(*v).value_or(std::numeric_limits<int>::max());
    }
    Selection selection;
    {
        // The connection lives only in this block, so it is closed before the pair counting
        // starts.
        MatingDatabase db;
        db.open(settings.databasePath);
        selection = select(db, settings, back, metric);
    }
    if (selection.outcome != Calculation::Calculated) {
        Result result;
        result.outcome = selection.outcome;
        result.metric = metric;
        return result;
    }
    // Only a selection with something to pair reaches the counting.
    return count(selection.codes, selection.groups, metric, percentile, progress, threads);
}

QString RelatednessDistribution::emptyValueText(std::optional<RelatednessMetric> metric) {
    // A missing metric falls through to the estimator wording.
    if (metric == RelatednessMetric::SharedAlleles)
        return QStringLiteral("without a locus scored in both");
    return QStringLiteral("without an estimate (no locus scored in both that the estimator can "
                          "use)");
}

QString RelatednessDistribution::outcomeText(Calculation outcome) {
    switch (outcome) {
    case Calculation::NoGenotypedIndividuals:
        return QStringLiteral("no individual in the calculation has allelic information");
    case Calculation::NoPopulationValues:
        return QStringLiteral("no individual in the genetics table has a population");
    case Calculation::NoCohortValues:
        return QStringLiteral("no individual in the genetics table has a cohort");
    case Calculation::Cancelled:
        return QStringLiteral("cancelled");
    case Calculation::Calculated:
        break;
    }
    // Calculated has no text.
    return QString();
}
