#pragma once

#include <cstdint>
#include <set>
#include <vector>

// An upper bound on the plans of a group design (groups of k females and k males, every pair of
// a group counted) that knows groups are whole, which the b-matching bound does not.
//
// Each animal's use is priced: female f at lambda(f), male m at mu(m), both >= 0. A group's
// reduced value is its weight less the prices of its animals. In any plan each group has k
// females, so the plan's weight is the sum over its females of a k-th of their group's reduced
// value, plus the prices of the animals used. Letting every female take alone the group of the
// best reduced value (or none), and counting every animal's price, bounds every plan:
//
//     L = sum lambda + sum mu + floor( sum over females of max(0, best reduced value) / k ).
//
// A subgradient walk on the prices makes L small (Polyak's steps toward the best plan known).
// Whole-number prices keep L exact. Along the walk the groups the females choose are groups a
// good plan is likely to use: they seed the search's plan.
class GroupLagrangianBound {
public:
    // `weights` row-major, females x males, -1 for a forbidden pair; they must outlive the bound.
    GroupLagrangianBound(const std::vector<std::int64_t>& weights, int females, int males, int k);

    // Work of one evaluation over these numbers of females and males (groups of females tried
    // times males).
    static double work(int females, int males, int k);

    // Walks the prices for at most `iterations` steps toward `target` (the value of the best plan
    // known) and keeps the prices of the least bound. Returns that bound; it stops early once the
    // bound is no greater than `target`.
    std::int64_t optimize(std::int64_t target, int iterations);

    // The groups the females chose along the walk, each once: k females then k males, each in
    // increasing order, with the group's value at the prices kept (its weight less the prices
    // of its animals). Groups a plan is likely to use.
    struct Group {
        std::vector<int> animals;
        std::int64_t reducedValue = 0;
    };
    std::vector<Group> chosenGroups() const;

    // The bound over the animals whose flags are set, with the prices kept: no plan of those
    // animals alone weighs more.
    std::int64_t bound(const std::vector<char>& femaleFree, const std::vector<char>& maleFree);

private:
    std::int64_t weight(int f, int m) const {
        return m_weights[static_cast<std::size_t>(f) * static_cast<std::size_t>(m_males) +
                         static_cast<std::size_t>(m)];
    }
    // L over the animals whose flags are set, for the prices given; with `femaleUse` and
    // `maleUse`, how many times each animal is in the groups the females chose.
    std::int64_t evaluate(const std::vector<char>& femaleFree, const std::vector<char>& maleFree,
                          const std::vector<std::int64_t>& lambda,
                          const std::vector<std::int64_t>& mu, std::vector<int>* femaleUse,
                          std::vector<int>* maleUse);

    const std::vector<std::int64_t>& m_weights;
    int m_females;
    int m_males;
    int m_k;
    std::vector<std::int64_t> m_lambda;
    std::vector<std::int64_t> m_mu;

    // Scratch of an evaluation.
    std::vector<std::int64_t> m_bestValue;
    std::vector<int> m_bestGroup; // per female: k females then k males
    std::vector<std::int64_t> m_partial;
    std::vector<std::int64_t> m_compact;
    std::set<std::vector<int>> m_chosen;
};
