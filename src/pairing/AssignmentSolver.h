#pragma once

#include <cstdint>
#include <vector>

// Weights of a rectangular assignment problem, row-major: rows x columns whole numbers.
struct AssignmentWeights {
    int rows = 0;
    int columns = 0;
    std::vector<std::int64_t> values;

    AssignmentWeights() = default;
    AssignmentWeights(int r, int c)
        : rows(r)
        , columns(c)
        , values(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0) {}
    std::int64_t at(int r, int c) const { return values[index(r, c)]; }
    void set(int r, int c, std::int64_t w) { values[index(r, c)] = w; }

private:
    std::size_t index(int r, int c) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(c);
    }
};

// The greatest-weight assignment of every row to a distinct column (rows <= columns), by the
// Hungarian method with row and column potentials in O(rows^2 x columns). Whole-number weights
// keep it exact. Returns the column of each row; empty when rows > columns.
std::vector<int> maximumWeightAssignment(const AssignmentWeights& weights);
