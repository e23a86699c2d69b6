#include "warnings/LinkageDisequilibriumNe.h"

#include "pairing/GenotypeCodes.h"
#include "warnings/ChiSquare.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// What one animal holds of a locus's kept alleles: up to two (kept allele, copies).
struct KeptContent {
    int count = 0;
    std::array<int, 2> allele{};
    std::array<int, 2> copies{};
};

// One locus of the sample, for the pairs of loci: each animal's genotype as a class of what it
// holds of the kept alleles (0: not typed), so that a pair of loci can count animals per pair of
// classes instead of visiting their alleles.
struct LocusColumn {
    int kept = 0;
    int independent = 0;
    std::vector<std::uint32_t> classOf; // per animal
    std::vector<KeptContent> classes{KeptContent{}};
};

// The sample's loci that take part: two alleles or more kept after the cut-off, which is made
// from the animals typed at the locus.
std::vector<LocusColumn> columnsOf(const GenotypeCodes& codes, qsizetype begin, qsizetype end,
                                   double cutOff) {
    std::vector<LocusColumn> out;
    const auto animals = size_t(end - begin);
    std::vector<qint64> copies;
    std::vector<int> keptIndex;
    for (int l = 0; l < codes.lociCount(); ++l) {
        copies.clear();
        qint64 typed = 0;
        for (qsizetype r = begin; r < end; ++r) {
            const auto [a, b] = codes.alleles(l, codes.code(r, l));
            if (a == 0 || b == 0)
                continue;
            ++typed;
            copies.resize(std::max<size_t>(copies.size(), std::max(a, b) + 1), 0);
            ++copies[a];
            ++copies[b];
        }
        LocusColumn column;
        keptIndex.assign(copies.size(), -1);
        bool leftOut = false;
        for (size_t a = 1; a < copies.size(); ++a) {
            if (copies[a] == 0)
                continue;
            if (double(copies[a]) / double(2 * typed) < cutOff) {
                leftOut = true;
                continue;
            }
            keptIndex[a] = column.kept++;
        }
        if (column.kept < 2)
            continue;
        column.independent = leftOut ? column.kept : column.kept - 1;

        // Classes by the kept alleles held, numbered as they first appear.
        std::vector<std::uint32_t> classOfPair(size_t(column.kept + 1) * size_t(column.kept + 1),
                                               0);
        column.classOf.resize(animals, 0);
        for (qsizetype r = begin; r < end; ++r) {
            const auto [a, b] = codes.alleles(l, codes.code(r, l));
            if (a == 0 || b == 0)
                continue;
            // A left-out allele is kept allele number `kept`: it adds no copies.
            int x = keptIndex[a] < 0 ? column.kept : keptIndex[a];
            int y = keptIndex[b] < 0 ? column.kept : keptIndex[b];
            if (x > y)
                std::swap(x, y);
            std::uint32_t& cls = classOfPair[size_t(x) * size_t(column.kept + 1) + size_t(y)];
            if (cls == 0) {
                cls = std::uint32_t(column.classes.size());
                KeptContent content;
                if (x == y && x < column.kept) {
                    content = {1, {x, 0}, {2, 0}};
                } else {
                    for (const int k : {x, y})
                        if (k < column.kept) {
                            content.allele[size_t(content.count)] = k;
                            content.copies[size_t(content.count)] = 1;
                            ++content.count;
                        }
                }
                column.classes.push_back(content);
            }
            column.classOf[size_t(r - begin)] = cls;
        }
        out.push_back(std::move(column));
    }
    return out;
}

// The sums of one pair of loci over the animals typed at both: per kept allele the copies and
// squared copies, per pair of kept alleles the products of copies.
struct PairSums {
    qint64 samples = 0;
    std::vector<qint64> copiesI, squaresI, copiesJ, squaresJ, products;

