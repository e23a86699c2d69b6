#include "pairing/PermutationTables.h"

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t groupingWidth = 8;
constexpr std::size_t groupingCount = 3;

std::size_t factorial(int k) {
    std::size_t f = 1;
    for (int i = 2; i <= k; ++i)
        f *= static_cast<std::size_t>(i);
    return f;
}

} // namespace

void PermutationTables::FreeDeleter::operator()(std::uint8_t* p) const {
    std::free(p);
}

PermutationTables::PermutationTables() = default;
PermutationTables::~PermutationTables() = default;

int PermutationTables::percentAfterStep(int step) {
    // The grouping table and table 1 both show 10%; table k shows 10k%.
    return step <= 1 ? 10 : (step - 1) * 10;
}

void PermutationTables::build(const Progress& progress) {
    if (m_built)
        return;
    std::size_t total = groupingWidth * groupingCount;
    for (int k = 1; k <= maxSize; ++k)
        total += factorial(k) * static_cast<std::size_t>(k);
    // About 40 MB, written once. Large pages spare tens of thousands of page faults, which
    // otherwise cost more than filling the tables.
    constexpr std::size_t align = std::size_t{2} << 20;
    const std::size_t rounded = (total + align - 1) / align * align;
    auto* block = static_cast<std::uint8_t*>(std::aligned_alloc(align, rounded));
    if (!block)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(block, rounded, MADV_HUGEPAGE);
#endif
    m_storage.reset(block);
    std::uint8_t* next = block;
    m_grouping = next;
    next += groupingWidth * groupingCount;
    for (int k = 1; k <= maxSize; ++k) {
        m_tables[k - 1] = next;
        next += factorial(k) * static_cast<std::size_t>(k);
    }

    buildFemaleGrouping();
    if (progress)
        progress(1, percentAfterStep(1));
    for (int k = 1; k <= maxSize; ++k) {
        buildTable(k);
        if (progress)
            progress(k + 1, percentAfterStep(k + 1));
    }
    m_built = true;
}

void PermutationTables::buildFemaleGrouping() {
    // Units 1..4, one per female, unit 1 first; each split into two groups of two is listed once.
    // Unit u stands for the two pairing positions 2u-1 and 2u.
    std::size_t count = 0;
    for (int b = 2; b <= 4; ++b) {
        for (int c = 2; c <= 4; ++c) {
            if (c == b)
                continue;
            for (int d = c + 1; d <= 4; ++d) {
                if (d == b || d == c)
                    continue;
                const int units[4] = {1, b, c, d};
                std::uint8_t* out = m_grouping + count * groupingWidth;
                for (int u = 0; u < 4; ++u) {
                    out[2 * u] = static_cast<std::uint8_t>(2 * units[u] - 1);
                    out[2 * u + 1] = static_cast<std::uint8_t>(2 * units[u]);
                }
                ++count;
            }
        }
    }
    m_groupingCount = count;
}

namespace {

// Appends, for the first value v, every entry of the previous table (width W) with the values
// >= v raised by one. W is a compile-time constant so the copy of an entry unrolls.
template <int W>
std::uint8_t* expandFrom(std::uint8_t* out, const std::uint8_t* prev, std::size_t prevCount,
                         std::uint8_t v) {
    for (std::size_t e = 0; e < prevCount; ++e) {
        out[0] = v;
        for (int i = 0; i < W; ++i)
            out[1 + i] = static_cast<std::uint8_t>(prev[i] + (prev[i] >= v ? 1 : 0));
        out += W + 1;
        prev += W;
    }
    return out;
}

template <int W>
void expandAll(std::uint8_t* out, const std::uint8_t* prev, std::size_t prevCount) {
    for (int v = 1; v <= W + 1; ++v)
        out = expandFrom<W>(out, prev, prevCount, static_cast<std::uint8_t>(v));
}

} // namespace

void PermutationTables::buildTable(int k) {
    // Lexicographic order: the entries starting with v are v followed by the permutations of the
    // other k-1 values in their own lexicographic order. Those are table k-1 with every value
    // >= v raised by one, so each table is made from the one before it in a single pass.
    std::uint8_t* out = m_tables[k - 1];
    const std::uint8_t* prev = k > 1 ? m_tables[k - 2] : nullptr;
    const std::size_t prevCount = k > 1 ? m_counts[k - 2] : 0;
    switch (k) {
    case 1:
        out[0] = 1;
        break;
    case 2:
        expandAll<1>(out, prev, prevCount);
        break;
    case 3:
        expandAll<2>(out, prev, prevCount);
        break;
    case 4:
        expandAll<3>(out, prev, prevCount);
        break;
    case 5:
        expandAll<4>(out, prev, prevCount);
        break;
    case 6:
        expandAll<5>(out, prev, prevCount);
        break;
    case 7:
        expandAll<6>(out, prev, prevCount);
        break;
    case 8:
        expandAll<7>(out, prev, prevCount);
        break;
    case 9:
        expandAll<8>(out, prev, prevCount);
        break;
    default:
        expandAll<9>(out, prev, prevCount);
        break;
    }
    m_counts[k - 1] = factorial(k);
}

PermutationTable PermutationTables::table(int k) const {
    if (k < 1 || k > maxSize || m_counts[k - 1] == 0)
        return {};
    return PermutationTable(m_tables[k - 1], m_counts[k - 1], k);
}

PermutationTable PermutationTables::femaleGrouping() const {
    if (m_groupingCount == 0)
        return {};
    return PermutationTable(m_grouping, m_groupingCount, static_cast<int>(groupingWidth));
}

std::size_t PermutationTables::byteSize() const {
    std::size_t bytes = m_groupingCount * groupingWidth;
    for (int k = 1; k <= maxSize; ++k)
        bytes += m_counts[k - 1] * static_cast<std::size_t>(k);
    return bytes;
}
