#pragma once

#include "pairing/AlleleFrequencies.h"
#include "pairing/Genotypes.h"
#include "pairing/PairingSearch.h"
#include "pairing/RelatednessMetric.h"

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

// Queller, D. C. & Goodnight, K. F. (1989) Estimating relatedness using genetic markers.
// Evolution 43: 258-275.
double quellerGoodnight(const Genotype& x, const Genotype& y, const AlleleFrequencies& frequencies);

// Lynch, M. & Ritland, K. (1999) Estimation of pairwise relatedness with molecular markers.
// Genetics 152: 1753-1766.
double lynchRitland(const Genotype& x, const Genotype& y, const AlleleFrequencies& frequencies);

// Wang, J. (2002) An estimator for pairwise relatedness using molecular markers. Genetics 160:
// 1203-1215.
double wang(const Genotype& x, const Genotype& y, const AlleleFrequencies& frequencies);

// Ritland, K. (1996) Estimators for pairwise relatedness and individual inbreeding coefficients.
// Genetical Research 67: 175-185.
double ritland(const Genotype& x, const Genotype& y, const AlleleFrequencies& frequencies);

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
