#pragma once

#include "files/Result.h"
#include "pairing/RelatednessMetric.h"
#include "warnings/LinkageDisequilibriumNe.h"
#include "warnings/PairCounting.h"

#include <QList>
#include <QString>

#include <optional>

class DatabaseSettings;
class MatingDatabase;
struct GeneticsRows;

// How diverse each population and cohort of the genetics table is, and how related the pairs
// recorded in the matings tables are, season by season, against the pairs as they came.
namespace GeneticSummary {

// One population and cohort, or the population over all its cohorts.
struct GroupRow {
    QString population;           // empty when no population column is used
    std::optional<double> cohort; // none: every cohort ("all")
    qsizetype animals = 0;        // rows of the genetics table
    qsizetype genotyped = 0;      // those with both alleles at one locus or more
    // Loci where two or more of the group have both alleles; the next three are means over them.
    int loci = 0;
    std::optional<double> allelesPerLocus;
    std::optional<double> ho; // observed heterozygosity
    std::optional<double> he; // Nei's unbiased gene diversity
    // Pairs of genotyped animals with a value under the metric, and the mean of their values.
    quint64 pairs = 0;
    std::optional<double> meanRelatedness;

    // 1 - ho / he; none when he is 0 or there is no locus.
    std::optional<double> fis() const;
};

// The effective number of parents of one group's genotyped animals from linkage disequilibrium.
struct EffectiveSizeRow {
    QString population;
    std::optional<double> cohort;
    LinkageDisequilibriumNe::Estimate estimate;
};

struct Groups {
    bool cancelled = false;
    RelatednessMetric metric = RelatednessMetric::SharedAlleles;
    // Per population in ascending order of name: its cohorts ascending, then its "all" row.
    QList<GroupRow> rows;
    // The same groups' Ne from linkage disequilibrium at the default allele frequency cut-off.
    QList<EffectiveSizeRow> effectiveSizes;
};

// The summary of a genetics table read by GeneticsRows::read under `metric`: the proportion of
// shared alleles or an estimator with the allele frequencies of each population over all its
// cohorts, as Proceed takes them. `threads` 0: as many as the machine has cores.
Groups summarise(const GeneticsRows& table, RelatednessMetric metric,
                 const PairProgress& progress = {}, int threads = 0);

// The same on its own connection to the database of `settings`. Database failures throw
// DatabaseError.
Groups calculate(const DatabaseSettings& settings, RelatednessMetric metric,
                 const PairProgress& progress = {}, int threads = 0);

// The Ne from linkage disequilibrium of the groups of the summary's first table, alleles rarer
// than `cutOff` left out.
QList<EffectiveSizeRow> effectiveSizes(const GeneticsRows& table, double cutOff);

// The same on its own connection to the database of `settings`. Database failures throw
// DatabaseError.
QList<EffectiveSizeRow> calculateEffectiveSizes(const DatabaseSettings& settings, double cutOff);

// One season and metric of the matings table.
struct SeasonRow {
    std::optional<int> season; // the year of the date; none: rows without a date
    QString metric;
    int batches = 0;
    quint64 pairs = 0;
    int dams = 0;
    int sires = 0;
    // Each sex's effective number of parents, 1 / sum(q_i^2), q_i a parent's share of the pairs
    // that name a parent of that sex: a parent used in several pairs counts for less than as many
    // parents used once. 0 where no pair names one.
    double effectiveDams = 0.0;
    double effectiveSires = 0.0;
    std::optional<double> meanRelatedness;
    std::optional<double> meanNaturalRelatedness; // the same batches' pairs as they came

    // The effective number of breeders with each parent weighted by its recorded families,
    // 4 Nf Nm / (Nf + Nm); with every parent used once it equals nbSexRatio().
    std::optional<double> nb() const;
    // The effective number of breeders from the sex ratio alone, 4 dams sires / (dams + sires).
    std::optional<double> nbSexRatio() const;
};

// The matings table of `settings`, seasons ascending and "unknown" last, then metrics by name.
// Database failures throw DatabaseError.
QList<SeasonRow> seasons(MatingDatabase& db, const DatabaseSettings& settings);

// CSV as pairloom-cli summary prints it, header line first, each line ended by "\n".
QString groupsCsv(const Groups& groups);
QString seasonsCsv(const QList<SeasonRow>& rows);
// As pairloom-cli effective-size prints it.
QString effectiveSizesCsv(const QList<EffectiveSizeRow>& rows);

// Writes the three tables, the groups, the seasons and the groups' effective sizes, each after
// a blank line, to `path` (replaced whole, or left as it was when a write fails); fails with
// the reason.
Result writeCsv(const QString& path, const Groups& groups, const QList<SeasonRow>& seasons);

// Ne as the tables show it: one decimal, or "inf"; empty where there is none.
QString neText(const std::optional<double>& ne);

// The cohort and season as the tables show them ("all", "unknown" where there is none).
QString cohortText(const std::optional<double>& cohort);
QString seasonText(const std::optional<int>& season);

} // namespace GeneticSummary
