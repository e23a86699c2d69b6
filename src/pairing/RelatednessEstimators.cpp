#include "pairing/RelatednessEstimators.h"

#include "pairing/Relatedness.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double tiny = 1e-12;

// An animal's alleles as indices into the reference population's allele lists, two per locus;
// -1 where the allele is missing or was not seen in the reference population.
std::vector<int> resolve(const Genotype& g, const AlleleFrequencies& frequencies) {
    const int loci = frequencies.lociCount();
    std::vector<int> indices(static_cast<std::size_t>(2 * loci), -1);
    if (g.absent)
        return indices;
    const int known = std::min(loci, g.lociCount());
    for (int l = 0; l < known; ++l) {
        const LocusFrequencies& locus = frequencies.locus(l);
        for (int k = 0; k < 2; ++k) {
            const auto i = static_cast<std::size_t>(2 * l + k);
            if (g.alleles[i].isPresent())
                indices[i] = locus.indexOf(g.alleles[i]);
        }
    }
    return indices;
}

// The alleles of a pair at one locus: a, b of x and c, d of y, with their frequencies.
struct LocusPair {
    int a, b, c, d;
    double pa, pb, pc, pd;
    const LocusFrequencies* locus;
};

inline double same(int i, int j) {
    return i == j ? 1.0 : 0.0;
}

// Calls `visit` with each locus that takes part for the pair and the pair's alleles there.
template <typename Visit>
void forEachLocus(const std::vector<int>& x, const std::vector<int>& y,
                  const AlleleFrequencies& frequencies, Visit&& visit) {
    for (int l = 0; l < frequencies.lociCount(); ++l) {
        const LocusFrequencies& locus = frequencies.locus(l);
        const auto i = static_cast<std::size_t>(2 * l);
        const int a = x[i], b = x[i + 1], c = y[i], d = y[i + 1];
        if (EstimatorTerms::takesPart(locus, a, b, c, d))
            visit(locus, a, b, c, d);
    }
}

// The mean of the two reciprocal estimates; one alone when the other's denominator is zero.
double symmetricMean(double numX, double denX, double numY, double denY) {
    const bool hasX = std::fabs(denX) > tiny;
    const bool hasY = std::fabs(denY) > tiny;
    if (hasX && hasY)
        return 0.5 * (numX / denX + numY / denY);
    if (hasX)
        return numX / denX;
    if (hasY)
        return numY / denY;
    return notANumber;
}

// Every estimator below is written as the terms one locus adds to a pair's sums (each term added
// once, so that a caller adding tabulated terms gets the same sums bit for bit) and the estimate
// the summed terms give.

// Queller and Goodnight (1989), their equation for r with x as the reference individual:
//     r_xy = sum over loci and over x's two alleles k of (P_y(k) - p_k)
//            / sum over loci and over x's two alleles k of (P_x(k) - p_k),
// P_i(k) the frequency of allele k in individual i (0, 1/2 or 1) and p_k its population
// frequency. For x = ab and y = cd at a locus this is
//     numerator (S_ac + S_ad + S_bc + S_bd) / 2 - p_a - p_b,  denominator 1 + S_ab - p_a - p_b
// (S_ij = 1 when alleles i and j are the same). Loci are combined by summing numerators and
// denominators separately, as the paper prescribes; the symmetric estimate is the mean of r_xy and
// r_yx (the form used for pairs of individuals of equal standing).
// Terms: numerator and denominator with x, then with y as the reference.
void quellerGoodnightTerms(const LocusPair& q, double* sums) {
    const double s = 0.5 * (same(q.a, q.c) + same(q.a, q.d) + same(q.b, q.c) + same(q.b, q.d));
    sums[0] += s - q.pa - q.pb;
    sums[1] += 1.0 + same(q.a, q.b) - q.pa - q.pb;
    sums[2] += s - q.pc - q.pd;
    sums[3] += 1.0 + same(q.c, q.d) - q.pc - q.pd;
}

double quellerGoodnightEstimate(const double* sums) {
    return symmetricMean(sums[0], sums[1], sums[2], sums[3]);
}

