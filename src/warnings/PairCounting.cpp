#include "warnings/PairCounting.h"

#include "pairing/BiallelicPlanes.h"
#include "pairing/Relatedness.h"
#include "pairing/RelatednessEstimators.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr int maxFullTableGenotypes = 1024;
constexpr qsizetype rowsPerBlock = 8;

// Which rows pair with which: each row with the rows after it up to the end of its group.
struct Pairing {
    std::vector<std::uint32_t> offsets; // per locus, into the flat genotype space
    std::vector<qsizetype> groupEnd;    // per row: end of its group
    std::vector<int> groupOf;           // per row
    int groups = 0;
    qint64 totalPairs = 0;

    Pairing(const GenotypeCodes& codes, const QList<PairGroup>& list) {
        offsets.push_back(0);
        for (int l = 0; l < codes.lociCount(); ++l)
            offsets.push_back(offsets.back() + std::uint32_t(codes.genotypeCount(l)));
        groups = int(list.size());
        groupEnd.assign(size_t(codes.rowCount()), 0);
        groupOf.assign(size_t(codes.rowCount()), 0);
        for (int g = 0; g < groups; ++g) {
            const PairGroup& group = list[g];
            for (qsizetype r = group.begin; r < group.end; ++r) {
                groupEnd[size_t(r)] = group.end;
                groupOf[size_t(r)] = g;
            }
            const qint64 n = group.end - group.begin;
            totalPairs += n * (n - 1) / 2;
        }
    }
    // Genotypes in the flat space of every locus.
    std::uint32_t genotypes() const { return offsets.back(); }
};

// Per row and locus: the row's genotype's place in the flat genotype space.
template <typename Code>
std::vector<Code> flatCodes(const GenotypeCodes& codes, const Pairing& pairing) {
    const auto loci = size_t(codes.lociCount());
    std::vector<Code> flat(size_t(codes.rowCount()) * loci);
    for (qsizetype r = 0; r < codes.rowCount(); ++r)
        for (size_t l = 0; l < loci; ++l)
            flat[size_t(r) * loci + l] = Code(pairing.offsets[l] + codes.code(r, int(l)));
    return flat;
}

// The same for some of the loci only, in the order given.
template <typename Code>
std::vector<Code> flatCodes(const GenotypeCodes& codes, const Pairing& pairing,
                            const std::vector<int>& loci) {
    std::vector<Code> flat(size_t(codes.rowCount()) * loci.size());
    for (qsizetype r = 0; r < codes.rowCount(); ++r)
        for (size_t k = 0; k < loci.size(); ++k)
            flat[size_t(r) * loci.size() + k] =
                Code(pairing.offsets[size_t(loci[k])] + codes.code(r, loci[k]));
    return flat;
}

// The loop every counter shares: blocks of rows taken in turn until none is left or `stop` is
// set, each row paired by `countRow(row, end, tally)` with the rows after it in its group.
template <typename CountRow, typename Tally>
void countBlocks(const Pairing& pairing, std::atomic<qsizetype>& next, std::atomic<qint64>& done,
                 const std::atomic<bool>& stop, Tally& tally,
                 const std::function<bool()>& afterBlock, CountRow&& countRow) {
    const auto rows = qsizetype(pairing.groupEnd.size());
    while (!stop.load(std::memory_order_relaxed)) {
        const qsizetype first = next.fetch_add(rowsPerBlock, std::memory_order_relaxed);
        if (first >= rows)
            break;
        const qsizetype last = std::min(first + rowsPerBlock, rows);
        qint64 pairs = 0;
        for (qsizetype i = first; i < last; ++i) {
            const qsizetype end = pairing.groupEnd[size_t(i)];
            if (end - i < 2)
                continue;
            countRow(i, end, tally);
            pairs += end - i - 1;
        }
        done.fetch_add(pairs, std::memory_order_relaxed);
        if (afterBlock && !afterBlock())
            break;
    }
}

// Runs `counter` on `threads` threads, each with a copy of the empty `tally`, the calling thread
// reporting progress; the other threads' tallies are then merged into `tally`. False when
// cancelled.
template <typename Counter, typename Tally>
bool countAll(const Counter& counter, qint64 totalPairs, const PairProgress& progress, int threads,
              Tally& tally) {
    std::atomic<qsizetype> next{0};
    std::atomic<qint64> done{0};
    std::atomic<bool> stop{false};
    std::vector<Tally> local(size_t(threads - 1), tally);
    std::vector<std::thread> workers;
    workers.reserve(local.size());
    for (auto& t : local)
        workers.emplace_back([&] { counter.run(next, done, stop, t, {}); });

    using Clock = std::chrono::steady_clock;
    auto lastReport = Clock::now() - std::chrono::seconds(1); // the first block reports
    const std::function<bool()> report = [&] {
        if (!progress || Clock::now() - lastReport < std::chrono::milliseconds(40))
            return true;
        lastReport = Clock::now();
        if (!progress(done.load(std::memory_order_relaxed), totalPairs)) {
            stop.store(true);
            return false;
        }
        return true;
    };
    counter.run(next, done, stop, tally, report);
    for (auto& w : workers)
        w.join();
    if (stop.load())
        return false;
    for (const auto& t : local)
        tally.merge(t);
    return !progress || progress(totalPairs, totalPairs);
}

int threadsFor(qint64 totalPairs, int threads) {
    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Threads pay off only on real work.
    if (totalPairs < 200000)
        threads = 1;
    return std::clamp(threads, 1, 16);
}

// --- The proportion of shared alleles ---------------------------------------------------------

// A pair's sum is (compared loci) x stride + shared alleles, shared being below the stride; pairs
// are counted per sum, in two interleaved lanes per group so that neighbouring pairs with the
// same sum do not wait on each other's count. Loci with two alleles at most are counted a word
// of 64 at a time from their bit planes; the others through a table of what row i's genotype
// adds with each genotype of the locus.
struct SharedPlan {
    int loci = 0;
    std::uint32_t stride = 0;
    std::size_t sums = 0;                  // (loci + 1) x stride
    std::vector<int> general;              // loci counted through tables, in locus order
    std::vector<std::vector<quint8>> full; // per general locus: shared counts of genotype pairs
    BiallelicPlanes planes;                // the other loci

