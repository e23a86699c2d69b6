#pragma once

#include "pairing/Genotypes.h"

#include <cstdint>
#include <vector>

class MatingDesign;

// One group of the day's plan: a female with her k males in the designs "1 to k", or k females
// and k males in "2 to 2" and "3 to 3". Animals are 0-based indices into the plan's lists.
struct DayPlanGroup {
    std::vector<int> females;
    std::vector<int> males;
    // Every pair of the group in the board's row order: (female, male).
    std::vector<std::pair<int, int>> pairs;
};

// Why an animal has no place, or not its whole place, in the plan.
enum class LeftOutReason {
    NotNeeded,        // a male the design does not need: the plan is complete without him
    EveryMateAvoided, // every pair with an animal of the other sex is forbidden
    MatesTaken,       // the animals it may be paired with are placed with others
    GroupIncomplete,  // no whole group can be formed with it among the animals left
    PartlyPlaced,     // a female with fewer than k males (the others are avoided or taken)
};

struct DayPlanLeftOut {
    bool female = true;
    int index = 0;
    LeftOutReason reason = LeftOutReason::NotNeeded;
    int placedMales = 0; // PartlyPlaced: how many males she got
};

// The least related plan of a spawn day.
struct DayPlan {
    std::vector<DayPlanGroup> groups;
    std::vector<DayPlanLeftOut> leftOut; // females first, then males, each in index order
    // The sum of the pairs' distances in thousandths (every distance of the board is a whole
    // number of thousandths), which the plan makes greatest.
    std::int64_t objectiveThousandths = 0;
    bool provenOptimal = true;
    // When not proven: how far above the objective the best plan might lie, in thousandths.
    std::int64_t gapThousandths = 0;
    // The plan is the board's own pairing search's (the numbers fit the board).
    bool boardSearch = false;
    // Search nodes the group search used (0 for the other designs).
    long long nodes = 0;

    int pairCount() const;
};

struct DayPlanLimits {
    // The group search ("2 to 2", "3 to 3") stops after this many nodes and keeps the best plan
    // found with the gap to its bound.
    long long groupSearchNodes = 20000;
};

// Plans the whole day: `distances` holds one row per female (not per position) and one column
// per male, the board's distances; `allowed` one flag per pair, row-major (empty: every pair
// allowed). The plan places as many pairs as the forbidden pairs allow and, among those, makes
// the sum of distances greatest, as the board's search does.
//
// When the numbers are those the board offers and its search's pairing uses no forbidden pair,
// the plan is that pairing, tie rule and row order included. Otherwise "1 to 1", "1 to 2" and
// "1 to 3" are assignment problems (each female k copies of herself), solved exactly; "2 to 2"
// and "3 to 3" are searched by branch and bound on the b-matching bound from the best of ten
// local searches, within `limits`.
//
// Preconditions (the caller refuses other input): the design's checkNumbers passes for the
// numbers of females and males, and every distance is finite and >= 0.
DayPlan planSpawnDay(const MatingDesign& design, const DistanceMatrix& distances,
                     const std::vector<bool>& allowed = {}, const DayPlanLimits& limits = {});

// The local search alone for the group designs: from ten starts, assign the females to the
// groups' places given the groups' males, then the males given the females, exactly, until
// neither step gains. For checking the search against it.
DayPlan localSearchGroupPlan(const MatingDesign& design, const DistanceMatrix& distances,
                             const std::vector<bool>& allowed = {});

// A distance as a whole number of thousandths.
std::int64_t distanceThousandths(float distance);