// Lynch and Ritland (1999), the regression estimator of r with x = ab as the reference:
//     r_xy = [p_a (S_bc + S_bd) + p_b (S_ac + S_ad) - 4 p_a p_b]
//            / [(1 + S_ab)(p_a + p_b) - 4 p_a p_b]
// with the locus weight w = [(1 + S_ab)(p_a + p_b) - 4 p_a p_b] / (2 p_a p_b). Loci are combined
// as the weighted mean sum(w r) / sum(w); the pair's estimate is the mean of r_xy and r_yx.
// Terms: w r and w with x, then with y as the reference.
void lynchRitlandTerms(const LocusPair& q, double* sums) {
    // Reference alleles r1, r2, the other animal's s1, s2.
    auto direction = [](int r1, int r2, double p1, double p2, int s1, int s2, double* num,
                        double* weight) {
        const double scale = 2.0 * p1 * p2;
        *num += (p1 * (same(r2, s1) + same(r2, s2)) + p2 * (same(r1, s1) + same(r1, s2)) -
                 4.0 * p1 * p2) /
                scale;
        *weight += ((1.0 + same(r1, r2)) * (p1 + p2) - 4.0 * p1 * p2) / scale;
    };
    direction(q.a, q.b, q.pa, q.pb, q.c, q.d, &sums[0], &sums[1]);
    direction(q.c, q.d, q.pc, q.pd, q.a, q.b, &sums[2], &sums[3]);
}

double lynchRitlandEstimate(const double* sums) {
    return symmetricMean(sums[0], sums[1], sums[2], sums[3]);
}

// Ritland (1996), the coancestry estimator for x = ab and y = cd at a locus with n alleles:
//     theta_l = [sum over alleles i of x_i y_i / p_i - 1] / (n - 1)
//             = [(S_ac + S_ad) / (4 p_a) + (S_bc + S_bd) / (4 p_b) - 1] / (n - 1),
// x_i, y_i the frequency of allele i in each individual. Loci are combined with the weights n - 1
// the paper gives, theta = sum(numerators) / sum(n - 1), and r = 2 theta.
// Terms: the numerator and n - 1.
void ritlandTerms(const LocusPair& q, double* sums) {
    sums[0] += (same(q.a, q.c) + same(q.a, q.d)) / (4.0 * q.pa) +
               (same(q.b, q.c) + same(q.b, q.d)) / (4.0 * q.pb) - 1.0;
    sums[1] += q.locus->alleleCount() - 1;
}

double ritlandEstimate(const double* sums) {
    return sums[1] > 0 ? 2.0 * sums[0] / sums[1] : notANumber;
}

// Wang (2002). A pair at a locus falls into one of four similarity classes: P1 identical
// genotypes (ii/ii, ij/ij), P2 a homozygote and a heterozygote sharing an allele (ii/ij), P3 two
// heterozygotes sharing one allele (ij/ik), P4 no allele shared. With a_k = sum of p_i^k,
//     b = 2 a2^2 - a4                     c = a2 - 2 a2^2 + a4
//     d = 4 (a3 - a4)                     e = 2 (a2 - 3 a3 + 2 a4)
//     f = 4 (a2 - a2^2 - 2 a3 + 2 a4)     g = 1 - 7 a2 + 4 a2^2 + 10 a3 - 8 a4
// and h = 1 - b - d - f, the expected indicators for a pair with probabilities phi of one and
// Delta of two alleles identical by descent are
//     E(P1) = b + c phi + (1 - b) Delta,  E(P2) = d + e phi - d Delta,
//     E(P3) = f + g phi - f Delta,        E(P4) = h - h phi - h Delta
// (b, d, f and h are the classes' probabilities for unrelated animals). The multilocus P1..P4 and
// b..g are the means over loci weighted by 1 / u_l, u_l = 2 a2 - a3. The four equations in the two
// unknowns are solved by least squares, each weighted by the inverse of its class's probability
// for unrelated animals (1 / b, 1 / d, 1 / f, 1 / h), as the paper does, and r = phi / 2 + Delta.
// Where every locus used has two alleles, class P3 cannot occur (f = g = 0 and P3 = 0): the closed
// form has no answer there (V = 0), so that equation is left out and the other three are solved
// alone. Terms: the weight, then P1, P2, P3 and b to g, each times the weight.
// The similarity class of a pair at a locus: 1 to 3 for P1 to P3, 4 for P4.
int wangClass(int a, int b, int c, int d) {
    const bool identical = (a == c && b == d) || (a == d && b == c);
    const bool homX = a == b, homY = c == d;
    const bool shares = a == c || a == d || b == c || b == d;
    if (identical)
        return 1;
    if (shares && homX != homY)
        return 2;
    if (shares && !homX && !homY)
        return 3;
    return 4;
}

