/*
 * Plans a spawn day by trying the board's own pairing search first, then falling back to an exact
 * assignment for the "1 to k" designs or to GroupPlanSearch for the group designs. Distances are
 * handled as whole thousandths so that weights and objective are exact integers. Whichever way the
 * plan was made, its objective is then summed again from its pairs, and listLeftOut records why
 * each unplaced or partly placed animal is out. The allowed flags are indexed female by male,
 * row-major, and an empty vector allows every pair.
 */
#include "pairing/DayPlanner.h"

#include "pairing/AssignmentSolver.h"
#include "pairing/GroupPlanSearch.h"
#include "pairing/MatingDesign.h"
#include "pairing/PairingSearch.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Flag of female f with male m at f * males + m; an empty vector allows all.
bool isAllowed(const std::vector<bool>& allowed, int males, int f, int m) {
    return allowed.empty() ||
           allowed[static_cast<std::size_t>(f) * static_cast<std::size_t>(males) +
                   static_cast<std::size_t>(m)];
}

std::int64_t sumOfPairs(const DistanceMatrix& d, const std::vector<DayPlanGroup>& groups) {
    std::int64_t sum = 0;
    for (const DayPlanGroup& g : groups) {
        for (const auto& [f, m] : g.pairs)
            sum += distanceThousandths(d.at(f, m));
    }
    return sum;
}

// The board's own search on the numbers it offers: a row per pairing position, each female
// filling k consecutive positions. Nothing when the numbers do not fit the board or its pairing
// uses a forbidden pair.
std::optional<DayPlan> boardPlan(const MatingDesign& design, const DistanceMatrix& d,
                                 const std::vector<bool>& allowed) {
    const int females = d.positions();
    const int males = d.males();
    // The board plan is declined when the board does not offer these numbers or when checkNumbers
    // gives a true result.
    if (!design.offers(females, males) || design.checkNumbers(females, males))
        return std::nullopt;
    const int k = design.malesPerFemale();
    // Each female is spread over k consecutive positions with the same distances: position p is
    // female p / k, so with k = 2 positions 4 and 5 are female 2.
    DistanceMatrix positions(design.positions(females), males);
    for (int p = 0; p < positions.positions(); ++p) {
        for (int m = 0; m < males; ++m)
            positions.set(p, m, d.at(p / k, m));
    }
    const PairingResult result = optimizePairing(design, females, positions);
    if (result.isEmpty())
        return std::nullopt;
    // In a group design a group fills k * k consecutive positions (k females with k males each),
    // otherwise k; a new group starts at each multiple.
    const int perGroup = design.isGroupDesign() ? k * k : k;
    DayPlan plan;
    plan.boardSearch = true;
    for (int p = 0; p < result.positions(); ++p) {
        // shownPosition and chosenMale are 1-based, hence the - 1.
        const int female = (result.shownPosition[std::size_t(p)] - 1) / k;
        const int male = result.chosenMale[std::size_t(p)] - 1;
        // A single forbidden pair rejects the whole board plan, so the caller falls back to its
        // own search.
        if (!isAllowed(allowed, males, female, male))
            return std::nullopt;
        if (p % perGroup == 0)
            plan.groups.emplace_back();
        DayPlanGroup& g = plan.groups.back();
        g.pairs.emplace_back(female, male);
        // Each animal is listed once per group, in the order first seen.
        if (std::find(g.females.begin(), g.females.end(), female) == g.females.end())
            g.females.push_back(female);
        if (std::find(g.males.begin(), g.males.end(), male) == g.males.end())
            g.males.push_back(male);
    }
    return plan;
}

// "1 to k": each female is k rows of an assignment problem. A pair's weight is a bonus larger
// than every sum of distances plus its distance, so that the plan places as many pairs as it can
// and then takes the greatest sum; a forbidden pair weighs 0 and is left out.
DayPlan singlePlan(const MatingDesign& design, const DistanceMatrix& d,
                   const std::vector<bool>& allowed) {
    const int k = design.malesPerFemale();
    const int females = d.positions();
    const int males = d.males();
    const int rows = females * k;
    std::int64_t largest = 0;
    for (int f = 0; f < females; ++f) {
        for (int m = 0; m < males; ++m)
            largest = std::max(largest, distanceThousandths(d.at(f, m)));
    }
    // The bonus exceeds any sum of rows distances: with largest 2500 and 6 rows it is 15001, so
    // one more pair always outweighs any distance gained.
    const std::int64_t bonus = largest * rows + 1;
    AssignmentWeights weights(rows, males);
    for (int r = 0; r < rows; ++r) {
        for (int m = 0; m < males; ++m) {
            // Forbidden pairs keep the constructor's weight 0.
            if (isAllowed(allowed, males, r / k, m))
                weights.set(r, m, bonus + distanceThousandths(d.at(r / k, m)));
        }
    }
    const std::vector<int> columnOf = maximumWeightAssignment(weights);
    DayPlan plan;
    for (int f = 0; f < females; ++f) {
        DayPlanGroup g;
        for (int c = 0; c < k; ++c) {
            const int r = f * k + c;
            // Rows past the result's end (an empty result when rows exceed males) get no male.
            const int m = r < int(columnOf.size()) ? columnOf[std::size_t(r)] : -1;
            // Weight 0 means the solver could only give this row a forbidden pair, so the pair is
            // dropped.
            if (m >= 0 && weights.at(r, m) > 0)
                g.males.push_back(m);
        }
        if (g.males.empty())
            continue;
        std::sort(g.males.begin(), g.males.end());
        g.females.push_back(f);
        for (int m : g.males)
            g.pairs.emplace_back(f, m);
        plan.groups.push_back(std::move(g));
    }
    return plan;
}

