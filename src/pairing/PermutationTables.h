#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// A read-only view of one table: `count()` entries of `width()` values each, packed one byte a
// value, entry after entry. Values are the 1-based numbers the entry lists.
class PermutationTable {
public:
    PermutationTable() = default;
    PermutationTable(const std::uint8_t* data, std::size_t count, int width)
        : m_data(data)
        , m_count(count)
        , m_width(width) {}

    std::size_t count() const { return m_count; }
    int width() const { return m_width; }
    bool isEmpty() const { return m_count == 0; }
    // The values of entry `index`, read by 0-based position.
    const std::uint8_t* entry(std::size_t index) const {
        return m_data + index * static_cast<std::size_t>(m_width);
    }
    int value(std::size_t index, int position) const { return entry(index)[position]; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_count = 0;
    int m_width = 0;
};

// The eleven tables the pairing search walks: the female grouping table (three ways to split
// four females of the 2 to 2 design into two groups of two) and permutation tables 1 to 10 (every
// permutation of 1..k in lexicographic order). Built once at start-up, read-only afterwards.
class PermutationTables {
public:
    static constexpr int maxSize = 10;
    static constexpr int buildSteps = 11;

    // Called after each build step (1..11) with the percentage the start-up screen shows.
    using Progress = std::function<void(int step, int percent)>;

    PermutationTables();
    ~PermutationTables();
    PermutationTables(const PermutationTables&) = delete;
    PermutationTables& operator=(const PermutationTables&) = delete;

    // Builds all eleven tables in order: the female grouping table, then tables 1 to 10. Does
    // nothing when already built.
    void build(const Progress& progress = {});
    bool isBuilt() const { return m_built; }

    // Permutation table k, 1 <= k <= 10. Empty before build().
    PermutationTable table(int k) const;
    PermutationTable femaleGrouping() const;

    // Percentage shown after build step `step` (1..11).
    static int percentAfterStep(int step);
    // Bytes held by all tables.
    std::size_t byteSize() const;

private:
    void buildFemaleGrouping();
    void buildTable(int k);

    struct FreeDeleter {
        void operator()(std::uint8_t* p) const;
    };

    // All tables live in one block: the grouping table, then tables 1 to 10.
    std::unique_ptr<std::uint8_t[], FreeDeleter> m_storage;
    std::uint8_t* m_grouping = nullptr;
    std::size_t m_groupingCount = 0;
    std::uint8_t* m_tables[maxSize] = {};
    std::size_t m_counts[maxSize] = {};
    bool m_built = false;
};