    std::size_t laneSize() const { return 2 * sums; }
};

struct SharedTally {
    std::vector<quint64> counts; // per group: two lanes of sums

    void merge(const SharedTally& other) {
        for (size_t k = 0; k < counts.size(); ++k)
            counts[k] += other.counts[k];
    }
};

template <typename Code>
class SharedCounter {
public:
    SharedCounter(const GenotypeCodes& codes, const Pairing& pairing, const SharedPlan& plan)
        : m_codes(codes)
        , m_pairing(pairing)
        , m_plan(plan)
        , m_flat(flatCodes<Code>(codes, pairing, plan.general)) {}

    void run(std::atomic<qsizetype>& next, std::atomic<qint64>& done, const std::atomic<bool>& stop,
             SharedTally& tally, const std::function<bool()>& afterBlock) const {
        std::vector<std::uint32_t> rowTable(m_pairing.genotypes(), 0);
        countBlocks(m_pairing, next, done, stop, tally, afterBlock,
                    [&](qsizetype i, qsizetype end, SharedTally& t) {
                        fillRowTable(i, rowTable);
                        quint64* lanes = t.counts.data() +
                                         size_t(m_pairing.groupOf[size_t(i)]) * m_plan.laneSize();
                        if (m_plan.general.empty())
                            countPacked(i, end, lanes, lanes + m_plan.sums);
                        else
                            countRow(i, end, rowTable.data(), lanes, lanes + m_plan.sums);
                    });
    }

private:
    // What row i's genotype at each general locus adds to a pair with each genotype there.
    void fillRowTable(qsizetype i, std::vector<std::uint32_t>& table) const {
        for (size_t k = 0; k < m_plan.general.size(); ++k) {
            const int l = m_plan.general[k];
            const std::uint32_t offset = m_pairing.offsets[size_t(l)];
            const auto count = std::uint32_t(m_pairing.offsets[size_t(l) + 1] - offset);
            std::uint32_t* out = table.data() + offset;
            const std::uint32_t mine = m_codes.code(i, l);
            out[0] = 0;
            if (mine == 0) {
                std::fill(out + 1, out + count, 0u);
                continue;
            }
            const auto& full = m_plan.full[k];
            if (!full.empty()) {
                const quint8* row = full.data() + size_t(mine) * count;
                for (std::uint32_t g = 1; g < count; ++g)
                    out[g] = m_plan.stride + row[g];
            } else {
                for (std::uint32_t g = 1; g < count; ++g)
                    out[g] = m_plan.stride + std::uint32_t(m_codes.shared(l, mine, g));
            }
        }
    }

    // The sum the packed loci give rows x and y.
    std::uint32_t packedSum(const std::uint64_t* x, const std::uint64_t* y) const {
        const auto s = m_shared(x, y, m_plan.planes.words());
        return std::uint32_t(s.compared) * m_plan.stride + std::uint32_t(s.shared);
    }

    // Row i against rows i + 1 to end - 1 when every locus is packed.
    void countPacked(qsizetype i, qsizetype end, quint64* lane0, quint64* lane1) const {
        const std::uint64_t* x = m_plan.planes.row(i);
        qsizetype j = i + 1;
        for (; j + 1 < end; j += 2) {
            ++lane0[packedSum(x, m_plan.planes.row(j))];
            ++lane1[packedSum(x, m_plan.planes.row(j + 1))];
        }
        if (j < end)
            ++lane0[packedSum(x, m_plan.planes.row(j))];
    }

    // Row i against rows i + 1 to end - 1, two at a time, each sum in two halves.
    void countRow(qsizetype i, qsizetype end, const std::uint32_t* table, quint64* lane0,
                  quint64* lane1) const {
        const auto loci = m_plan.general.size();
        const bool packed = m_plan.planes.lociCount() > 0;
        const std::uint64_t* x = m_plan.planes.row(i);
        const Code* a = m_flat.data() + size_t(i + 1) * loci;
        qsizetype j = i + 1;
        for (; j + 1 < end; j += 2, a += 2 * loci) {
            const Code* b = a + loci;
            std::uint32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
            size_t l = 0;
            for (; l + 1 < loci; l += 2) {
                a0 += table[a[l]];
                a1 += table[a[l + 1]];
                b0 += table[b[l]];
                b1 += table[b[l + 1]];
            }
            if (l < loci) {
                a0 += table[a[l]];
                b0 += table[b[l]];
            }
            if (packed) {
                a1 += packedSum(x, m_plan.planes.row(j));
                b1 += packedSum(x, m_plan.planes.row(j + 1));
            }
            ++lane0[a0 + a1];
            ++lane1[b0 + b1];
        }
        if (j < end) {
            std::uint32_t sum = 0;
            for (size_t l = 0; l < loci; ++l)
                sum += table[a[l]];
            if (packed)
                sum += packedSum(x, m_plan.planes.row(j));
            ++lane0[sum];
        }
    }

    const GenotypeCodes& m_codes;
    const Pairing& m_pairing;
    const SharedPlan& m_plan;
    std::vector<Code> m_flat;
    const BiallelicPlanes::SharedFunction m_shared = BiallelicPlanes::fastestShared();
};

