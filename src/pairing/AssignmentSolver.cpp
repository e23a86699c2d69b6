/*
 * Finds the greatest-weight assignment by treating each negated weight as a cost and running the
 * Hungarian method with row potentials u and column potentials v, adding one row at a time along a
 * shortest augmenting path. The arrays are 1-based, and column 0 is a virtual column that holds
 * the row being added. rowOf gives the row matched to each column (0 for none), and way gives the
 * column each column was reached from, which the second inner loop walks back to shift the
 * matching.
 */
#include "pairing/AssignmentSolver.h"

#include <limits>

std::vector<int> maximumWeightAssignment(const AssignmentWeights& w) {
    const int n = w.rows;
    const int m = w.columns;
    // With more rows than columns no row set can take distinct columns, so the result is empty; a
    // negative row count is refused the same way.
    if (n > m || n < 0)
        return {};
    if (n == 0)
        return {};
    // Shortest augmenting paths on the costs -weight, rows added one at a time; index 0 of the
    // column arrays is the row being added.
    constexpr std::int64_t inf = std::numeric_limits<std::int64_t>::max() / 4;
    std::vector<std::int64_t> u(static_cast<std::size_t>(n) + 1, 0);
    std::vector<std::int64_t> v(static_cast<std::size_t>(m) + 1, 0);
    std::vector<int> rowOf(static_cast<std::size_t>(m) + 1, 0);
    std::vector<int> way(static_cast<std::size_t>(m) + 1, 0);
    std::vector<std::int64_t> minv(static_cast<std::size_t>(m) + 1);
    std::vector<char> used(static_cast<std::size_t>(m) + 1);
    for (int i = 1; i <= n; ++i) {
        rowOf[0] = i;
        int j0 = 0;
        std::fill(minv.begin(), minv.end(), inf);
        std::fill(used.begin(), used.end(), 0);
        // Grows a tree of used columns from the virtual one: minv[j] is the least reduced cost
        // seen to unused column j, and delta is the smallest of these.
        do {
            used[static_cast<std::size_t>(j0)] = 1;
            const int i0 = rowOf[static_cast<std::size_t>(j0)];
            const std::int64_t* row = w.values.data() + static_cast<std::size_t>(i0 - 1) * m;
            const std::int64_t ui0 = u[static_cast<std::size_t>(i0)];
            std::int64_t delta = inf;
            int j1 = 0;
            for (int j = 1; j <= m; ++j) {
                const auto sj = static_cast<std::size_t>(j);
                if (used[sj])
                    continue;
                // Reduced cost of row i0 in column j; the weight is negated because the method
                // minimises cost.
                const std::int64_t cur = -row[j - 1] - ui0 - v[sj];
                if (cur < minv[sj]) {
                    minv[sj] = cur;
                    way[sj] = j0;
                }
                if (minv[sj] < delta) {
                    delta = minv[sj];
                    j1 = j;
                }
            }
            // Moving the potentials by delta keeps the tree's edges at zero reduced cost and
            // lowers every unused column's slack by the same amount.
            for (int j = 0; j <= m; ++j) {
                const auto sj = static_cast<std::size_t>(j);
                if (used[sj]) {
                    u[static_cast<std::size_t>(rowOf[sj])] += delta;
                    v[sj] -= delta;
                } else {
                    minv[sj] -= delta;
                }
            }
            j0 = j1;
        } while (rowOf[static_cast<std::size_t>(j0)] != 0);
        // Augments: each column on the path takes the row of the column before it, and the virtual
        // column's new row ends in the last column reached.
        do {
            const int j1 = way[static_cast<std::size_t>(j0)];
            rowOf[static_cast<std::size_t>(j0)] = rowOf[static_cast<std::size_t>(j1)];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<int> columnOf(static_cast<std::size_t>(n), -1);
    // Columns still holding rowOf 0 have no row; indices return to 0-based here.
    for (int j = 1; j <= m; ++j) {
        const int r = rowOf[static_cast<std::size_t>(j)];
        if (r > 0)
            columnOf[static_cast<std::size_t>(r - 1)] = j - 1;
    }
    return columnOf;
}