void wangClassTerms(const LocusFrequencies& locus, int similarity, double* sums) {
    const double a2 = locus.a2, a3 = locus.a3, a4 = locus.a4;
    const double w = 1.0 / (2.0 * a2 - a3);
    sums[0] += w;
    if (similarity >= 1 && similarity <= 3)
        sums[similarity] += w;
    sums[4] += w * (2.0 * a2 * a2 - a4);
    sums[5] += w * (a2 - 2.0 * a2 * a2 + a4);
    sums[6] += w * 4.0 * (a3 - a4);
    sums[7] += w * 2.0 * (a2 - 3.0 * a3 + 2.0 * a4);
    sums[8] += w * 4.0 * (a2 - a2 * a2 - 2.0 * a3 + 2.0 * a4);
    sums[9] += w * (1.0 - 7.0 * a2 + 4.0 * a2 * a2 + 10.0 * a3 - 8.0 * a4);
}

void wangTerms(const LocusPair& q, double* sums) {
    wangClassTerms(*q.locus, wangClass(q.a, q.b, q.c, q.d), sums);
}

// The part of the estimate that depends on the weights and expectations alone (sums 0 and 4 to
// 9): the same for every pair with the same loci taking part.
EstimatorTerms::Prepared wangPrepare(const double* sums) {
    EstimatorTerms::Prepared q;
    const double sumW = sums[0];
    q.weight = sumW;
    if (sumW <= 0)
        return q;
    const double b = sums[4] / sumW, c = sums[5] / sumW, d = sums[6] / sumW;
    const double e = sums[7] / sumW, f = sums[8] / sumW, g = sums[9] / sumW;
    const double h = 1.0 - b - d - f;

    // Each equation as observed - expected for unrelated = x1 phi + x2 Delta, weighted by the
    // inverse of the class's probability for unrelated animals.
    auto equation = [&](int i, double unrelated, double x1, double x2) {
        q.unrelated[size_t(i)] = unrelated;
        if (unrelated <= tiny)
            return; // a class that cannot occur at these loci
        const double w = 1.0 / unrelated;
        q.a11 += w * x1 * x1;
        q.a12 += w * x1 * x2;
        q.a22 += w * x2 * x2;
        q.x1[size_t(i)] = w * x1;
        q.x2[size_t(i)] = w * x2;
    };
    equation(0, b, c, 1.0 - b);
    equation(1, d, e, -d);
    equation(2, f, g, -f);
    equation(3, h, -h, -h);
    q.det = q.a11 * q.a22 - q.a12 * q.a12;
    return q;
}

double wangFinish(const EstimatorTerms::Prepared& q, const double* sums) {
    const double sumW = q.weight;
    if (sumW <= 0)
        return notANumber;
    const double p1 = sums[1] / sumW, p2 = sums[2] / sumW, p3 = sums[3] / sumW;
    const double p4 = 1.0 - p1 - p2 - p3;
    const std::array<double, 4> observed{p1, p2, p3, p4};
    double r1 = 0, r2 = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (q.unrelated[i] <= tiny)
            continue;
        const double y = observed[i] - q.unrelated[i];
        r1 += q.x1[i] * y;
        r2 += q.x2[i] * y;
    }
    if (!(q.det > tiny * q.a11 * q.a22))
        return notANumber;
    const double phi = (q.a22 * r1 - q.a12 * r2) / q.det;
    const double delta = (q.a11 * r2 - q.a12 * r1) / q.det;
    return phi / 2.0 + delta;
}

double wangEstimate(const double* sums) {
    return wangFinish(wangPrepare(sums), sums);
}

struct Estimator {
    int terms = 0;
    void (*addLocus)(const LocusPair&, double*) = nullptr;
    double (*estimate)(const double*) = nullptr;
};

Estimator estimatorOf(RelatednessMetric metric) {
    switch (metric) {
    case RelatednessMetric::QuellerGoodnight:
        return {4, quellerGoodnightTerms, quellerGoodnightEstimate};
    case RelatednessMetric::LynchRitland:
        return {4, lynchRitlandTerms, lynchRitlandEstimate};
    case RelatednessMetric::Wang:
        return {10, wangTerms, wangEstimate};
    case RelatednessMetric::Ritland:
        return {2, ritlandTerms, ritlandEstimate};
    case RelatednessMetric::SharedAlleles:
        break;
    }
    return {};
}