// Pairs per (compared loci, shared alleles) of every group under the proportion of shared
// alleles, through `perSum(group, loci, shared, pairs)` for every sum with pairs; false when
// cancelled.
template <typename PerSum>
bool countShared(const GenotypeCodes& codes, const Pairing& pairing, const PairProgress& progress,
                 int threads, PerSum&& perSum) {
    SharedPlan plan;
    plan.loci = codes.lociCount();
    plan.stride = std::uint32_t(2 * plan.loci + 1);
    plan.sums = size_t(plan.loci + 1) * plan.stride;
    std::vector<int> packed;
    BiallelicPlanes::splitLoci(codes, packed, plan.general);
    plan.planes = BiallelicPlanes(codes, packed);
    plan.full.resize(plan.general.size());
    for (size_t k = 0; k < plan.general.size(); ++k) {
        const int l = plan.general[k];
        const int count = codes.genotypeCount(l);
        if (count > maxFullTableGenotypes)
            continue;
        auto& full = plan.full[k];
        full.assign(size_t(count) * size_t(count), 0);
        for (int a = 1; a < count; ++a)
            for (int b = 1; b < count; ++b)
                full[size_t(a) * size_t(count) + size_t(b)] =
                    quint8(codes.shared(l, std::uint32_t(a), std::uint32_t(b)));
    }

    SharedTally tally{std::vector<quint64>(size_t(pairing.groups) * plan.laneSize(), 0)};
    const bool finished = pairing.genotypes() <= std::numeric_limits<std::uint16_t>::max()
                              ? countAll(SharedCounter<std::uint16_t>(codes, pairing, plan),
                                         pairing.totalPairs, progress, threads, tally)
                              : countAll(SharedCounter<std::uint32_t>(codes, pairing, plan),
                                         pairing.totalPairs, progress, threads, tally);
    if (!finished)
        return false;
    for (int g = 0; g < pairing.groups; ++g) {
        const quint64* lanes = tally.counts.data() + size_t(g) * plan.laneSize();
        for (int loci = 0; loci <= plan.loci; ++loci) {
            for (int shared = 0; shared <= 2 * loci; ++shared) {
                const size_t sum = size_t(loci) * plan.stride + size_t(shared);
                if (const quint64 pairs = lanes[sum] + lanes[plan.sums + sum])
                    perSum(g, loci, shared, pairs);
            }
        }
    }
    return true;
}

// --- The estimators ---------------------------------------------------------------------------

// Pairs per value of every group: a dense stretch of values around zero, sparse beyond it.
struct EstimateTally {
    static constexpr qint64 core = 4000; // -4.000 to 4.000
    static constexpr size_t width = 2 * core + 2;
    std::vector<quint64> dense;                    // per group: [0] empty, [1 + core + k] k / 1000
    std::vector<std::map<qint64, quint64>> beyond; // per group

    explicit EstimateTally(int groups)
        : dense(size_t(groups) * width, 0)
        , beyond(size_t(groups)) {}

    void add(int group, double estimate) {
        quint64* counts = dense.data() + size_t(group) * width;
        if (!std::isfinite(estimate)) {
            ++counts[0];
            return;
        }
        // Beyond a billion the thousandths no longer matter.
        const qint64 k =
            std::fabs(estimate) < 1e9
                ? qint64(thousandthsOf(estimate))
                : std::llround(std::clamp(roundToThousandths(estimate), -1e9, 1e9) * 1000.0);
        if (k >= -core && k <= core)
            ++counts[size_t(1 + core + k)];
        else
            ++beyond[size_t(group)][k];
    }
    void merge(const EstimateTally& other) {
        for (size_t k = 0; k < dense.size(); ++k)
            dense[k] += other.dense[k];
        for (size_t g = 0; g < beyond.size(); ++g)
            for (const auto& [k, pairs] : other.beyond[g])
                beyond[g][k] += pairs;
    }
};

// The loci of a count split between the tables (general) and the packed loci, and every row's
// dosages at the packed loci, three loci a byte, two bits each (3: not called). Three rather than
// four keeps a row's table of 64 entries a byte within the processor's second-level cache.
struct LocusSplit {
    static constexpr size_t lociPerChunk = 3;
    static constexpr size_t entries = 64; // dosages of three loci
    std::vector<int> general;
    std::vector<int> packed;
    size_t chunks = 0; // bytes per row
    std::vector<quint8> dosages;
    size_t words = 0;                  // of called bits per row
    std::vector<std::uint64_t> called; // per row: the packed loci it was called at

    explicit LocusSplit(const GenotypeCodes& codes) {
        BiallelicPlanes::splitLoci(codes, packed, general);
        chunks = (packed.size() + lociPerChunk - 1) / lociPerChunk;
        dosages.assign(size_t(codes.rowCount()) * chunks, 0x3F);
        words = (packed.size() + 63) / 64;
        called.assign(size_t(codes.rowCount()) * words, 0);
        for (qsizetype r = 0; r < codes.rowCount(); ++r) {
            quint8* row = dosages.data() + size_t(r) * chunks;
            for (size_t k = 0; k < packed.size(); ++k) {
                const int d = BiallelicPlanes::dosageOf(codes, r, packed[k]);
                if (d < 0)
                    continue;
                const size_t c = k / lociPerChunk;
                const int shift = int(2 * (k % lociPerChunk));
                row[c] = quint8((row[c] & ~(3 << shift)) | (d << shift));
                called[size_t(r) * words + k / 64] |= std::uint64_t{1} << (k % 64);
            }
        }
    }
    int dosage(qsizetype row, size_t k) const {
        return (dosages[size_t(row) * chunks + k / lociPerChunk] >> (2 * (k % lociPerChunk))) & 3;
    }
};

// A group's alleles as indices into its population's frequencies: per locus and genotype code,
// the two indices (-1 for a missing allele or one the population does not have), and the
// genotypes its rows have; the grid of its sums; and per packed locus the terms of every pair of
// dosages (zero where the locus does not take part).
template <int Terms>
struct GroupReference {
    const AlleleFrequencies* frequencies = nullptr;
    int bits = 0;
    std::vector<std::vector<std::pair<int, int>>> indices;  // per locus, per genotype code
    std::vector<std::vector<std::uint32_t>> present;        // per locus: genotype codes seen
    std::vector<std::array<qint64, 9 * Terms>> packedTerms; // per packed locus: [dx][dy][term]

