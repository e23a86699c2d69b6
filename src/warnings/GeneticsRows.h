#pragma once

#include "database/engine/MatingDatabase.h"
#include "pairing/AlleleFrequencies.h"
#include "pairing/GenotypeCodes.h"
#include "pairing/Genotypes.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class DatabaseSettings;

// The rows of one population of the genetics table.
struct PopulationRows {
    QString name;                 // empty when no population column is used
    std::optional<double> latest; // its latest cohort, when a cohort column is used
    // Rows of GeneticsRows::codes in table order, each with its cohort (none without one).
    QList<std::pair<qsizetype, std::optional<double>>> rows;
};

// The genetics table of the database settings read whole, its rows grouped by population as the
// relatedness work groups them: populations compare without regard to letter case, and the first
// spelling in code-point order names one. Rows without a population take no part when a
// population column is used; without one, every row is in one population with an empty name.
// The rows are read one at a time and kept as allele codes only, so that a panel of hundreds of
// loci takes little more memory than its table on disk.
struct GeneticsRows {
    GenotypeCodes codes{0};            // the rows that take part, in table order
    QList<PopulationRows> populations; // in ascending order of name, letter case ignored
    bool usePopulation = false;
    bool useCohort = false;
    bool anyCohort = false; // a row of a population has a cohort
    GenotypeLayout layout;

    // Database failures throw DatabaseError.
    static GeneticsRows read(MatingDatabase& db, const DatabaseSettings& settings);

    // The allele frequencies over every row of a population, whatever the cohort, as Proceed
    // takes them for the estimators.
    AlleleFrequencies frequencies(const PopulationRows& population) const;
};
