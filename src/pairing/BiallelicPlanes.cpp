/*
 * Decides which loci suit the three-plane dosage packing, fills the planes row by row from the
 * genotype codes, and picks at run time the population-count routine used to compare two rows.
 */
#include "pairing/BiallelicPlanes.h"

bool BiallelicPlanes::packable(const GenotypeCodes& codes, int locus) {
    // Genotype code 0 is the uncalled genotype, so the check starts at 1.
    for (int g = 1; g < codes.genotypeCount(locus); ++g) {
        const auto [a, b] = codes.alleles(locus, std::uint32_t(g));
        // A code above 2 is a third allele; b == 0 is a genotype that has its first allele without
        // its second, which no dosage can express.
        if (a > 2 || b > 2 || b == 0)
            return false;
    }
    return true;
}

void BiallelicPlanes::splitLoci(const GenotypeCodes& codes, std::vector<int>& packed,
                                std::vector<int>& general) {
    packed.clear();
    general.clear();
    for (int l = 0; l < codes.lociCount(); ++l)
        (packable(codes, l) ? packed : general).push_back(l);
}

BiallelicPlanes::BiallelicPlanes(const GenotypeCodes& codes, const std::vector<int>& loci)
    : m_loci(int(loci.size()))
    , m_words((m_loci + 63) / 64)
    , m_bits(size_t(codes.rowCount()) * size_t(3 * m_words), 0) {
    for (qsizetype r = 0; r < codes.rowCount(); ++r) {
        std::uint64_t* out = m_bits.data() + size_t(r) * size_t(3 * m_words);
        for (int k = 0; k < m_loci; ++k) {
            const int dosage = dosageOf(codes, r, loci[size_t(k)]);
            if (dosage < 0)
                continue;
            const std::uint64_t bit = std::uint64_t{1} << (k % 64);
            // Each group of 64 loci takes three consecutive words (called, low, high); for
            // example, k = 70 lands in group 1 at bit 6.
            std::uint64_t* word = out + 3 * (k / 64);
            word[0] |= bit;
            if (dosage >= 1)
                word[1] |= bit;
            if (dosage == 2)
                word[2] |= bit;
        }
    }
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Built with the popcnt instruction enabled so that the inlined count uses it; it is reached only
// after fastestShared has checked that the processor supports it.
__attribute__((target("popcnt"))) BiallelicPlanes::Shared
sharedWithPopcnt(const std::uint64_t* x, const std::uint64_t* y, int words) {
    return BiallelicPlanes::shared(x, y, words);
}
#endif

} // namespace

BiallelicPlanes::SharedFunction BiallelicPlanes::fastestShared() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("popcnt"))
        return sharedWithPopcnt;
#endif
    return shared;
}

int BiallelicPlanes::dosage(qsizetype r, int k) const {
    const std::uint64_t* word = row(r) + 3 * (k / 64);
    const int bit = k % 64;
    if (!((word[0] >> bit) & 1u))
        return -1;
    // Dosage is low plus high: 0, 1 or 2 (both bits set for 2).
    return int((word[1] >> bit) & 1u) + int((word[2] >> bit) & 1u);
}