    GroupReference(const GenotypeCodes& codes, const PairGroup& group, const EstimatorTerms& terms,
                   const LocusSplit& split)
        : frequencies(&group.frequencies)
        , bits(terms.fractionBits(group.frequencies)) {
        const int loci = codes.lociCount();
        indices.resize(size_t(loci));
        present.resize(size_t(loci));
        for (int l = 0; l < loci; ++l) {
            const bool known = l < group.frequencies.lociCount();
            auto indexOf = [&](std::uint32_t allele) {
                return allele == 0 || !known
                           ? -1
                           : group.frequencies.locus(l).indexOf(codes.allele(l, allele));
            };
            const int count = codes.genotypeCount(l);
            QHash<std::uint32_t, int> alleleIndex;
            auto& out = indices[size_t(l)];
            out.resize(size_t(count), {-1, -1});
            for (int g = 1; g < count; ++g) {
                const auto [first, second] = codes.alleles(l, std::uint32_t(g));
                for (std::uint32_t allele : {first, second})
                    if (!alleleIndex.contains(allele))
                        alleleIndex.insert(allele, indexOf(allele));
                out[size_t(g)] = {alleleIndex.value(first), alleleIndex.value(second)};
            }
            std::vector<bool> seen(size_t(count), false);
            for (qsizetype r = group.begin; r < group.end; ++r)
                seen[codes.code(r, l)] = true;
            for (int g = 1; g < count; ++g)
                if (seen[size_t(g)])
                    present[size_t(l)].push_back(std::uint32_t(g));
        }
        // A dosage d stands for d copies of allele code 2 and 2 - d of allele code 1.
        packedTerms.assign(split.packed.size(), {});
        for (size_t k = 0; k < split.packed.size(); ++k) {
            const int l = split.packed[k];
            if (l >= group.frequencies.lociCount())
                continue;
            const LocusFrequencies& locus = group.frequencies.locus(l);
            std::array<int, 2> index{-1, -1};
            for (std::uint32_t code = 1; code <= 2; ++code)
                if (code <= std::uint32_t(codes.alleleCount(l)))
                    index[code - 1] = locus.indexOf(codes.allele(l, code));
            auto allelesOf = [&](int d) {
                return std::pair{index[d == 2 ? 1 : 0], index[d == 0 ? 0 : 1]};
            };
            for (int dx = 0; dx < 3; ++dx) {
                for (int dy = 0; dy < 3; ++dy) {
                    const auto [a, b] = allelesOf(dx);
                    const auto [c, d] = allelesOf(dy);
                    if (EstimatorTerms::takesPart(locus, a, b, c, d))
                        terms.addLocus(locus, a, b, c, d, bits,
                                       packedTerms[k].data() + (3 * dx + dy) * Terms);
                }
            }
        }
    }
};

// A pair's estimate is worked out from the estimator's terms summed over the loci on the grid of
// its group. For row i, the terms its genotype at each general locus adds with each genotype of
// its group there are tabulated, and so are, for every four packed loci, the sums of what it adds
// with each of the 256 dosages another row can have there; each of its pairs then adds one table
// entry per general locus and one per three packed loci. Terms that depend at a packed locus on
// one animal's dosage alone (a denominator, a weight) are not tabulated: each row's sum of them
// over the packed loci it was called at is worked out once, and a pair takes it less the loci
// the other row was not called at. The sums are whole numbers, so this gives the sums, and so
// the estimate, that Proceed's estimator gives.
template <int Terms, typename Code>
class EstimateCounter {
public:
    EstimateCounter(const GenotypeCodes& codes, const Pairing& pairing,
                    const std::vector<GroupReference<Terms>>& references,
                    const EstimatorTerms& terms, const LocusSplit& split)
        : m_codes(codes)
        , m_pairing(pairing)
        , m_references(references)
        , m_terms(terms)
        , m_split(split)
        , m_flat(flatCodes<Code>(codes, pairing, split.general)) {
        // Which terms depend on the pair, which on the first row's dosage alone (or on none) and
        // which on the second row's, at every packed locus of every group.
        for (size_t k = 0; k < size_t(Terms); ++k) {
            bool firstOnly = true, secondOnly = true;
            for (const GroupReference<Terms>& reference : references)
                for (const auto& t : reference.packedTerms)
                    for (size_t u = 0; u < 3; ++u)
                        for (size_t v = 1; v < 3; ++v) {
                            firstOnly =
                                firstOnly && t[(3 * u + v) * Terms + k] == t[3 * u * Terms + k];
                            secondOnly =
                                secondOnly && t[(3 * v + u) * Terms + k] == t[u * Terms + k];
                        }
            m_kind[k] = firstOnly ? Kind::First : secondOnly ? Kind::Second : Kind::Pair;
            if (m_kind[k] == Kind::Pair)
                m_pairTerms.push_back(int(k));
        }
        // The table holds up to four pair terms apart; beyond that, every term.
        if (m_pairTerms.size() > 4) {
            m_kind.fill(Kind::Pair);
            m_pairTerms.clear();
            for (int k = 0; k < Terms; ++k)
                m_pairTerms.push_back(k);
        }
        // The one-animal terms by group, packed locus and dosage, and each row's sums of them
        // over the packed loci it was called at.
        for (int t = 0; t < Terms; ++t)
            if (m_kind[size_t(t)] != Kind::Pair) {
                m_ownTerms.push_back(t);
                m_ownIsFirst.push_back(m_kind[size_t(t)] == Kind::First ? 1 : 0);
            }
        const size_t width = m_ownTerms.size();
        for (const GroupReference<Terms>& reference : references) {
            std::vector<qint64> byDosage(split.packed.size() * 3 * width);
            for (size_t k = 0; k < split.packed.size(); ++k)
                for (int d = 0; d < 3; ++d)
                    for (size_t o = 0; o < width; ++o)
                        byDosage[(3 * k + size_t(d)) * width + o] =
                            ownTerm(reference, k, size_t(m_ownTerms[o]), d);
            m_ownByDosage.push_back(std::move(byDosage));
        }
        m_own.assign(size_t(codes.rowCount()) * width, 0);
        for (qsizetype r = 0; r < codes.rowCount(); ++r) {
            const auto& byDosage = m_ownByDosage[size_t(pairing.groupOf[size_t(r)])];
            for (size_t k = 0; k < split.packed.size(); ++k) {
                const int d = split.dosage(r, k);
                if (d == 3)
                    continue;
                for (size_t o = 0; o < width; ++o)
                    m_own[size_t(r) * width + o] += byDosage[(3 * k + size_t(d)) * width + o];
            }
        }
    }

    template <typename Tally>
    void run(std::atomic<qsizetype>& next, std::atomic<qint64>& done, const std::atomic<bool>& stop,
             Tally& tally, const std::function<bool()>& afterBlock) const {
        std::vector<qint64> rowTable(size_t(m_pairing.genotypes()) * Terms, 0);
        std::vector<qint64> chunkTable(m_split.chunks * LocusSplit::entries * m_pairTerms.size(),
                                       0);
        countBlocks(m_pairing, next, done, stop, tally, afterBlock,
                    [&](qsizetype i, qsizetype end, Tally& t) {
                        const int group = m_pairing.groupOf[size_t(i)];
                        const GroupReference<Terms>& reference = m_references[size_t(group)];
                        fillRowTable(i, reference, rowTable.data());
                        fillChunkTable(i, reference, chunkTable.data());
                        countRow(i, end, rowTable.data(), chunkTable.data(), group, t);
                    });
    }

private:
    enum class Kind : quint8 { Pair, First, Second };