// Why each animal outside the plan (or, for a female, short of her k males) is there.
void listLeftOut(const MatingDesign& design, const DistanceMatrix& d,
                 const std::vector<bool>& allowed, DayPlan* plan) {
    const int females = d.positions();
    const int males = d.males();
    const int k = design.malesPerFemale();
    std::vector<int> femaleMales(static_cast<std::size_t>(females), 0);
    std::vector<char> malePlaced(static_cast<std::size_t>(males), 0);
    std::vector<char> femalePlaced(static_cast<std::size_t>(females), 0);
    for (const DayPlanGroup& g : plan->groups) {
        for (const auto& [f, m] : g.pairs) {
            malePlaced[std::size_t(m)] = 1;
            femalePlaced[std::size_t(f)] = 1;
        }
        // In group designs a female counts only as placed or not; her group's male count is not
        // compared with k.
        if (!design.isGroupDesign()) {
            for (int f : g.females)
                femaleMales[std::size_t(f)] = int(g.males.size());
        }
    }
    // Only when every female is placed, each with k males outside group designs, are unplaced
    // males marked NotNeeded.
    bool complete = true;
    for (int f = 0; f < females; ++f) {
        if (!femalePlaced[std::size_t(f)] ||
            (!design.isGroupDesign() && femaleMales[std::size_t(f)] < k))
            complete = false;
    }
    // Whether any pair between this animal and the other sex is allowed; index is a female row or
    // a male column.
    auto anyMate = [&](bool female, int index) {
        const int others = female ? males : females;
        for (int o = 0; o < others; ++o) {
            if (female ? isAllowed(allowed, males, index, o) : isAllowed(allowed, males, o, index))
                return true;
        }
        return false;
    };
    for (int f = 0; f < females; ++f) {
        DayPlanLeftOut out{true, f, LeftOutReason::NotNeeded, 0};
        if (femalePlaced[std::size_t(f)]) {
            // A fully placed female is not listed.
            if (design.isGroupDesign() || femaleMales[std::size_t(f)] >= k)
                continue;
            out.reason = LeftOutReason::PartlyPlaced;
            out.placedMales = femaleMales[std::size_t(f)];
        } else if (!anyMate(true, f)) {
            out.reason = LeftOutReason::EveryMateAvoided;
        } else {
            out.reason =
                design.isGroupDesign() ? LeftOutReason::GroupIncomplete : LeftOutReason::MatesTaken;
        }
        plan->leftOut.push_back(out);
    }
    for (int m = 0; m < males; ++m) {
        if (malePlaced[std::size_t(m)])
            continue;
        DayPlanLeftOut out{false, m, LeftOutReason::NotNeeded, 0};
        // While the plan is incomplete, a spare male gets the reason that kept him out instead of
        // NotNeeded.
        if (!complete) {
            if (!anyMate(false, m))
                out.reason = LeftOutReason::EveryMateAvoided;
            else if (design.isGroupDesign())
                out.reason = LeftOutReason::GroupIncomplete;
            else
                out.reason = LeftOutReason::MatesTaken;
        }
        plan->leftOut.push_back(out);
    }
}

} // namespace

int DayPlan::pairCount() const {
    int count = 0;
    for (const DayPlanGroup& g : groups)
        count += int(g.pairs.size());
    return count;
}

std::int64_t distanceThousandths(float distance) {
    // Rounds halves away from zero: 0.1234 becomes 123, 0.0005 becomes 1.
    return std::llround(static_cast<double>(distance) * 1000.0);
}

DayPlan planSpawnDay(const MatingDesign& design, const DistanceMatrix& d,
                     const std::vector<bool>& allowed, const DayPlanLimits& limits) {
    DayPlan plan;
    // The board is tried first, so whenever its plan is usable its tie rule and row order win.
    if (auto board = boardPlan(design, d, allowed))
        plan = std::move(*board);
    else if (design.isGroupDesign())
        plan = GroupPlanSearch(d, allowed, design.malesPerFemale()).run(limits.groupSearchNodes);
    else
        plan = singlePlan(design, d, allowed);
    // Computed here from the pairs, so every path reports the objective the same way.
    plan.objectiveThousandths = sumOfPairs(d, plan.groups);
    listLeftOut(design, d, allowed, &plan);
    return plan;
}

DayPlan localSearchGroupPlan(const MatingDesign& design, const DistanceMatrix& d,
                             const std::vector<bool>& allowed) {
    DayPlan plan = GroupPlanSearch(d, allowed, design.malesPerFemale()).localSearch();
    plan.objectiveThousandths = sumOfPairs(d, plan.groups);
    listLeftOut(design, d, allowed, &plan);
    return plan;
}
