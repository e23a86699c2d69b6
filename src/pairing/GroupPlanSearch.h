#pragma once

#include "pairing/DayPlanner.h"
#include "pairing/GroupLagrangianBound.h"

#include <cstdint>
#include <optional>
#include <vector>

// The plan of a group design ("2 to 2", "3 to 3"): groups of k females and k males, every
// female of a group paired with every male of it. A pair weighs a bonus larger than every sum of
// distances plus its distance in thousandths, so that the most groups come first and then the
// greatest sum; a group may not hold a forbidden pair.
//
// The search starts from a plan found by local search: ten starts of alternating exact
// assignments (the females to the groups given their males, then the males given their females),
// each polished by exchanging two animals of one sex between groups (or with one left out) and by
// splitting the animals of two groups again into the best two groups.
//
// The group Lagrangian bound (GroupLagrangianBound) then bounds every plan; when it is no
// greater than the plan found, that plan is proven optimal at once. Otherwise the groups its walk
// chose, packed greedily and polished, may give a better plan, and the best plan is perturbed
// (the animals of three groups dealt out again) and polished, for a fixed number of rounds, the
// same on every run.
//
// Then the search walks groups depth-first: the lowest female still free opens a group, which
// takes its males and then its other females in increasing order of index (so each group is met
// once), most promising first; with forbidden pairs she may also be left out. A branch is dropped
// when a bound on every plan below it is no better than the best plan found: the sum of each
// animal's best remaining pairs, and at each group's close the b-matching bound (every remaining
// female takes at most k males and every male at most k females, each pair once, solved exactly
// as a min-cost flow). A search stopped at its node limit keeps the least of the Lagrangian bound
// and the greatest bound of the branches left.
class GroupPlanSearch {
public:
    GroupPlanSearch(const DistanceMatrix& distances, const std::vector<bool>& allowed, int k);
    // The Lagrangian bound refers to the search's weights.
    GroupPlanSearch(const GroupPlanSearch&) = delete;
    GroupPlanSearch& operator=(const GroupPlanSearch&) = delete;

    // The best plan within `nodeLimit` nodes: proven optimal when the bound or the walk proves
    // it, else with the gap to the least bound known.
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
    std::int64_t groupValue(const std::vector<int>& females, const std::vector<int>& males) const;
    bool exchangeImprove(Assignment& a) const;
    bool regroupImprove(Assignment& a) const;
    void polish(Assignment& a) const;
    void searchIncumbent();
    void packChosenGroups();
    void perturbIncumbent();

    // Branch and bound.
    enum State : char { Free, Closed, Open, Skipped };
    bool visit();
    std::int64_t quickBound() const;
    std::int64_t flowBound() const;
    std::int64_t lagrangianBound();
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
    Assignment m_bestAssignment; // the local search's best, the walk's start
    long long m_nodes = 0;
    long long m_nodeLimit = 0;
    bool m_stopped = false;
    std::int64_t m_openBound = -1; // greatest bound of the branches left when stopped
    std::optional<GroupLagrangianBound> m_lagrangian;
    std::vector<char> m_femaleFree;
    std::vector<char> m_maleFree;
};