    // A one-animal term t of packed locus k for an animal of dosage d; 0 for a pair term.
    qint64 ownTerm(const GroupReference<Terms>& reference, size_t k, size_t t, int d) const {
        const auto& terms = reference.packedTerms[k];
        switch (m_kind[t]) {
        case Kind::First:
            return terms[size_t(3 * d) * Terms + t];
        case Kind::Second:
            return terms[size_t(d) * Terms + t];
        case Kind::Pair:
            break;
        }
        return 0;
    }

    // The one-animal terms of pair (i, j): each row's own sums less the loci the other row was
    // not called at.
    void addOwn(qsizetype i, qsizetype j, int group, std::array<qint64, Terms>& sums) const {
        const std::uint64_t* x = m_split.called.data() + size_t(i) * m_split.words;
        const std::uint64_t* y = m_split.called.data() + size_t(j) * m_split.words;
        const size_t width = m_ownTerms.size();
        std::array<qint64, Terms> own{};
        const qint64* ownX = m_own.data() + size_t(i) * width;
        const qint64* ownY = m_own.data() + size_t(j) * width;
        for (size_t o = 0; o < width; ++o)
            own[o] = m_ownIsFirst[o] ? ownX[o] : ownY[o];
        const qint64* byDosage = m_ownByDosage[size_t(group)].data();
        for (size_t w = 0; w < m_split.words; ++w) {
            for (std::uint64_t only = x[w] & ~y[w]; only; only &= only - 1) {
                const size_t k = 64 * w + size_t(std::countr_zero(only));
                const qint64* t = byDosage + (3 * k + size_t(m_split.dosage(i, k))) * width;
                for (size_t o = 0; o < width; ++o)
                    own[o] -= m_ownIsFirst[o] ? t[o] : 0;
            }
            for (std::uint64_t only = y[w] & ~x[w]; only; only &= only - 1) {
                const size_t k = 64 * w + size_t(std::countr_zero(only));
                const qint64* t = byDosage + (3 * k + size_t(m_split.dosage(j, k))) * width;
                for (size_t o = 0; o < width; ++o)
                    own[o] -= m_ownIsFirst[o] ? 0 : t[o];
            }
        }
        for (size_t o = 0; o < width; ++o)
            sums[size_t(m_ownTerms[o])] += own[o];
    }

    // The terms row i's genotype at each general locus adds with each genotype of its group
    // there; zero where the locus does not take part.
    void fillRowTable(qsizetype i, const GroupReference<Terms>& reference, qint64* table) const {
        for (const int l : m_split.general) {
            qint64* out = table + size_t(m_pairing.offsets[size_t(l)]) * Terms;
            const auto& indices = reference.indices[size_t(l)];
            const auto [a, b] = indices[m_codes.code(i, l)];
            const bool known = l < reference.frequencies->lociCount();
            for (const std::uint32_t g : reference.present[size_t(l)]) {
                qint64* terms = out + size_t(g) * Terms;
                std::fill(terms, terms + Terms, 0);
                if (!known)
                    continue;
                const LocusFrequencies& locus = reference.frequencies->locus(l);
                const auto [c, d] = indices[g];
                if (EstimatorTerms::takesPart(locus, a, b, c, d))
                    m_terms.addLocus(locus, a, b, c, d, reference.bits, terms);
            }
            // A row whose first allele is missing has genotype 0, which takes part nowhere.
            std::fill(out, out + Terms, 0);
        }
    }

    // For every three packed loci, what row i adds with each byte of dosages of another row.
    void fillChunkTable(qsizetype i, const GroupReference<Terms>& reference, qint64* table) const {
        const quint8* mine = m_split.dosages.data() + size_t(i) * m_split.chunks;
        for (size_t c = 0; c < m_split.chunks; ++c) {
            // Per place in the byte and dosage of the other row (3: not called), the terms.
            std::array<std::array<std::array<qint64, Terms>, 4>, LocusSplit::lociPerChunk> place{};
            for (size_t p = 0; p < LocusSplit::lociPerChunk; ++p) {
                const size_t k = LocusSplit::lociPerChunk * c + p;
                const int dx = (mine[c] >> (2 * p)) & 3;
                if (k >= m_split.packed.size() || dx == 3)
                    continue;
                const auto& terms = reference.packedTerms[k];
                for (int dy = 0; dy < 3; ++dy)
                    std::copy_n(terms.data() + (3 * dx + dy) * Terms, Terms,
                                place[p][size_t(dy)].data());
            }
            // Only the pair terms, packed at the front of each entry.
            const size_t width = m_pairTerms.size();
            qint64* out = table + c * LocusSplit::entries * width;
            for (size_t byte = 0; byte < LocusSplit::entries; ++byte)
                for (size_t p = 0; p < width; ++p) {
                    const auto t = size_t(m_pairTerms[p]);
                    out[byte * width + p] = place[0][byte & 3][t] + place[1][(byte >> 2) & 3][t] +
                                            place[2][byte >> 4][t];
                }
        }
    }

    // The sums of pairs (i, j) and (i, j + 1), or of (i, j) alone, from the general loci's codes
    // and the packed dosages of the other rows; each sum in a local of its own, so that the two
    // pairs' loads overlap. Width is the number of pair terms (the chunk table's entry).
    template <int Pairs, int Width>
    void add(qsizetype j, const qint64* table, const qint64* chunkTable,
             std::array<std::array<qint64, Terms>, Pairs>& out) const {
        const size_t loci = m_split.general.size();
        std::array<std::array<qint64, Terms>, Pairs> sums{};
        const Code* codes = m_flat.data() + size_t(j) * loci;
        for (size_t l = 0; l < loci; ++l) {
#pragma GCC unroll 2
            for (int n = 0; n < Pairs; ++n) {
                const qint64* t = table + size_t(codes[size_t(n) * loci + l]) * Terms;
#pragma GCC unroll 10
                for (size_t k = 0; k < Terms; ++k)
                    sums[size_t(n)][k] += t[k];
            }
        }
        std::array<std::array<qint64, Width>, Pairs> packed{};
        const quint8* dosages = m_split.dosages.data() + size_t(j) * m_split.chunks;
        for (size_t c = 0; c < m_split.chunks; ++c) {
            const qint64* chunk = chunkTable + c * LocusSplit::entries * Width;
#pragma GCC unroll 2
            for (int n = 0; n < Pairs; ++n) {
                const qint64* t = chunk + size_t(dosages[size_t(n) * m_split.chunks + c]) * Width;
#pragma GCC unroll 10
                for (size_t k = 0; k < size_t(Width); ++k)
                    packed[size_t(n)][k] += t[k];
            }
        }
        for (int n = 0; n < Pairs; ++n)
            for (size_t p = 0; p < size_t(Width); ++p)
                sums[size_t(n)][size_t(m_pairTerms[p])] += packed[size_t(n)][p];
        out = sums;
    }