    void reset(int keptI, int keptJ) {
        samples = 0;
        copiesI.assign(size_t(keptI), 0);
        squaresI.assign(size_t(keptI), 0);
        copiesJ.assign(size_t(keptJ), 0);
        squaresJ.assign(size_t(keptJ), 0);
        products.assign(size_t(keptI) * size_t(keptJ), 0);
    }
    // `animals` animals of class u at locus i and v at locus j.
    void add(const KeptContent& u, const KeptContent& v, qint64 animals, int keptJ) {
        samples += animals;
        for (int s = 0; s < u.count; ++s) {
            const qint64 x = u.copies[size_t(s)];
            copiesI[size_t(u.allele[size_t(s)])] += animals * x;
            squaresI[size_t(u.allele[size_t(s)])] += animals * x * x;
            for (int t = 0; t < v.count; ++t)
                products[size_t(u.allele[size_t(s)]) * size_t(keptJ) +
                         size_t(v.allele[size_t(t)])] += animals * x * v.copies[size_t(t)];
        }
        for (int t = 0; t < v.count; ++t) {
            const qint64 y = v.copies[size_t(t)];
            copiesJ[size_t(v.allele[size_t(t)])] += animals * y;
            squaresJ[size_t(v.allele[size_t(t)])] += animals * y * y;
        }
    }
};

// The sums of the pairs of locus i with the loci after it.
struct LocusRow {
    double weights = 0.0;         // sum of w, w the product of the pair's independent alleles
    double weightedR2 = 0.0;      // sum of w r^2
    double weightedInverse = 0.0; // sum of w / S
    quint64 comparisons = 0;
};

LocusRow rowOf(const std::vector<LocusColumn>& loci, size_t i, qint64 animals) {
    LocusRow row;
    PairSums sums;
    std::vector<qint64> table; // animals per pair of classes
    for (size_t j = i + 1; j < loci.size(); ++j) {
        const LocusColumn& li = loci[i];
        const LocusColumn& lj = loci[j];
        sums.reset(li.kept, lj.kept);
        const size_t classesI = li.classes.size();
        const size_t classesJ = lj.classes.size();
        // Counting animals per pair of classes costs one step an animal and one a cell:
        // cheap while the table is small beside the sample (few alleles, many animals).
        if (classesI * classesJ <= size_t(4 * animals + 256)) {
            table.assign(classesI * classesJ, 0);
            const std::uint32_t* ci = li.classOf.data();
            const std::uint32_t* cj = lj.classOf.data();
            for (qint64 n = 0; n < animals; ++n)
                ++table[ci[n] * classesJ + cj[n]];
            for (size_t u = 1; u < classesI; ++u)
                for (size_t v = 1; v < classesJ; ++v)
                    if (const qint64 c = table[u * classesJ + v])
                        sums.add(li.classes[u], lj.classes[v], c, lj.kept);
        } else {
            for (qint64 n = 0; n < animals; ++n) {
                const std::uint32_t u = li.classOf[size_t(n)];
                const std::uint32_t v = lj.classOf[size_t(n)];
                if (u != 0 && v != 0)
                    sums.add(li.classes[u], lj.classes[v], 1, lj.kept);
            }
        }
        if (sums.samples < 2)
            continue;

        // With X the copies, Q the squared copies and P the products over S animals:
        // Delta = (P S - Xa Xb) / (2 S (S - 1)), and each variance
        // p(1 - p) + h - p^2 = (Q S - X^2) / (2 S^2), so
        // r^2 = S^2 (P S - Xa Xb)^2 / ((S - 1)^2 (Qa S - Xa^2) (Qb S - Xb^2)).
        const auto s = double(sums.samples);
        double r2Sum = 0.0;
        int allelePairs = 0;
        for (int a = 0; a < li.kept; ++a) {
            const qint64 varianceA = sums.squaresI[size_t(a)] * sums.samples -
                                     sums.copiesI[size_t(a)] * sums.copiesI[size_t(a)];
            if (varianceA == 0)
                continue;
            for (int b = 0; b < lj.kept; ++b) {
                const qint64 varianceB = sums.squaresJ[size_t(b)] * sums.samples -
                                         sums.copiesJ[size_t(b)] * sums.copiesJ[size_t(b)];
                if (varianceB == 0)
                    continue;
                const auto covariance =
                    double(sums.products[size_t(a) * size_t(lj.kept) + size_t(b)] * sums.samples -
                           sums.copiesI[size_t(a)] * sums.copiesJ[size_t(b)]);
                r2Sum += s * s * covariance * covariance /
                         ((s - 1.0) * (s - 1.0) * double(varianceA) * double(varianceB));
                ++allelePairs;
            }
        }
        if (allelePairs == 0)
            continue;
        const double w = double(li.independent) * double(lj.independent);
        row.weights += w;
        row.weightedR2 += w * r2Sum / allelePairs;
        row.weightedInverse += w / s;
        row.comparisons += quint64(li.independent) * quint64(lj.independent);
    }
    return row;
}

