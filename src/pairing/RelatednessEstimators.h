#pragma once

#include "pairing/AlleleFrequencies.h"
#include "pairing/Genotypes.h"
#include "pairing/PairingSearch.h"
#include "pairing/RelatednessMetric.h"

#include <QtGlobal>

#include <array>

// Pairwise relatedness estimators that weigh shared alleles by their frequency in a reference
// population. Each returns r for the pair, unrounded; r is about 0 for unrelated animals, 0.5 for
// full sibs and 1 for identical genotypes, and can be negative.
//
// A locus takes part for a pair when both animals have both alleles there, every one of the four
// alleles occurs in the reference population at that locus, and the locus has at least two
// alleles there (a monomorphic locus carries no information, and all four estimators give it no
// weight). An animal absent from the genetics table has no locus. The result is NaN when no
// locus takes part or the estimator's denominators are all zero.
//
// The frequencies are taken as the population's own: no correction for the size of the
// reference sample, and the pair itself is not removed from it.
//
// Queller, D. C. & Goodnight, K. F. (1989) Estimating relatedness using genetic markers.
// Evolution 43: 258-275.
// Ritland, K. (1996) Estimators for pairwise relatedness and individual inbreeding coefficients.
// Genetical Research 67: 175-185.
// Wang, J. (2002) An estimator for pairwise relatedness using molecular markers. Genetics 160:
// 1203-1215.

// Lynch, M. & Ritland, K. (1999) Estimation of pairwise relatedness with molecular markers.
// Genetics 152: 1753-1766.
double lynchRitland(const Genotype& x, const Genotype& y, const AlleleFrequencies& frequencies);

// An estimator taken apart: the terms each locus that takes part adds to a pair's sums, and the
// estimate the summed terms give. The estimators above are built from it.
//
// A pair's sums are kept exactly, as whole numbers of 2^-bits: each locus's terms are rounded to
// that grid first (bits as fractionBits() gives for the reference population), so that the sums
// come out the same in any order of the loci. A caller working through millions of pairs can
// then tabulate the terms of every pair of genotypes at a locus once, add up many loci at a time
// in whatever order is fastest, and still get every pair's estimate bit for bit.
class EstimatorTerms {
public:
    static constexpr int maxCount = 10;

    // "Proportion of Shared Alleles" has no terms and no estimate.
    explicit EstimatorTerms(RelatednessMetric metric);

    // How many sums the estimator keeps (at most maxCount).
    int count() const { return m_count; }

    // True when a locus takes part for a pair with alleles a, b and c, d there (indices into
    // `locus`, -1 for a missing allele or one not seen in the reference population).
    static bool takesPart(const LocusFrequencies& locus, int a, int b, int c, int d) {
        return locus.alleleCount() >= 2 && a >= 0 && b >= 0 && c >= 0 && d >= 0;
    }

    // The fractional bits of the sums with a reference population: as many as leave room in 63
    // bits for the sum of every locus's largest possible term.
    int fractionBits(const AlleleFrequencies& frequencies) const;
    // Adds the terms of a locus that takes part to `sums` (count() values, on the grid of
    // `bits`): a, b the first animal's alleles, c, d the second's, each animal's two in either
    // order.
    void addLocus(const LocusFrequencies& locus, int a, int b, int c, int d, int bits,
                  qint64* sums) const;
    // Some estimators depend on a pair's alleles at a locus only through its similarity class
    // there (which alleles are shared, not how common they are): classCount() classes, numbered
    // from 1, or 0 for an estimator that does not. addClassTerms adds the same terms as
    // addLocus does for every pair of that class.
    int classCount() const;
    int similarityClass(int a, int b, int c, int d) const;
    void addClassTerms(const LocusFrequencies& locus, int similarity, int bits, qint64* sums) const;
    // r from the sums of every locus that takes part; NaN when they give none.
    double estimate(const qint64* sums, int bits) const;

    // The part of estimate() that depends only on the terms that are the same for every class of
    // a locus, worked out once for many pairs with the same loci taking part; the estimate from
    // it and the sums is then estimate(sums) bit for bit. Only Wang's estimator has such a part.
    struct Prepared {
        double weight = 0.0;               // sum of the loci's weights
        std::array<double, 4> unrelated{}; // per similarity class, for unrelated animals
        std::array<double, 4> x1{}, x2{};  // the equations' weighted coefficients
        double a11 = 0.0, a12 = 0.0, a22 = 0.0, det = 0.0;
    };
    Prepared prepare(const qint64* sums, int bits) const;
    double estimate(const Prepared& prepared, const qint64* sums, int bits) const;

private:
    RelatednessMetric m_metric;
    int m_count = 0;
};

// The estimator of a metric that uses allele frequencies; NaN for "Proportion of Shared Alleles".
double estimateRelatedness(RelatednessMetric metric, const Genotype& x, const Genotype& y,
                           const AlleleFrequencies& frequencies);

// An estimate as the program keeps it: rounded to three decimals like every relatedness (NaN
// stays NaN, which the board shows as "NA").
float roundedEstimate(double relatedness);

// The search distance of an estimate: 1 - r clamped to [0, 2], so that maximising the sum of
// distances minimises the total relatedness. A pair without an estimate gets 0, as a pair without
// a compared locus does under the proportion of shared alleles: the search treats it as the
// closest relationship and avoids it.
float distanceOfEstimate(float relatedness);

// Distances for the search and relatedness for the board of every pairing position and enabled
// male.
struct MetricMatrices {
    DistanceMatrix distances;
    DistanceMatrix relatedness;
};

// Under "Proportion of Shared Alleles" the distances are propSA's and the relatedness is
// relatednessOfDistance of each, as always; `frequencies` is not used. Under the estimators the
// relatedness is roundedEstimate and the distance distanceOfEstimate; without frequencies every
// pair is without an estimate.
MetricMatrices metricMatrices(RelatednessMetric metric, const CandidateGenotypes& genotypes,
                              const AlleleFrequencies* frequencies);

// Replaces the search result's relatedness of each chosen pair by the metric's (the search itself
// derives it from the distance as the proportion of shared alleles does).
void applyRelatedness(PairingResult& result, const DistanceMatrix& relatedness);