    template <int Width, typename Tally>
    void countRowWith(qsizetype i, qsizetype end, const qint64* table, const qint64* chunkTable,
                      int group, Tally& tally) const {
        const GroupReference<Terms>& reference = m_references[size_t(group)];
        const int bits = reference.bits;
        qsizetype j = i + 1;
        for (; j + 1 < end; j += 2) {
            std::array<std::array<qint64, Terms>, 2> sums;
            add<2, Width>(j, table, chunkTable, sums);
            if (!m_split.packed.empty()) {
                addOwn(i, j, group, sums[0]);
                addOwn(i, j + 1, group, sums[1]);
            }
            tally.add(group, m_terms.estimate(sums[0].data(), bits));
            tally.add(group, m_terms.estimate(sums[1].data(), bits));
        }
        if (j < end) {
            std::array<std::array<qint64, Terms>, 1> sums;
            add<1, Width>(j, table, chunkTable, sums);
            if (!m_split.packed.empty())
                addOwn(i, j, group, sums[0]);
            tally.add(group, m_terms.estimate(sums[0].data(), bits));
        }
    }

    // Row i against rows i + 1 to end - 1, two at a time.
    template <typename Tally>
    void countRow(qsizetype i, qsizetype end, const qint64* table, const qint64* chunkTable,
                  int group, Tally& tally) const {
        switch (m_pairTerms.size()) {
        case 0:
            return countRowWith<0>(i, end, table, chunkTable, group, tally);
        case 1:
            return countRowWith<1>(i, end, table, chunkTable, group, tally);
        case 2:
            return countRowWith<2>(i, end, table, chunkTable, group, tally);
        case 3:
            return countRowWith<3>(i, end, table, chunkTable, group, tally);
        case 4:
            return countRowWith<4>(i, end, table, chunkTable, group, tally);
        default:
            if constexpr (Terms > 4)
                return countRowWith<Terms>(i, end, table, chunkTable, group, tally);
        }
    }

    const GenotypeCodes& m_codes;
    const Pairing& m_pairing;
    const std::vector<GroupReference<Terms>>& m_references;
    const EstimatorTerms& m_terms;
    const LocusSplit& m_split;
    std::vector<Code> m_flat;
    std::array<Kind, Terms> m_kind{};
    std::vector<int> m_pairTerms;     // the pair terms, in the order the chunk table holds them
    std::vector<int> m_ownTerms;      // the one-animal terms
    std::vector<quint8> m_ownIsFirst; // per one-animal term: of the first row (else the second)
    std::vector<std::vector<qint64>> m_ownByDosage; // per group: per packed locus and dosage
    std::vector<qint64> m_own; // per row: its one-animal terms over its called packed loci
};

// Under an estimator whose terms at a locus depend only on the pair's similarity class there,
// some terms are the same for every class of a locus (Wang's weights and expectations): those
// are summed once per set of loci that take part and kept in a small cache, and only the others
// are added pair by pair. The sums are whole numbers, so the estimate is the one Proceed's
// gives.
template <int Terms, typename Code>
class ClassCounter {
public:
    static constexpr int maxLoci = 64;
    static constexpr int maxVarying = 4;

    // Whether the estimator and the loci suit this counter.
    static bool suits(const GenotypeCodes& codes, const EstimatorTerms& terms) {
        return terms.count() == Terms && terms.classCount() > 0 && codes.lociCount() <= maxLoci;
    }

    ClassCounter(const GenotypeCodes& codes, const Pairing& pairing,
                 const std::vector<GroupReference<Terms>>& references, const EstimatorTerms& terms)
        : m_codes(codes)
        , m_pairing(pairing)
        , m_references(references)
        , m_terms(terms)
        , m_classes(terms.classCount())
        , m_flat(flatCodes<Code>(codes, pairing)) {
        const int loci = codes.lociCount();
        // Per group, locus and class (0: the locus does not take part) the terms it adds.
        const auto stride = size_t(m_classes + 1) * Terms;
        std::vector<std::vector<qint64>> byClass(references.size());
        std::array<bool, Terms> same{};
        same.fill(true);
        for (size_t g = 0; g < references.size(); ++g) {
            const AlleleFrequencies& f = *references[g].frequencies;
            byClass[g].assign(size_t(loci) * stride, 0);
            for (int l = 0; l < loci && l < f.lociCount(); ++l) {
                if (f.locus(l).alleleCount() < 2)
                    continue;
                qint64* first = byClass[g].data() + size_t(l) * stride + Terms;
                for (int c = 1; c <= m_classes; ++c) {
                    qint64* t = byClass[g].data() + size_t(l) * stride + size_t(c) * Terms;
                    terms.addClassTerms(f.locus(l), c, references[g].bits, t);
                    for (int k = 0; k < Terms; ++k)
                        same[size_t(k)] = same[size_t(k)] && t[k] == first[k];
                }
            }
        }
        for (int k = 0; k < Terms; ++k)
            (same[size_t(k)] ? m_fixed : m_varying).push_back(k);
        m_suited = int(m_varying.size()) <= maxVarying;
        // Fixed terms per group and locus; varying ones per group, locus and class, padded.
        for (size_t g = 0; g < references.size(); ++g) {
            std::vector<qint64> fixed(size_t(loci) * m_fixed.size());
            std::vector<qint64> varying(size_t(loci) * size_t(m_classes + 1) * maxVarying, 0);
            for (int l = 0; l < loci; ++l) {
                const qint64* t = byClass[g].data() + size_t(l) * stride + Terms;
                for (size_t i = 0; i < m_fixed.size(); ++i)
                    fixed[size_t(l) * m_fixed.size() + i] = t[m_fixed[i]];
                for (int c = 1; c <= m_classes; ++c)
                    for (size_t i = 0; i < m_varying.size() && i < maxVarying; ++i)
                        varying[(size_t(l) * size_t(m_classes + 1) + size_t(c)) * maxVarying + i] =
                            byClass[g]
                                   [size_t(l) * stride + size_t(c) * Terms + size_t(m_varying[i])];
            }
            m_fixedTerms.push_back(std::move(fixed));
            m_varyingTerms.push_back(std::move(varying));
        }
    }

