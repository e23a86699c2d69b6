#pragma once

#include <QtGlobal>

#include <optional>

class GenotypeCodes;

// The effective number of parents of one sample of animals from the linkage disequilibrium
// between its loci (Waples, R. S. 2006, Conservation Genetics 7: 167-184; Waples, R. S. & Do, C.
// 2008, Molecular Ecology Resources 8: 753-756): the fewer the parents, the more the alleles of
// unlinked loci go together in their offspring beyond what sampling alone gives.
//
// At each locus the animals with both alleles count. Alleles rarer there than the cut-off are left
// out, and a locus with fewer than two alleles kept takes no part. For each pair of loci, over the
// S animals typed at both, every pair of kept alleles gives Burrows' composite disequilibrium
// Delta and r = Delta / sqrt(var_a var_b) with the homozygote frequencies in the variances; the
// locus pair's r^2 is the mean of those whose variances are not 0. The r^2 of the sample and its
// S are the mean and harmonic mean over locus pairs, weighted by the product of their
// independent alleles, whose sum is the number of independent comparisons.
class LinkageDisequilibriumNe {
public:
    static constexpr double defaultCutOff = 0.02;

    struct Estimate {
        std::optional<double> samples; // S: none when no pair of loci takes part
        int loci = 0;                  // loci with two alleles or more kept
        quint64 comparisons = 0;       // independent comparisons, n
        // The rest is none with fewer than two loci or S below 4. Ne and its bounds may be
        // infinite: drift gives no more disequilibrium than sampling.
        std::optional<double> r2;
        std::optional<double> r2Expected; // from sampling alone, for S
        std::optional<double> ne;
        std::optional<double> neLow; // the 95% interval from the chi-square of r^2 with n
        std::optional<double> neHigh;
    };

    // `cutOff`: alleles with a frequency below it at their locus are left out (0 to 0.5).
    explicit LinkageDisequilibriumNe(double cutOff = defaultCutOff);

    // The estimate from rows [begin, end) of `codes`.
    Estimate estimate(const GenotypeCodes& codes, qsizetype begin, qsizetype end) const;

    // E(r^2) of a sample of `samples` animals from an infinite population.
    static double expectedSampleR2(double samples);
    // Ne from r^2 less its sampling part; infinite when that is 0 or less.
    static double neOf(double driftR2, double samples);

private:
    double m_cutOff;
};
