#include "pairing/PairingSearch.h"

#include "pairing/MatingDesign.h"
#include "pairing/Relatedness.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

constexpr int maxMales = PermutationTables::maxSize;
constexpr int maxPositions = 10; // ten female positions on the Individual Input screen

// The acceptance rule of the walk: a greater sum wins; a zero sum also wins as long as no entry
// with a positive sum has been accepted (so that the last of all-zero entries is kept).
struct Acceptance {
    float best = 0.0f;
    bool positiveAccepted = false;

    bool accept(float sum) {
        if (sum > best || (sum == 0.0f && !positiveAccepted)) {
            best = sum;
            if (sum > 0.0f)
                positiveAccepted = true;
            return true;
        }
        return false;
    }
};

bool distancesUsable(const DistanceMatrix& d) {
    for (int f = 0; f < d.positions(); ++f) {
        for (int m = 0; m < d.males(); ++m) {
            const float v = d.at(f, m);
            if (!std::isfinite(v) || v < 0.0f)
                return false;
        }
    }
    return true;
}

// Fills the result of an assignment: position q (0-based) shows pairing position shown[q] and
// gets male males[q] (both 1-based).
PairingResult makeResult(const DistanceMatrix& d, const int* shown, const int* males, float bestSum,
                         std::vector<int> natural) {
    PairingResult r;
    const int nF = d.positions();
    r.shownPosition.assign(shown, shown + nF);
    r.chosenMale.assign(males, males + nF);
    r.pairDistance.resize(static_cast<std::size_t>(nF));
    r.pairRelatedness.resize(static_cast<std::size_t>(nF));
    for (int q = 0; q < nF; ++q) {
        const float dist = d.at(shown[q] - 1, males[q] - 1);
        r.pairDistance[q] = dist;
        r.pairRelatedness[q] = relatednessOfDistance(dist);
    }
    r.naturalMale = std::move(natural);
    r.bestSum = bestSum;
    return r;
}

int groupCount(int positions, int k) {
    return positions / (k * k);
}

// The female arrangements of the group search: the identity for one group, the grouping table's
// entries for two. Each is a list of 1-based pairing positions.
std::vector<std::array<int, maxPositions>> arrangements(const PermutationTable* grouping, int k,
                                                        int females, int positions) {
    std::vector<std::array<int, maxPositions>> result;
    if (k >= females) {
        std::array<int, maxPositions> identity{};
        for (int q = 0; q < positions; ++q)
            identity[q] = q + 1;
        result.push_back(identity);
        return result;
    }
    for (std::size_t i = 0; grouping && i < grouping->count(); ++i) {
        std::array<int, maxPositions> a{};
        for (int q = 0; q < positions && q < grouping->width(); ++q)
            a[q] = grouping->value(i, q);
        result.push_back(a);
    }
    return result;
}

// Group result of an arrangement and the males of the groups in order (k per group).
PairingResult groupResult(const DistanceMatrix& d, const std::array<int, maxPositions>& a,
                          const int* groupMales, int k, float bestSum) {
    const int nF = d.positions();
    std::array<int, maxPositions> males{};
    for (int q = 0; q < nF; ++q) {
        const int g = q / (k * k);
        const int j = (q % (k * k)) % k;
        males[q] = groupMales[g * k + j];
    }
    return makeResult(d, a.data(), males.data(), bestSum, naturalMales(nF, k, true));
}

// Sum of one group's k*k pairs in position order; `sum` carries the additions of earlier groups.
inline float addGroup(float sum, const DistanceMatrix& d, const int* a, const int* groupMales,
                      int g, int k) {
    const int base = g * k * k;
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const int q = base + i * k + j;
            sum += d.at(a[q] - 1, groupMales[g * k + j] - 1);
        }
    }
    return sum;
}