    // False when more terms vary with the class than this counter adds pair by pair.
    bool suited() const { return m_suited; }

    template <typename Tally>
    void run(std::atomic<qsizetype>& next, std::atomic<qint64>& done, const std::atomic<bool>& stop,
             Tally& tally, const std::function<bool()>& afterBlock) const {
        std::vector<quint8> rowClass(m_pairing.genotypes(), 0);
        std::vector<CacheEntry> cache(cacheSize);
        countBlocks(m_pairing, next, done, stop, tally, afterBlock,
                    [&](qsizetype i, qsizetype end, Tally& t) {
                        const int group = m_pairing.groupOf[size_t(i)];
                        fillRowClass(i, m_references[size_t(group)], rowClass.data());
                        countRow(i, end, rowClass.data(), group, cache, t);
                    });
    }

private:
    static constexpr size_t cacheSize = 1024;
    struct CacheEntry {
        quint64 mask = ~quint64{0};
        int group = -1;
        std::array<qint64, Terms> sums{};
        EstimatorTerms::Prepared prepared;
    };

    // The class of row i's genotype with each genotype of its group at each locus; 0 where the
    // locus does not take part.
    void fillRowClass(qsizetype i, const GroupReference<Terms>& reference, quint8* table) const {
        for (int l = 0; l < m_codes.lociCount(); ++l) {
            quint8* out = table + m_pairing.offsets[size_t(l)];
            const auto& indices = reference.indices[size_t(l)];
            const auto [a, b] = indices[m_codes.code(i, l)];
            const bool known = l < reference.frequencies->lociCount();
            out[0] = 0;
            for (const std::uint32_t g : reference.present[size_t(l)]) {
                out[g] = 0;
                if (!known)
                    continue;
                const auto [c, d] = indices[g];
                if (EstimatorTerms::takesPart(reference.frequencies->locus(l), a, b, c, d))
                    out[g] = quint8(m_terms.similarityClass(a, b, c, d));
            }
        }
    }

    // The fixed terms of the loci in `mask` summed in locus order, and what the estimate makes of
    // them, from the cache.
    const CacheEntry& fixedSums(quint64 mask, int group, std::vector<CacheEntry>& cache) const {
        CacheEntry& e = cache[size_t((mask * 0x9E3779B97F4A7C15ull) >> 54) % cacheSize];
        if (e.mask == mask && e.group == group)
            return e;
        e.mask = mask;
        e.group = group;
        e.sums.fill(0);
        const auto& fixed = m_fixedTerms[size_t(group)];
        for (int l = 0; l < m_codes.lociCount(); ++l) {
            if (!(mask & (quint64{1} << l)))
                continue;
            for (size_t k = 0; k < m_fixed.size(); ++k)
                e.sums[size_t(m_fixed[k])] += fixed[size_t(l) * m_fixed.size() + k];
        }
        e.prepared = m_terms.prepare(e.sums.data(), m_references[size_t(group)].bits);
        return e;
    }

    // The varying sums of a pair and the loci that take part for it.
    struct Varying {
        quint64 mask = 0;
        std::array<qint64, maxVarying> sums{};
    };

    // N pairs at once, each sum in a local of its own so that the chains of additions overlap.
    template <int N>
    void addVarying(const Code* first, const quint8* rowClass, const qint64* varying,
                    std::array<Varying, N>& v) const {
        const auto loci = size_t(m_codes.lociCount());
        const auto perLocus = size_t(m_classes + 1) * maxVarying;
        for (size_t l = 0; l < loci; ++l) {
            const qint64* terms = varying + l * perLocus;
#pragma GCC unroll 4
            for (size_t n = 0; n < size_t(N); ++n) {
                const quint8 c = rowClass[first[n * loci + l]];
                v[n].mask |= quint64(c != 0) << l;
                const qint64* t = terms + size_t(c) * maxVarying;
#pragma GCC unroll 4
                for (size_t k = 0; k < maxVarying; ++k)
                    v[n].sums[k] += t[k];
            }
        }
    }

    template <typename Tally>
    void tallyPair(const Varying& v, int group, std::vector<CacheEntry>& cache,
                   Tally& tally) const {
        const CacheEntry& fixed = fixedSums(v.mask, group, cache);
        std::array<qint64, Terms> all = fixed.sums;
        for (size_t k = 0; k < m_varying.size(); ++k)
            all[size_t(m_varying[k])] = v.sums[k];
        tally.add(group,
                  m_terms.estimate(fixed.prepared, all.data(), m_references[size_t(group)].bits));
    }

    template <typename Tally>
    void countRow(qsizetype i, qsizetype end, const quint8* rowClass, int group,
                  std::vector<CacheEntry>& cache, Tally& tally) const {
        const auto loci = size_t(m_codes.lociCount());
        const qint64* varying = m_varyingTerms[size_t(group)].data();
        const Code* a = m_flat.data() + size_t(i + 1) * loci;
        qsizetype j = i + 1;
        for (; j + 3 < end; j += 4, a += 4 * loci) {
            std::array<Varying, 4> v{};
            addVarying<4>(a, rowClass, varying, v);
            for (const Varying& pair : v)
                tallyPair(pair, group, cache, tally);
        }
        for (; j < end; ++j, a += loci) {
            std::array<Varying, 1> v{};
            addVarying<1>(a, rowClass, varying, v);
            tallyPair(v[0], group, cache, tally);
        }
    }

