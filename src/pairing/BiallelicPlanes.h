#pragma once

#include "pairing/GenotypeCodes.h"

#include <QtGlobal>

#include <bit>
#include <cstdint>
#include <vector>

// The loci of a GenotypeCodes that have at most two alleles in the data, packed for counting a
// word of 64 loci at a time. A genotype there is its dosage d, the copies of the locus's second
// allele code (0, 1 or 2), held in three bit planes per individual:
//   called: the genotype takes part (see isCalled),
//   low:    d >= 1,
//   high:   d == 2,
// so that |dx - dy| = (low_x ^ low_y) + (high_x ^ high_y) and two genotypes share
// 2 - |dx - dy| alleles. Loci with more alleles, or with a genotype of one allele alone, stay
// on the general path.
class BiallelicPlanes {
public:
    // Whether a locus can be packed: at most two allele codes, and every genotype with its first
    // allele has its second.
    static bool packable(const GenotypeCodes& codes, int locus);
    // The loci that can be packed, in locus order, and the others.
    static void splitLoci(const GenotypeCodes& codes, std::vector<int>& packed,
                          std::vector<int>& general);

    // The rule for a packed locus: a genotype takes part in a comparison when it was called. A
    // pair is compared at a packed locus when both genotypes take part.
    static bool isCalled(const GenotypeCodes& codes, qsizetype row, int locus) {
        return codes.code(row, locus) != 0;
    }

    // A row's dosage at a packable locus, the copies of allele code 2 (allele codes are numbered
    // from 1 in the order first seen); -1 when the genotype was not called.
    static int dosageOf(const GenotypeCodes& codes, qsizetype row, int locus) {
        if (!isCalled(codes, row, locus))
            return -1;
        const auto [a, b] = codes.alleles(locus, codes.code(row, locus));
        return (a == 2 ? 1 : 0) + (b == 2 ? 1 : 0);
    }

    BiallelicPlanes() = default;
    BiallelicPlanes(const GenotypeCodes& codes, const std::vector<int>& loci);

    int lociCount() const { return m_loci; }
    int words() const { return m_words; }
    // Row r's planes: `words()` words each of called, low and high, interleaved by word.
    const std::uint64_t* row(qsizetype r) const {
        return m_bits.data() + size_t(r) * size_t(3 * m_words);
    }
    // A row's dosage at packed locus k; -1 when it was not called.
    int dosage(qsizetype r, int k) const;

    // Loci compared and alleles shared by rows x and y over the packed loci.
    struct Shared {
        int compared = 0;
        int shared = 0;
    };
    static Shared shared(const std::uint64_t* x, const std::uint64_t* y, int words) {
        int compared = 0, differ = 0;
        for (int w = 0; w < words; ++w, x += 3, y += 3) {
            const std::uint64_t both = x[0] & y[0];
            compared += std::popcount(both);
            differ += std::popcount((x[1] ^ y[1]) & both) + std::popcount((x[2] ^ y[2]) & both);
        }
        return {compared, 2 * compared - differ};
    }
    // The same with the processor's own population count where it has one (the build targets
    // the x86-64 baseline, whose std::popcount is a library call).
    using SharedFunction = Shared (*)(const std::uint64_t*, const std::uint64_t*, int);
    static SharedFunction fastestShared();

private:
    int m_loci = 0;
    int m_words = 0;
    std::vector<std::uint64_t> m_bits;
};
