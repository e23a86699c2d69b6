#pragma once

#include "pairing/Genotypes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The alleles seen at one locus in a reference population and how often.
struct LocusFrequencies {
    std::vector<AlleleValue> alleles; // in the order first seen
    std::vector<int> counts;          // copies of each allele
    std::vector<double> frequencies;  // counts / genes
    int genes = 0;                    // allele copies counted (two per genotyped individual)
    // Sums of the frequencies' squares, cubes and fourth powers.
    double a2 = 0.0;
    double a3 = 0.0;
    double a4 = 0.0;

    int alleleCount() const { return static_cast<int>(alleles.size()); }
    // Index of the allele equal to `value` (AlleleValue::sameAs), -1 when it was not seen.
    int indexOf(const AlleleValue& value) const;
};

// Allele frequencies of a reference population, locus by locus. An individual counts at a locus
// when both its alleles there are present; individuals absent from the genetics table count
// nowhere.
class AlleleFrequencies {
public:
    AlleleFrequencies() = default;
    explicit AlleleFrequencies(int lociCount);

    static AlleleFrequencies fromGenotypes(const std::vector<Genotype>& genotypes, int lociCount);
    // From genetics-table rows, each the table's cells in column order.
    static AlleleFrequencies fromRows(const QList<QVariantList>& rows,
                                      const GenotypeLayout& layout);

    void add(const Genotype& genotype);
    // For a reference population read one individual at a time: count() each genotype, then
    // finish() once (add() works every frequency out again after each).
    void count(const Genotype& genotype);
    void finish() { updateAll(); }

    int lociCount() const { return static_cast<int>(m_loci.size()); }
    const LocusFrequencies& locus(int index) const {
        return m_loci[static_cast<std::size_t>(index)];
    }

private:
    void updateAll();
    void addAllele(LocusFrequencies& locus, const AlleleValue& value);
    static void update(LocusFrequencies& locus);

    std::vector<LocusFrequencies> m_loci;
};

// Allele frequencies per database and reference population, computed when first asked for and
// kept while the caller's version of the database's genetics table stays the same. The version is
// any text that changes whenever the genetics table changes (a change counter, a checksum of its
// rows); asking with another version for a database drops everything cached for it.
// Populations compare without regard to letter case; an empty population stands for the whole
// table.
class AlleleFrequencyCache {
public:
    using Compute = std::function<AlleleFrequencies()>;

    std::shared_ptr<const AlleleFrequencies> frequencies(const QString& database,
                                                         const QString& population,
                                                         const QString& version,
                                                         const Compute& compute);
    // Forgets everything cached for `database`.
    void invalidate(const QString& database);
    void clear() { m_entries.clear(); }
    int size() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        QString database;
        QString population; // case-folded
        QString version;
        std::shared_ptr<const AlleleFrequencies> frequencies;
    };
    std::vector<Entry> m_entries;
};