    const GenotypeCodes& m_codes;
    const Pairing& m_pairing;
    const std::vector<GroupReference<Terms>>& m_references;
    const EstimatorTerms& m_terms;
    int m_classes = 0;
    std::vector<Code> m_flat;
    std::vector<int> m_fixed;   // terms the same for every class of a locus
    std::vector<int> m_varying; // the others
    bool m_suited = false;
    std::vector<std::vector<qint64>> m_fixedTerms;   // per group: per locus, the fixed terms
    std::vector<std::vector<qint64>> m_varyingTerms; // per group: per locus and class, padded
};

// Per group the pairs with an estimate and the sum of their unrounded estimates.
struct SumTally {
    std::vector<PairValueSums> groups;

    void add(int group, double estimate) {
        PairValueSums& g = groups[size_t(group)];
        if (!std::isfinite(estimate)) {
            ++g.empty;
            return;
        }
        ++g.pairs;
        g.sum += estimate;
    }
    void merge(const SumTally& other) {
        for (size_t g = 0; g < groups.size(); ++g) {
            groups[g].empty += other.groups[g].empty;
            groups[g].pairs += other.groups[g].pairs;
            groups[g].sum += other.groups[g].sum;
        }
    }
};

template <int Terms, typename Tally>
bool countEstimatesWith(const GenotypeCodes& codes, const QList<PairGroup>& groups,
                        const Pairing& pairing, const EstimatorTerms& terms,
                        const PairProgress& progress, int threads, Tally& tally) {
    const LocusSplit split(codes);
    std::vector<GroupReference<Terms>> references;
    references.reserve(size_t(groups.size()));
    for (const auto& group : groups)
        references.emplace_back(codes, group, terms, split);
    // Packed loci are counted by EstimateCounter alone.
    if (split.packed.empty() && ClassCounter<Terms, std::uint32_t>::suits(codes, terms)) {
        if (pairing.genotypes() <= std::numeric_limits<std::uint16_t>::max()) {
            const ClassCounter<Terms, std::uint16_t> counter(codes, pairing, references, terms);
            if (counter.suited())
                return countAll(counter, pairing.totalPairs, progress, threads, tally);
        } else {
            const ClassCounter<Terms, std::uint32_t> counter(codes, pairing, references, terms);
            if (counter.suited())
                return countAll(counter, pairing.totalPairs, progress, threads, tally);
        }
    }
    if (pairing.genotypes() <= std::numeric_limits<std::uint16_t>::max())
        return countAll(
            EstimateCounter<Terms, std::uint16_t>(codes, pairing, references, terms, split),
            pairing.totalPairs, progress, threads, tally);
    return countAll(EstimateCounter<Terms, std::uint32_t>(codes, pairing, references, terms, split),
                    pairing.totalPairs, progress, threads, tally);
}

// Every group's estimates into `tally` under an estimator; false when cancelled.
template <typename Tally>
bool countEstimates(const GenotypeCodes& codes, const QList<PairGroup>& groups,
                    const Pairing& pairing, RelatednessMetric metric, const PairProgress& progress,
                    int threads, Tally& tally) {
    const EstimatorTerms terms(metric);
    switch (terms.count()) {
    case 2:
        return countEstimatesWith<2>(codes, groups, pairing, terms, progress, threads, tally);
    case 4:
        return countEstimatesWith<4>(codes, groups, pairing, terms, progress, threads, tally);
    default:
        return countEstimatesWith<EstimatorTerms::maxCount>(codes, groups, pairing, terms, progress,
                                                            threads, tally);
    }
}

} // namespace

std::optional<std::vector<PairValueCounts>>
PairCounting::countValues(const GenotypeCodes& codes, const QList<PairGroup>& groups,
                          RelatednessMetric metric, const PairProgress& progress, int threads) {
    const Pairing pairing(codes, groups);
    threads = threadsFor(pairing.totalPairs, threads);
    std::vector<PairValueCounts> out(size_t(groups.size()));
    if (!RelatednessMetrics::usesAlleleFrequencies(metric)) {
        const bool finished = countShared(
            codes, pairing, progress, threads, [&](int g, int loci, int shared, quint64 pairs) {
                PairValueCounts& p = out[size_t(g)];
                if (loci == 0) {
                    p.empty += pairs;
                    return;
                }
                const double value = roundToThousandths(double(shared) / double(2 * loci));
                p.counts[std::llround(value * 1000.0)] += pairs;
            });
        if (!finished)
            return std::nullopt;
        return out;
    }
    EstimateTally tally(pairing.groups);
    if (!countEstimates(codes, groups, pairing, metric, progress, threads, tally))
        return std::nullopt;
    for (int g = 0; g < pairing.groups; ++g) {
        PairValueCounts& p = out[size_t(g)];
        const quint64* dense = tally.dense.data() + size_t(g) * EstimateTally::width;
        p.empty = dense[0];
        for (qint64 k = -EstimateTally::core; k <= EstimateTally::core; ++k)
            if (const quint64 pairs = dense[size_t(1 + EstimateTally::core + k)])
                p.counts[k] = pairs;
        for (const auto& [k, pairs] : tally.beyond[size_t(g)])
            p.counts[k] += pairs;
    }
    return out;
}

std::optional<std::vector<PairValueSums>>
PairCounting::sumValues(const GenotypeCodes& codes, const QList<PairGroup>& groups,
                        RelatednessMetric metric, const PairProgress& progress, int threads) {
    const Pairing pairing(codes, groups);
    threads = threadsFor(pairing.totalPairs, threads);
    if (!RelatednessMetrics::usesAlleleFrequencies(metric)) {
        std::vector<PairValueSums> out(size_t(groups.size()));
        const bool finished = countShared(
            codes, pairing, progress, threads, [&](int g, int loci, int shared, quint64 pairs) {
                PairValueSums& p = out[size_t(g)];
                if (loci == 0) {
                    p.empty += pairs;
                    return;
                }
                p.pairs += pairs;
                p.sum += double(pairs) * double(shared) / double(2 * loci);
            });
        if (!finished)
            return std::nullopt;
        return out;
    }
    SumTally tally{std::vector<PairValueSums>(size_t(groups.size()))};
    if (!countEstimates(codes, groups, pairing, metric, progress, threads, tally))
        return std::nullopt;
    return tally.groups;
}
