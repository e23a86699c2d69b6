#pragma once

#include "pairing/DayPlanner.h"

#include <cstdint>
#include <vector>

// The plan of a group design ("2 to 2", "3 to 3"): groups of k females and k males, every
// female of a group paired with every male of it. A pair weighs a bonus larger than every sum of
// distances plus its distance in thousandths, so that the most groups come first and then the
// greatest sum; a group may not hold a forbidden pair.
//
// The search starts from the best of ten local searches and walks groups depth-first: the
// lowest female still free opens a group, which takes its males and then its other females in
// increasing order of index (so each group is met once), most promising first; with forbidden
// pairs she may also be left out. A branch is dropped when a bound on every plan below it is no
// better than the best plan found: the sum of each animal's best remaining pairs, and at each
// group's close the b-matching bound (every remaining female takes at most k males and every
// male at most k females, each pair once, solved exactly as a min-cost flow).
class GroupPlanSearch {
public:
    GroupPlanSearch(const DistanceMatrix& distances, const std::vector<bool>& allowed, int k);

    // The best plan within `nodeLimit` nodes: proven optimal when the walk ended, else with the
    // gap to the greatest bound of the branches left.
    DayPlan run(long long nodeLimit);
    // The best of the ten local searches alone.
    DayPlan localSearch();

private:
    struct Assignment {
        std::vector<int> femaleGroup; // -1: none
        std::vector<int> maleGroup;
    };

    std::int64_t weight(int f, int m) const {
        return m_weight[static_cast<std::size_t>(f) * static_cast<std::size_t>(m_males) +
                        static_cast<std::size_t>(m)];
    }
    bool allowed(int f, int m) const { return weight(f, m) >= 0; }

    // Local search.
    std::int64_t valueOf(const Assignment& a, std::vector<DayPlanGroup>* groups) const;
    void placeFemales(Assignment& a) const;
    void placeMales(Assignment& a) const;
    Assignment improve(Assignment a) const;

    // Branch and bound.
    enum State : char { Free, Closed, Open, Skipped };
    bool visit();
    std::int64_t quickBound() const;
    std::int64_t flowBound() const;
    int residualCapacity(bool female, int index) const;
    bool residualPair(int f, int m) const;
    void recordLeaf();

    DayPlan planOf(const std::vector<DayPlanGroup>& groups) const;

    int m_females;
    int m_males;
    int m_k;
    int m_groups;
    bool m_anyForbidden = false;
    std::int64_t m_bonus = 0;
    std::vector<std::int64_t> m_weight; // -1 for a forbidden pair
    // Each animal's mates by falling weight.
    std::vector<std::vector<int>> m_femaleOrder;
    std::vector<std::vector<int>> m_maleOrder;

    // The walk's state.
    std::vector<State> m_femaleState;
    std::vector<State> m_maleState;
    std::vector<int> m_openFemales;
    std::vector<int> m_openMales;
    std::vector<DayPlanGroup> m_closed;
    std::int64_t m_fixed = 0;
    std::int64_t m_best = -1;
    std::vector<DayPlanGroup> m_bestGroups;
    long long m_nodes = 0;
    long long m_nodeLimit = 0;
    bool m_stopped = false;
    std::int64_t m_openBound = -1; // greatest bound of the branches left when stopped
};
