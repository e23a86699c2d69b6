/*
 * Counts per locus how often each allele occurs in a set of genotypes and derives each allele's
 * frequency together with the sums of the frequencies' squares, cubes and fourth powers. Builders
 * call count() for every genotype and then updateAll() once; add() does both for a single
 * genotype. AlleleFrequencyCache keeps one result per database and case-folded population, shared
 * through shared_ptr, and drops results of another genetics-table version before each lookup.
 */
#include "pairing/AlleleFrequencies.h"

#include <algorithm>

// A linear search by sameAs(); -1 when the allele is new at this locus.
int LocusFrequencies::indexOf(const AlleleValue& value) const {
    for (std::size_t i = 0; i < alleles.size(); ++i) {
        if (alleles[i].sameAs(value))
            return static_cast<int>(i);
    }
    return -1;
}

// A negative count gives no loci.
AlleleFrequencies::AlleleFrequencies(int lociCount)
    : m_loci(static_cast<std::size_t>(std::max(lociCount, 0))) {}

AlleleFrequencies AlleleFrequencies::fromGenotypes(const std::vector<Genotype>& genotypes,
                                                   int lociCount) {
    AlleleFrequencies f(lociCount);
    for (const Genotype& g : genotypes)
        f.count(g);
    f.updateAll();
    return f;
}

AlleleFrequencies AlleleFrequencies::fromRows(const QList<QVariantList>& rows,
                                              const GenotypeLayout& layout) {
    AlleleFrequencies f(layout.lociCount);
    for (const QVariantList& row : rows)
        f.count(genotypeOfRow(row, layout));
    f.updateAll();
    return f;
}

void AlleleFrequencies::add(const Genotype& genotype) {
    count(genotype);
    updateAll();
}

void AlleleFrequencies::updateAll() {
    for (LocusFrequencies& locus : m_loci)
        update(locus);
}

// A locus counts only when both its alleles are present, so genes stays twice the number of
// genotypes counted there. Example: A/A and A/B give counts A=3, B=1 and genes 4. Alleles keep the
// order they were first seen in.
void AlleleFrequencies::count(const Genotype& genotype) {
    if (genotype.absent)
        return;
    const int loci = std::min(lociCount(), genotype.lociCount());
    for (int l = 0; l < loci; ++l) {
        const AlleleValue& a = genotype.alleles[static_cast<std::size_t>(2 * l)];
        const AlleleValue& b = genotype.alleles[static_cast<std::size_t>(2 * l + 1)];
        if (!a.isPresent() || !b.isPresent())
            continue;
        LocusFrequencies& locus = m_loci[static_cast<std::size_t>(l)];
        addAllele(locus, a);
        addAllele(locus, b);
        locus.genes += 2;
    }
}

void AlleleFrequencies::addAllele(LocusFrequencies& locus, const AlleleValue& value) {
    const int i = locus.indexOf(value);
    if (i >= 0) {
        ++locus.counts[static_cast<std::size_t>(i)];
        return;
    }
    locus.alleles.push_back(value);
    locus.counts.push_back(1);
}

// Continuing the example, p is 0.75 and 0.25, so a2=0.625, a3=0.4375 and a4=0.3203125. A locus
// without counted genes has no counts, so the loop divides nothing by zero.
void AlleleFrequencies::update(LocusFrequencies& locus) {
    locus.frequencies.resize(locus.counts.size());
    locus.a2 = locus.a3 = locus.a4 = 0.0;
    for (std::size_t i = 0; i < locus.counts.size(); ++i) {
        const double p = static_cast<double>(locus.counts[i]) / static_cast<double>(locus.genes);
        locus.frequencies[i] = p;
        locus.a2 += p * p;
        locus.a3 += p * p * p;
        locus.a4 += p * p * p * p;
    }
}

std::shared_ptr<const AlleleFrequencies>
AlleleFrequencyCache::frequencies(const QString& database, const QString& population,
                                  const QString& version, const Compute& compute) {
    const QString key = population.toCaseFolded();
    // Entries computed from another version of this database's genetics table are stale.
    std::erase_if(m_entries,
                  [&](const Entry& e) { return e.database == database && e.version != version; });
    for (const Entry& e : m_entries) {
        if (e.database == database && e.population == key)
            return e.frequencies;
    }
    // compute() runs only on a miss; a caller keeps its shared result even after invalidate()
    // drops the entry.
    auto computed = std::make_shared<const AlleleFrequencies>(compute());
    m_entries.push_back(Entry{database, key, version, computed});
    return computed;
}

void AlleleFrequencyCache::invalidate(const QString& database) {
    std::erase_if(m_entries, [&](const Entry& e) { return e.database == database; });
}