// Runs rowOf for every locus, on as many threads as the machine has when the work is large; the
// rows are added up in locus order, so the result does not depend on the threads.
std::vector<LocusRow> rowsOf(const std::vector<LocusColumn>& loci, qint64 animals) {
    std::vector<LocusRow> rows(loci.size());
    const double work = double(loci.size()) * double(loci.size()) * double(animals) / 2.0;
    const unsigned threads =
        work < 4e6 ? 1u : std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < loci.size(); i = next++)
            rows[i] = rowOf(loci, i, animals);
    };
    std::vector<std::thread> others;
    for (unsigned t = 1; t < threads; ++t)
        others.emplace_back(worker);
    worker();
    for (std::thread& t : others)
        t.join();
    return rows;
}

} // namespace

LinkageDisequilibriumNe::LinkageDisequilibriumNe(double cutOff)
    : m_cutOff(cutOff) {}

double LinkageDisequilibriumNe::expectedSampleR2(double samples) {
    if (samples >= 30.0)
        return 1.0 / samples + 3.19 / (samples * samples);
    return 0.0018 + 0.907 / samples + 4.44 / (samples * samples);
}

double LinkageDisequilibriumNe::neOf(double driftR2, double samples) {
    if (!(driftR2 > 0.0))
        return infinity;
    // Below an Ne of about 4 the root's argument turns negative; it is taken as 0.
    if (samples >= 30.0)
        return (1.0 / 3.0 + std::sqrt(std::max(0.0, 1.0 / 9.0 - 2.76 * driftR2))) / (2.0 * driftR2);
    return (0.308 + std::sqrt(std::max(0.0, 0.308 * 0.308 - 2.08 * driftR2))) / (2.0 * driftR2);
}

LinkageDisequilibriumNe::Estimate LinkageDisequilibriumNe::estimate(const GenotypeCodes& codes,
                                                                    qsizetype begin,
                                                                    qsizetype end) const {
    Estimate out;
    const std::vector<LocusColumn> loci = columnsOf(codes, begin, end, m_cutOff);
    out.loci = int(loci.size());
    double weights = 0.0;
    double weightedR2 = 0.0;
    double weightedInverse = 0.0;
    for (const LocusRow& row : rowsOf(loci, qint64(end - begin))) {
        weights += row.weights;
        weightedR2 += row.weightedR2;
        weightedInverse += row.weightedInverse;
        out.comparisons += row.comparisons;
    }
    if (weights == 0.0)
        return out;
    const double samples = weights / weightedInverse;
    out.samples = samples;
    if (out.loci < 2 || samples < 4.0)
        return out;

    const double r2 = weightedR2 / weights;
    const double expected = expectedSampleR2(samples);
    out.r2 = r2;
    out.r2Expected = expected;
    out.ne = neOf(r2 - expected, samples);
    // n r^2 over its true value follows a chi-square of n degrees of freedom: the upper
    // quantile gives the low bound of r^2, so the high bound of Ne.
    const auto n = double(out.comparisons);
    out.neLow = neOf(n * r2 / ChiSquare::quantile(0.025, n) - expected, samples);
    out.neHigh = neOf(n * r2 / ChiSquare::quantile(0.975, n) - expected, samples);
    return out;
}