// The estimate of a pair from its alleles as reference indices.
double estimateOf(const EstimatorTerms& terms, const std::vector<int>& x, const std::vector<int>& y,
                  const AlleleFrequencies& frequencies, int bits) {
    std::array<qint64, EstimatorTerms::maxCount> sums{};
    forEachLocus(x, y, frequencies, [&](const LocusFrequencies& locus, int a, int b, int c, int d) {
        terms.addLocus(locus, a, b, c, d, bits, sums.data());
    });
    return terms.estimate(sums.data(), bits);
}

// The largest magnitude any term of a locus can take, from its allele frequencies (a bound, not
// the exact largest: it decides only how many fractional bits the sums keep).
double largestTerm(RelatednessMetric metric, const LocusFrequencies& locus) {
    if (locus.alleleCount() < 2)
        return 0.0;
    double rarest = 1.0;
    for (const double p : locus.frequencies)
        if (p > 0.0)
            rarest = std::min(rarest, p);
    switch (metric) {
    case RelatednessMetric::QuellerGoodnight:
        return 2.0;
    case RelatednessMetric::LynchRitland:
        return 2.0 / rarest + 2.0;
    case RelatednessMetric::Ritland:
        return std::max(1.0 / rarest + 1.0, double(locus.alleleCount()));
    case RelatednessMetric::Wang:
        // The weight times coefficients of at most 1 + 7 + 4 + 10 + 8 in all.
        return 31.0 / std::max(2.0 * locus.a2 - locus.a3, 1e-300);
    case RelatednessMetric::SharedAlleles:
        break;
    }
    return 0.0;
}

// 2^exponent, exactly, for exponents a double holds without leaving its normal range.
double powerOfTwo(int exponent) {
    return std::bit_cast<double>(std::uint64_t(1023 + exponent) << 52);
}

// Each term on the grid of 2^-bits: the nearest whole number of 2^-bits, a half away from zero
// (a cast rather than llround, which is a library call, as the terms of millions of genotype
// pairs are rounded).
void addOnGrid(const double* terms, int count, int bits, qint64* sums) {
    const double scale = powerOfTwo(bits);
    for (int k = 0; k < count; ++k) {
        const double v = terms[k] * scale;
        sums[k] += v >= 0.0 ? qint64(v + 0.5) : -qint64(0.5 - v);
    }
}

void offGrid(const qint64* sums, int count, int bits, double* out) {
    const double scale = powerOfTwo(-bits);
    for (int k = 0; k < count; ++k)
        out[k] = double(sums[k]) * scale;
}

} // namespace

EstimatorTerms::EstimatorTerms(RelatednessMetric metric)
    : m_metric(metric)
    , m_count(estimatorOf(metric).terms) {}

int EstimatorTerms::fractionBits(const AlleleFrequencies& frequencies) const {
    double largest = 1.0;
    for (int l = 0; l < frequencies.lociCount(); ++l)
        largest += largestTerm(m_metric, frequencies.locus(l));
    // Room for the sum and its sign in 63 bits, with one bit to spare.
    int exponent = 0;
    std::frexp(largest, &exponent);
    return std::clamp(61 - exponent, 0, 60);
}

void EstimatorTerms::addLocus(const LocusFrequencies& locus, int a, int b, int c, int d, int bits,
                              qint64* sums) const {
    // Each animal's alleles in one order, so that a genotype's terms do not depend on which
    // allele its file named first.
    if (a > b)
        std::swap(a, b);
    if (c > d)
        std::swap(c, d);
    const auto& p = locus.frequencies;
    const LocusPair pair{
        a,     b, c, d, p[std::size_t(a)], p[std::size_t(b)], p[std::size_t(c)], p[std::size_t(d)],
        &locus};
    std::array<double, maxCount> terms{};
    if (const auto add = estimatorOf(m_metric).addLocus)
        add(pair, terms.data());
    addOnGrid(terms.data(), m_count, bits, sums);
}

int EstimatorTerms::classCount() const {
    return m_metric == RelatednessMetric::Wang ? 4 : 0;
}