// An upper bound of every 32-bit sum that adds `additions` non-negative terms to a partial sum
// when the exact sums are at most `exact`. Each addition rounds up by at most half a unit in the
// last place of its result, and no result exceeds the final sum, which stays below `exact` times
// (1 + 2^-24)^10. The 1e-12 covers the double arithmetic that worked out `exact`.
double roundedBound(double exact, int additions) {
    // Half a 32-bit unit in the last place of numbers in the binade of the largest sum (at least
    // that of the smallest subnormal), from the double's exponent field.
    const auto binade =
        static_cast<int>((std::bit_cast<std::uint64_t>(exact * (1.0 + 1e-6)) >> 52) & 0x7ff) - 1023;
    const int halfUlpExponent = std::max(binade - 24, -150);
    const auto halfUlp = std::bit_cast<double>(std::uint64_t(halfUlpExponent + 1023) << 52);
    return exact * (1.0 + 1e-12) + additions * halfUlp;
}

// Maximum-weight assignment of rows to distinct columns, rows <= columns (Hungarian method on
// negated weights, in exact double arithmetic). `rows` point at full matrix rows; `columns` lists
// the usable column indices. Returns the greatest total; fills `assignment` (the column of each
// row) when given.
double maxAssignment(const float* const* rows, int n, const int* columns, int m,
                     int* assignment = nullptr, double* columnPrices = nullptr) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::array<double, maxPositions + 1> u{};
    std::array<double, maxMales + 1> v{}, minv{};
    std::array<int, maxMales + 1> p{}, way{};
    std::array<bool, maxMales + 1> usedCol{};
    for (int i = 1; i <= n; ++i) {
        p[0] = i;
        int j0 = 0;
        minv.fill(inf);
        usedCol.fill(false);
        do {
            usedCol[j0] = true;
            const int i0 = p[j0];
            const float* row = rows[i0 - 1];
            double delta = inf;
            int j1 = 0;
            for (int j = 1; j <= m; ++j) {
                const auto sj = static_cast<std::size_t>(j);
                if (usedCol[sj])
                    continue;
                const double cur = -static_cast<double>(row[columns[j - 1]]) - u[i0] - v[sj];
                if (cur < minv[sj]) {
                    minv[sj] = cur;
                    way[sj] = j0;
                }
                if (minv[sj] < delta) {
                    delta = minv[sj];
                    j1 = j;
                }
            }
            for (int j = 0; j <= m; ++j) {
                const auto sj = static_cast<std::size_t>(j);
                if (usedCol[sj]) {
                    u[p[sj]] += delta;
                    v[sj] -= delta;
                } else {
                    minv[sj] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            const int j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    // The column potentials, as prices: every row's distance to a column, less its price, is at
    // most what the row gains in the best assignment.
    if (columnPrices) {
        for (int j = 1; j <= m; ++j)
            columnPrices[j - 1] = -v[static_cast<std::size_t>(j)];
    }
    double total = 0.0;
    for (int j = 1; j <= m; ++j) {
        const int row = p[j];
        if (row > 0) {
            total += static_cast<double>(rows[row - 1][columns[j - 1]]);
            if (assignment)
                assignment[row - 1] = columns[j - 1];
        }
    }
    return total;
}

// Depth-first walk over partial assignments of positions 0..nF-1 to distinct males, each level
// trying the males in increasing order: the leaves come in the order in which their first
// entries appear in permutation table nM. The first leaf with the greatest sum is the one the
// table walk keeps.
//
// A branch is skipped when an upper bound of every leaf sum below it is <= the best sum found
// (it cannot be strictly greater) or < a sum known to be reachable (it cannot be the greatest).
// The bound adds, position by position in 32-bit floats like the walk, the largest distance to a
// still unused male. Rounding is monotonic, so adding larger terms in the same order never gives
// a smaller rounded sum: the bound holds for the rounded sums, not only for exact ones.
//
// Two branches that have used the same males face the same remaining positions and males, and
// the one with the greater 32-bit partial sum ends at least as high for every order of the rest:
// a later branch whose partial sum is no greater than an earlier one's is skipped. This keeps the
// walk short when many pairings tie, as when several females have the same genotype (their
// orders of the same males then differ only in rounding).
class SingleSearch {
public:
    explicit SingleSearch(const DistanceMatrix& d)
        : m_d(d)
        , m_nF(d.positions())
        , m_nM(d.males()) {
        for (int r = 0; r < m_nF; ++r) {
            m_rows[r] = d.row(r);
            auto& order = m_order[r];
            for (int m = 0; m < m_nM; ++m)
                order[m] = m;
            const float* row = d.row(r);
            std::stable_sort(order.begin(), order.begin() + m_nM,
                             [row](int a, int b) { return row[a] > row[b]; });
            // Rows with the same distances (a female's positions, or females with the same
            // genotype) share a group: the first such row.
            int first = r;
            for (int q = 0; q < r; ++q) {
                if (std::equal(row, row + m_nM, d.row(q))) {
                    first = q;
                    break;
                }
            }
            m_group[r] = first;
        }
        m_oneGroupFrom[m_nF - 1] = true;
        for (int r = m_nF - 2; r >= 0; --r)
            m_oneGroupFrom[r] = m_oneGroupFrom[r + 1] && m_group[r] == m_group[r + 1];
        m_highest.fill(-1.0f);
    }

    PairingResult run() {
        // A reachable sum from a near-optimal assignment lets most branches go at once.
        std::array<int, maxMales> all{};
        for (int m = 0; m < m_nM; ++m)
            all[m] = m;
        std::array<int, maxPositions> estimate{};
        maxAssignment(m_rows.data(), m_nF, all.data(), m_nM, estimate.data(), m_price.data());
        float reachable = 0.0f;
        for (int p = 0; p < m_nF; ++p)
            reachable += m_rows[p][estimate[p]];
        m_reachable = reachable;
        preparePriceBound();

        visit(0, 0u, 0.0f);

        std::array<int, maxPositions> shown{};
        std::array<int, maxPositions> males{};
        for (int p = 0; p < m_nF; ++p) {
            shown[p] = p + 1;
            // Every sum 0: the walk keeps its last entry, nM, nM-1, ...
            males[p] = m_found ? m_best[p] + 1 : m_nM - p;
        }
        return makeResult(m_d, shown.data(), males.data(), m_found ? m_bestSum : 0.0f,
                          naturalMales(m_nF, 1, false));
    }

private:
    float bound(int p, unsigned used, float sum) const {
        for (int r = p; r < m_nF; ++r) {
            const auto& order = m_order[r];
            int i = 0;
            while (used & (1u << order[i]))
                ++i;
            sum += m_rows[r][order[i]];
        }
        return sum;
    }

    // A second bound, exact arithmetic: rows of one group need distinct males, so c remaining
    // rows of a group add at most the c largest distances of their row to unused males; the
    // rounding is allowed for by roundedBound.
    // `exact` tells whether the groups' picks use distinct males: then no assignment does better
    // and the dearer bound below has nothing to add.
    double groupBound(int p, unsigned used, float sum, bool* exact) const {
        std::array<int, maxPositions> remaining{};
        unsigned picked = 0;
        *exact = true;
        for (int r = p; r < m_nF; ++r)
            ++remaining[static_cast<std::size_t>(m_group[r])];
        double total = static_cast<double>(sum);
        for (int g = 0; g < m_nF; ++g) {
            int c = remaining[g];
            if (c == 0)
                continue;
            const auto& order = m_order[g];
            const float* row = m_rows[g];
            for (int i = 0; c > 0 && i < m_nM; ++i) {
                const int m = order[i];
                if (used & (1u << m))
                    continue;
                if (picked & (1u << m))
                    *exact = false;
                picked |= 1u << m;
                total += static_cast<double>(row[m]);
                --c;
            }
        }
        // Likewise every unused male serves at most one remaining row.
        std::array<float, maxMales> columnMax{};
        int columns = 0;
        for (int m = 0; m < m_nM; ++m) {
            if (used & (1u << m))
                continue;
            float best = 0.0f;
            for (int r = p; r < m_nF; ++r)
                best = std::max(best, m_rows[r][m]);
            columnMax[columns++] = best;
        }
        const int rows = m_nF - p;
        std::partial_sort(columnMax.begin(), columnMax.begin() + rows, columnMax.begin() + columns,
                          std::greater<float>());
        double byColumns = static_cast<double>(sum);
        for (int i = 0; i < rows; ++i)
            byColumns += static_cast<double>(columnMax[i]);
        return roundedBound(std::min(total, byColumns), rows);
    }

    // groupBound when rows p to the end are all the same. What the remaining rows can add
    // depends only on the used males, so it is worked out once for each set.
    double oneGroupBound(int p, unsigned used, float sum) {
        Tail& tail = m_tail[used];
        const int rows = m_nF - p;
        if (tail.rest < 0.0) {
            const auto& order = m_order[p];
            const float* row = m_rows[p];
            double rest = 0.0;
            float largest = -1.0f;
            float smallest = 0.0f;
            for (int i = 0, c = rows; c > 0; ++i) {
                if (!(used & (1u << order[i]))) {
                    smallest = row[order[i]];
                    if (largest < 0.0f)
                        largest = smallest;
                    rest += static_cast<double>(smallest);
                    --c;
                }
            }
            tail.rest = rest;
            tail.alike = largest == smallest ? largest : -1.0f;
        }
        if (tail.alike >= 0.0f) {
            // The remaining rows take at best this distance each (all distances equal or zero):
            // their 32-bit sum as the walk adds it.
            float rounded = sum;
            for (int r = 0; r < rows; ++r)
                rounded += tail.alike;
            return static_cast<double>(rounded);
        }
        return roundedBound(static_cast<double>(sum) + tail.rest, rows);
    }

    // A third bound from the prices of the best assignment of all rows: with a row's gain the
    // most it gets from any male less his price, every pairing of the remaining rows adds at most
    // their gains plus the prices of the males it takes, so at most the gains plus the highest
    // prices of unused males. Cheap, and close when distances are near a part per female plus a
    // part per male, where the other bounds are loose.
    void preparePriceBound() {
        double largest = 0.0;
        for (int m = 0; m < m_nM; ++m) {
            m_priceOrder[m] = m;
            largest = std::max(largest, std::fabs(m_price[m]));
        }
        std::sort(m_priceOrder.begin(), m_priceOrder.begin() + m_nM,
                  [this](int a, int b) { return m_price[a] > m_price[b]; });
        m_gainFrom[m_nF] = 0.0;
        for (int r = m_nF - 1; r >= 0; --r) {
            double gain = -std::numeric_limits<double>::infinity();
            for (int m = 0; m < m_nM; ++m) {
                gain = std::max(gain, static_cast<double>(m_rows[r][m]) - m_price[m]);
                largest = std::max(largest, static_cast<double>(m_rows[r][m]));
            }
            m_gainFrom[r] = m_gainFrom[r + 1] + gain;
        }
        // Room for the double arithmetic of gains and prices.
        m_priceSlack = 1e-12 * (1.0 + largest) * (2 * m_nF + 2);
    }

    double priceBound(int p, unsigned used, float sum) const {
        double total = static_cast<double>(sum) + m_gainFrom[p] + m_priceSlack;
        for (int i = 0, c = m_nF - p; c > 0; ++i) {
            const int m = m_priceOrder[i];
            if (!(used & (1u << m))) {
                total += m_price[m];
                --c;
            }
        }
        return roundedBound(total, m_nF - p);
    }

    // The exact best of the remaining rows on the unused males, with the same rounding margin.
    // The strongest bound and the dearest, so it is asked last.
    double assignmentBound(int p, unsigned used, float sum) const {
        std::array<int, maxMales> columns{};
        int count = 0;
        for (int m = 0; m < m_nM; ++m) {
            if (!(used & (1u << m)))
                columns[count++] = m;
        }
        const double rest = maxAssignment(m_rows.data() + p, m_nF - p, columns.data(), count);
        return roundedBound(static_cast<double>(sum) + rest, m_nF - p);
    }

    bool cannotWin(double bound) const {
        return bound <= static_cast<double>(m_bestSum) || bound < static_cast<double>(m_reachable);
    }

    // A leaf: kept when its sum is strictly greater than the best so far.
    void leaf(float s) {
        if (s > m_bestSum) {
            m_bestSum = s;
            m_found = true;
            m_best = m_current;
        }
    }

    // visit where rows p to the end are all the same: only the skip of lower partial sums and
    // oneGroupBound apply, in a loop small enough to keep its state in registers.
    void visitSameRows(int p, unsigned used, float sum) {
        const float* row = m_rows[p];
        const bool last = p + 1 == m_nF;
        // The unused males in increasing order, lowest bit first.
        for (unsigned free = ~used & ((1u << m_nM) - 1); free != 0; free &= free - 1) {
            const int m = std::countr_zero(free);
            const float s = sum + row[m];
            m_current[p] = m;
            if (last) {
                leaf(s);
                continue;
            }
            const unsigned next = used | (1u << m);
            if (s <= m_highest[next])
                continue;
            m_highest[next] = s;
            if (!cannotWin(oneGroupBound(p + 1, next, s)))
                visitSameRows(p + 1, next, s);
        }
    }

    void visit(int p, unsigned used, float sum) {
        const float* row = m_rows[p];
        const bool last = p + 1 == m_nF;
        for (int m = 0; m < m_nM; ++m) {
            const unsigned bit = 1u << m;
            if (used & bit)
                continue;
            const float s = sum + row[m];
            m_current[p] = m;
            if (last) {
                leaf(s);
                continue;
            }
            // A partial sum no greater than one already reached with the same males ends, for
            // every order of the rest, no higher than that earlier branch did (rounding is
            // monotonic): it cannot hold a strictly greater sum. The bounds below grow with the
            // partial sum too, so a branch they skip also covers the lower sums after it.
            const unsigned next = used | bit;
            if (s <= m_highest[next])
                continue;
            m_highest[next] = s;
            if (m_oneGroupFrom[p + 1]) {
                // Same rows to the end: the group bound is then exact but for the rounding, and
                // the others have nothing to add.
                if (cannotWin(oneGroupBound(p + 1, next, s)))
                    continue;
                visitSameRows(p + 1, next, s);
                continue;
            }
            if (cannotWin(static_cast<double>(bound(p + 1, used | bit, s))))
                continue;
            if (cannotWin(priceBound(p + 1, next, s)))
                continue;
            bool exact = false;
            if (cannotWin(groupBound(p + 1, used | bit, s, &exact)))
                continue;
            if (!exact && m_nF - (p + 1) >= 3 && cannotWin(assignmentBound(p + 1, used | bit, s)))
                continue;
            visit(p + 1, used | bit, s);
        }
    }

    const DistanceMatrix& m_d;
    int m_nF;
    int m_nM;
    std::array<const float*, maxPositions> m_rows{};
    std::array<int, maxPositions> m_group{};
    // Whether rows p to the end are all the same.
    std::array<bool, maxPositions> m_oneGroupFrom{};
    std::array<std::array<int, maxMales>, maxPositions> m_order{};
    std::array<int, maxPositions> m_current{};
    std::array<int, maxPositions> m_best{};
    float m_bestSum = 0.0f;
    float m_reachable = 0.0f;
    bool m_found = false;
    // For oneGroupBound, per set of used males: the sum of the largest distances the remaining
    // rows can take (negative until worked out), and their value when they are all alike.
    struct Tail {
        double rest = -1.0;
        float alike = -1.0f;
    };
    std::array<Tail, std::size_t{1} << maxMales> m_tail{};
    // For priceBound: the prices, the males by falling price, the rows' gains summed from each
    // row to the last, and the room left for rounding.
    std::array<double, maxMales> m_price{};
    std::array<int, maxMales> m_priceOrder{};
    std::array<double, maxPositions + 1> m_gainFrom{};
    double m_priceSlack = 0.0;
    // The highest partial sum reached so far with each set of used males.
    std::array<float, std::size_t{1} << maxMales> m_highest;
};

// Walks the injective choices of the groups' males (k per group) in increasing order, which is
// the order of their first entries in permutation table nM, for one arrangement.
class GroupWalk {
public:
    GroupWalk(const DistanceMatrix& d, const int* arrangement, int k, int groups)
        : m_d(d)
        , m_a(arrangement)
        , m_k(k)
        , m_groups(groups)
        , m_nM(d.males()) {}

    // Calls leaf(sum, males) for every choice, in order.
    template <typename Leaf>
    void run(Leaf&& leaf) {
        choose(0, 0u, 0.0f, leaf);
    }

private:
    template <typename Leaf>
    void choose(int level, unsigned used, float sum, Leaf& leaf) {
        for (int m = 0; m < m_nM; ++m) {
            const unsigned bit = 1u << m;
            if (used & bit)
                continue;
            m_males[level] = m + 1;
            float s = sum;
            const bool groupComplete = (level + 1) % m_k == 0;
            if (groupComplete)
                s = addGroup(s, m_d, m_a, m_males.data(), level / m_k, m_k);
            if (level + 1 == m_groups * m_k)
                leaf(s, m_males.data());
            else
                choose(level + 1, used | bit, s, leaf);
        }
    }

    const DistanceMatrix& m_d;
    const int* m_a;
    int m_k;
    int m_groups;
    int m_nM;
    std::array<int, maxMales> m_males{};
};

} // namespace

std::vector<int> naturalMales(int positions, int malesPerFemale, bool groupDesign) {
    std::vector<int> natural(static_cast<std::size_t>(std::max(positions, 0)));
    const int k = std::max(malesPerFemale, 1);
    for (int q = 0; q < positions; ++q) {
        if (groupDesign) {
            const int g = q / (k * k);
            const int j = q % k; // the female's j-th position
            natural[q] = g * k + j + 1;
        } else {
            natural[q] = q + 1;
        }
    }
    return natural;
}

bool singleSearchInputValid(const DistanceMatrix& d) {
    return d.positions() >= 1 && d.positions() <= d.males() && d.males() <= maxMales &&
           distancesUsable(d);
}

bool groupSearchInputValid(const DistanceMatrix& d, int k, int females) {
    const bool layout = (k == 2 && (females == 2 || females == 4)) || (k == 3 && females == 3);
    return layout && d.positions() == k * females && d.males() >= females &&
           d.males() <= maxMales && distancesUsable(d);
}

PairingResult getMales(const PermutationTable& table, const DistanceMatrix& d) {
    if (!singleSearchInputValid(d) || table.width() != d.males()) {
        return {};
    }
    const int nF = d.positions();
    std::array<const float*, maxPositions> rows{};
    for (int p = 0; p < nF; ++p)
        rows[p] = d.row(p);

    Acceptance acceptance;
    std::size_t accepted = 0;
    for (std::size_t e = 0; e < table.count(); ++e) {
        const std::uint8_t* entry = table.entry(e);
        float sum = 0.0f;
        for (int p = 0; p < nF; ++p)
            sum += rows[p][entry[p] - 1];
        if (acceptance.accept(sum))
            accepted = e;
    }

    std::array<int, maxPositions> shown{};
    std::array<int, maxPositions> males{};
    for (int p = 0; p < nF; ++p) {
        shown[p] = p + 1;
        males[p] = table.value(accepted, p);
    }
    return makeResult(d, shown.data(), males.data(), acceptance.best, naturalMales(nF, 1, false));
}

PairingResult getMalesRecip(const PermutationTable& table, const PermutationTable& grouping,
                            const DistanceMatrix& d, int k, int females) {
    if (!groupSearchInputValid(d, k, females) || table.width() != d.males() ||
        (k < females && grouping.count() == 0)) {
        return {};
    }
    const int nF = d.positions();
    const int groups = groupCount(nF, k);
    const auto arrangementList = arrangements(&grouping, k, females, nF);

    Acceptance acceptance;
    std::size_t acceptedArrangement = 0;
    std::size_t acceptedEntry = 0;
    std::array<int, maxMales> males{};
    for (std::size_t ai = 0; ai < arrangementList.size(); ++ai) {
        const int* a = arrangementList[ai].data();
        for (std::size_t e = 0; e < table.count(); ++e) {
            const std::uint8_t* entry = table.entry(e);
            for (int i = 0; i < groups * k; ++i)
                males[i] = entry[i];
            float sum = 0.0f;
            for (int g = 0; g < groups; ++g)
                sum = addGroup(sum, d, a, males.data(), g, k);
            if (acceptance.accept(sum)) {
                acceptedArrangement = ai;
                acceptedEntry = e;
            }
        }
    }
    for (int i = 0; i < groups * k; ++i)
        males[i] = table.value(acceptedEntry, i);
    return groupResult(d, arrangementList[acceptedArrangement], males.data(), k, acceptance.best);
}

PairingResult getMalesFast(const DistanceMatrix& d) {
    if (!singleSearchInputValid(d)) {
        return {};
    }
    return SingleSearch(d).run();
}

PairingResult getMalesRecipFast(const DistanceMatrix& d, int k, int females) {
    if (!groupSearchInputValid(d, k, females)) {
        return {};
    }
    const int nF = d.positions();
    const int groups = groupCount(nF, k);
    // The grouping table's three entries, as the tables hold them.
    static const std::array<std::array<int, 8>, 3> grouping{
        {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 5, 6, 3, 4, 7, 8}, {1, 2, 7, 8, 3, 4, 5, 6}}};
    std::vector<std::array<int, maxPositions>> arrangementList;
    if (k >= females) {
        arrangementList = arrangements(nullptr, k, females, nF);
    } else {
        for (const auto& g : grouping) {
            std::array<int, maxPositions> a{};
            std::copy(g.begin(), g.end(), a.begin());
            arrangementList.push_back(a);
        }
    }

    float best = 0.0f;
    bool found = false;
    std::size_t bestArrangement = 0;
    std::array<int, maxMales> bestMales{};
    for (std::size_t ai = 0; ai < arrangementList.size(); ++ai) {
        GroupWalk walk(d, arrangementList[ai].data(), k, groups);
        walk.run([&](float sum, const int* males) {
            if (sum > best) {
                best = sum;
                found = true;
                bestArrangement = ai;
                std::copy(males, males + groups * k, bestMales.begin());
            }
        });
    }
    if (!found) {
        // Every sum 0: the walk keeps its last arrangement and last entry, nM, nM-1, ...
        bestArrangement = arrangementList.size() - 1;
        for (int i = 0; i < groups * k; ++i)
            bestMales[i] = d.males() - i;
    }
    return groupResult(d, arrangementList[bestArrangement], bestMales.data(), k,
                       found ? best : 0.0f);
}

PairingResult naturalPairing(const DistanceMatrix& d, int k, bool groupDesign) {
    const int nF = d.positions();
    std::vector<int> natural = naturalMales(nF, k, groupDesign);
    if (nF < 1 || nF > maxPositions ||
        std::any_of(natural.begin(), natural.end(), [&](int m) { return m > d.males(); }))
        return {};
    std::array<int, maxPositions> shown{};
    for (int p = 0; p < nF; ++p)
        shown[p] = p + 1;
    float sum = 0.0f;
    for (int p = 0; p < nF; ++p)
        sum += d.at(p, natural[p] - 1);
    return makeResult(d, shown.data(), natural.data(), sum, natural);
}

PairingResult optimizePairing(const MatingDesign& design, int females, const DistanceMatrix& d,
                              SearchMethod method, const PermutationTables* tables) {
    const int k = design.malesPerFemale();
    if (method == SearchMethod::Tables) {
        if (!tables || !tables->isBuilt())
            return {};
        const PermutationTable table = tables->table(d.males());
        if (design.isGroupDesign())
            return getMalesRecip(table, tables->femaleGrouping(), d, k, females);
        return getMales(table, d);
    }
    if (design.isGroupDesign())
        return getMalesRecipFast(d, k, females);
    return getMalesFast(d);
}