int EstimatorTerms::similarityClass(int a, int b, int c, int d) const {
    return m_metric == RelatednessMetric::Wang ? wangClass(a, b, c, d) : 0;
}

void EstimatorTerms::addClassTerms(const LocusFrequencies& locus, int similarity, int bits,
                                   qint64* sums) const {
    if (m_metric != RelatednessMetric::Wang)
        return;
    std::array<double, maxCount> terms{};
    wangClassTerms(locus, similarity, terms.data());
    addOnGrid(terms.data(), m_count, bits, sums);
}

EstimatorTerms::Prepared EstimatorTerms::prepare(const qint64* sums, int bits) const {
    if (m_metric != RelatednessMetric::Wang)
        return Prepared{};
    std::array<double, maxCount> values{};
    offGrid(sums, m_count, bits, values.data());
    return wangPrepare(values.data());
}

double EstimatorTerms::estimate(const Prepared& prepared, const qint64* sums, int bits) const {
    if (m_metric != RelatednessMetric::Wang)
        return estimate(sums, bits);
    std::array<double, maxCount> values{};
    offGrid(sums, m_count, bits, values.data());
    return wangFinish(prepared, values.data());
}

double EstimatorTerms::estimate(const qint64* sums, int bits) const {
    const auto finish = estimatorOf(m_metric).estimate;
    if (!finish)
        return notANumber;
    std::array<double, maxCount> values{};
    offGrid(sums, m_count, bits, values.data());
    return finish(values.data());
}

double estimateRelatedness(RelatednessMetric metric, const Genotype& x, const Genotype& y,
                           const AlleleFrequencies& frequencies) {
    const EstimatorTerms terms(metric);
    return estimateOf(terms, resolve(x, frequencies), resolve(y, frequencies), frequencies,
                      terms.fractionBits(frequencies));
}

double lynchRitland(const Genotype& x, const Genotype& y, const AlleleFrequencies& frequencies) {
    return estimateRelatedness(RelatednessMetric::LynchRitland, x, y, frequencies);
}

float roundedEstimate(double relatedness) {
    if (std::isnan(relatedness))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(roundToThousandths(relatedness));
}

float distanceOfEstimate(float relatedness) {
    if (std::isnan(relatedness))
        return 0.0f;
    const double distance = std::clamp(1.0 - static_cast<double>(relatedness), 0.0, 2.0);
    return static_cast<float>(roundToThousandths(distance));
}

MetricMatrices metricMatrices(RelatednessMetric metric, const CandidateGenotypes& genotypes,
                              const AlleleFrequencies* frequencies) {
    const int nF = static_cast<int>(genotypes.females.size());
    const int nM = static_cast<int>(genotypes.males.size());
    MetricMatrices result;
    if (metric == RelatednessMetric::SharedAlleles) {
        result.distances = propSA(genotypes);
        result.relatedness = DistanceMatrix(nF, nM);
        for (int f = 0; f < nF; ++f) {
            for (int m = 0; m < nM; ++m)
                result.relatedness.set(f, m, relatednessOfDistance(result.distances.at(f, m)));
        }
        return result;
    }
    result.distances = DistanceMatrix(nF, nM);
    result.relatedness = DistanceMatrix(nF, nM);
    const AlleleFrequencies none;
    const AlleleFrequencies& reference = frequencies ? *frequencies : none;
    const EstimatorTerms terms(metric);
    const int bits = terms.fractionBits(reference);
    std::vector<std::vector<int>> males;
    males.reserve(static_cast<std::size_t>(nM));
    for (const Genotype& g : genotypes.males)
        males.push_back(resolve(g, reference));
    for (int f = 0; f < nF; ++f) {
        const std::vector<int> female = resolve(genotypes.females[std::size_t(f)], reference);
        for (int m = 0; m < nM; ++m) {
            const float r =
                roundedEstimate(estimateOf(terms, female, males[std::size_t(m)], reference, bits));
            result.relatedness.set(f, m, r);
            result.distances.set(f, m, distanceOfEstimate(r));
        }
    }
    return result;
}

void applyRelatedness(PairingResult& result, const DistanceMatrix& relatedness) {
    for (int q = 0; q < result.positions(); ++q) {
        const auto i = static_cast<std::size_t>(q);
        result.pairRelatedness[i] =
            relatedness.at(result.shownPosition[i] - 1, result.chosenMale[i] - 1);
    }
}
