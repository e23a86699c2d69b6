/*
 * Searches for disjoint groups, each of k females and k males, that maximize the summed weight of
 * all female-male pairs inside the groups; a group holding any forbidden pair earns nothing. Every
 * Assignment maps each animal to a group index or -1. run first builds an incumbent from seeded
 * starts, using exact alternating placements (placeFemales, placeMales) polished by exchange and
 * regroup moves. It may improve that incumbent from the Lagrangian bound's chosen groups and by
 * seeded perturbation. If the bound still exceeds it, visit runs a depth-first branch and bound
 * over per-animal states, open lists, closed groups and m_fixed, each restored on return, and
 * prunes with the quick, flow or Lagrangian bounds.
 */
#include "pairing/GroupPlanSearch.h"

#include "pairing/AssignmentSolver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace {

// Start 0 takes the males in index order; each later start shuffles them with its own start number
// as seed, so every run repeats the same starts.
constexpr int localSearchStarts = 10;
// Rounds of perturbing the best plan found and polishing it again.
constexpr int perturbationRounds = 200;
// The Lagrangian bound's prices are walked within this much work (groups tried times males),
// for at most so many steps.
constexpr double lagrangianWork = 1.5e8;
constexpr int lagrangianSteps = 150;
// Distance sentinel for flowBound's Dijkstra; a quarter of the maximum leaves room to add
// potentials and costs to it without overflow.
constexpr std::int64_t unreachable = std::numeric_limits<std::int64_t>::max() / 4;

} // namespace

// m_groups is how many whole groups of k the females can fill, so 10 females with k 3 give 3
// groups, and k of zero or less gives none.
GroupPlanSearch::GroupPlanSearch(const DistanceMatrix& d, const std::vector<bool>& allowed, int k)
    : m_females(d.positions())
    , m_males(d.males())
    , m_k(k)
    , m_groups(k > 0 ? d.positions() / k : 0) {
    std::int64_t largest = 0;
    for (int f = 0; f < m_females; ++f) {
        for (int m = 0; m < m_males; ++m)
            largest = std::max(largest, distanceThousandths(d.at(f, m)));
    }
    // The bonus exceeds any plan's sum of distances (at most m_groups*k*k pairs, each at most
    // largest), so a plan with one more pair outranks any plan with fewer. Example: largest 500, 2
    // groups, k 2 give a bonus of 4001, while 8 pairs sum to at most 4000.
    m_bonus = largest * m_groups * k * k + 1;
    // Forbidden pairs keep weight -1; every other pair gets the bonus plus its distance.
    m_weight.assign(static_cast<std::size_t>(m_females) * static_cast<std::size_t>(m_males), -1);
    for (int f = 0; f < m_females; ++f) {
        for (int m = 0; m < m_males; ++m) {
            const std::size_t i = static_cast<std::size_t>(f) * static_cast<std::size_t>(m_males) +
                                  static_cast<std::size_t>(m);
            // An empty allowed vector permits every pair; otherwise it is read female by female,
            // in the same row-major layout as m_weight.
            if (allowed.empty() || allowed[i])
                m_weight[i] = m_bonus + distanceThousandths(d.at(f, m));
            else
                m_anyForbidden = true;
        }
    }
    m_femaleOrder.resize(static_cast<std::size_t>(m_females));
    for (int f = 0; f < m_females; ++f) {
        auto& order = m_femaleOrder[std::size_t(f)];
        order.resize(static_cast<std::size_t>(m_males));
        std::iota(order.begin(), order.end(), 0);
        // Each female's males by descending weight, stable so equal weights keep index order;
        // forbidden pairs (-1) sort after the others, which lets quickBound stop at the first one
        // not allowed.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return weight(f, a) > weight(f, b); });
    }
    m_maleOrder.resize(static_cast<std::size_t>(m_males));
    for (int m = 0; m < m_males; ++m) {
        auto& order = m_maleOrder[std::size_t(m)];
        order.resize(static_cast<std::size_t>(m_females));
        std::iota(order.begin(), order.end(), 0);
        // The same ordering for each male over the females.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return weight(a, m) > weight(b, m); });
    }
}

// ---- Local search -------------------------------------------------------------------------

std::int64_t GroupPlanSearch::valueOf(const Assignment& a,
                                      std::vector<DayPlanGroup>* groups) const {
    // Groups are rebuilt from the assignment; animals at -1 are unplaced and ignored.
    std::vector<DayPlanGroup> all(static_cast<std::size_t>(m_groups));
    for (int f = 0; f < m_females; ++f) {
        if (a.femaleGroup[std::size_t(f)] >= 0)
            all[std::size_t(a.femaleGroup[std::size_t(f)])].females.push_back(f);
    }
    for (int m = 0; m < m_males; ++m) {
        if (a.maleGroup[std::size_t(m)] >= 0)
            all[std::size_t(a.maleGroup[std::size_t(m)])].males.push_back(m);
    }
    std::int64_t value = 0;
    for (DayPlanGroup& g : all) {
        // Only a group with exactly k of each sex counts; a partial group adds nothing and is not
        // returned.
        if (int(g.females.size()) != m_k || int(g.males.size()) != m_k)
            continue;
        std::int64_t sum = 0;
        bool whole = true;
        for (int f : g.females) {
            for (int m : g.males) {
                whole = whole && allowed(f, m);
                sum += weight(f, m);
                // Pairs are collected before the forbidden check; a group that fails is dropped
                // with them.
                g.pairs.emplace_back(f, m);
            }
        }
        if (!whole)
            continue;
        value += sum;
        // Counted groups are handed back with all k*k of their pairs listed.
        if (groups)
            groups->push_back(std::move(g));
    }
    return value;
}

// The females to the groups' places, exactly, given the groups' males: a place is worth the sum
// of the pairs with its group's males, nothing when the group is short of males or holds a male
// she may not be paired with.
void GroupPlanSearch::placeFemales(Assignment& a) const {
    std::vector<std::vector<int>> groupMales(static_cast<std::size_t>(m_groups));
    for (int m = 0; m < m_males; ++m) {
        if (a.maleGroup[std::size_t(m)] >= 0)
            groupMales[std::size_t(a.maleGroup[std::size_t(m)])].push_back(m);
    }
    // Each group offers k interchangeable places numbered g*k+s, so with k 3 place 7 belongs to
    // group 2.
    const int places = m_groups * m_k;
    AssignmentWeights w(m_females, places);
    for (int f = 0; f < m_females; ++f) {
        for (int g = 0; g < m_groups; ++g) {
            const auto& males = groupMales[std::size_t(g)];
            // A group without exactly k males offers no place.
            if (int(males.size()) != m_k)
                continue;
            std::int64_t sum = 0;
            for (int m : males)
                sum = allowed(f, m) && sum >= 0 ? sum + weight(f, m) : -1;
            // Only positive sums are set; the check after the assignment turns any match to a
            // place whose weight is not positive into -1.
            for (int s = 0; s < m_k && sum > 0; ++s)
                w.set(f, g * m_k + s, sum);
        }
    }
    // An empty result from the solver leaves every female unplaced.
    const std::vector<int> place = maximumWeightAssignment(w);
    for (int f = 0; f < m_females; ++f) {
        const int p = place.empty() ? -1 : place[std::size_t(f)];
        // A female matched to a place with positive weight joins group p / k; any other female is
        // left out.
        a.femaleGroup[std::size_t(f)] = p >= 0 && w.at(f, p) > 0 ? p / m_k : -1;
    }
}

// The males to the groups' places, exactly, given the groups' females.
void GroupPlanSearch::placeMales(Assignment& a) const {
    // The females of each group as they stand, which fix the places offered to the males.
    std::vector<std::vector<int>> groupFemales(static_cast<std::size_t>(m_groups));
    for (int f = 0; f < m_females; ++f) {
        if (a.femaleGroup[std::size_t(f)] >= 0)
            groupFemales[std::size_t(a.femaleGroup[std::size_t(f)])].push_back(f);
    }
    const int places = m_groups * m_k;
    // Rows are places and columns are males here, transposed against placeFemales.
    AssignmentWeights w(places, m_males);
    for (int g = 0; g < m_groups; ++g) {
        const auto& females = groupFemales[std::size_t(g)];
        if (int(females.size()) != m_k)
            continue;
        for (int m = 0; m < m_males; ++m) {
            std::int64_t sum = 0;
            for (int f : females)
                sum = allowed(f, m) && sum >= 0 ? sum + weight(f, m) : -1;
            for (int s = 0; s < m_k && sum > 0; ++s)
                w.set(g * m_k + s, m, sum);
        }
    }
    const std::vector<int> maleOf = maximumWeightAssignment(w);
    // All males are cleared first, so any male not matched to a positive place ends unplaced.
    std::fill(a.maleGroup.begin(), a.maleGroup.end(), -1);
    // maleOf is indexed by place; an empty result leaves every male out.
    for (int p = 0; p < places && !maleOf.empty(); ++p) {
        const int m = maleOf[std::size_t(p)];
        if (m >= 0 && w.at(p, m) > 0)
            a.maleGroup[std::size_t(m)] = p / m_k;
    }
}

// Each placement is optimal given the other sex's groups, so alternating them climbs; a round is
// kept only on a strict gain, ending at the first round without one or after 1000 rounds. The
// input is taken by value and the improved copy returned.
GroupPlanSearch::Assignment GroupPlanSearch::improve(Assignment a) const {
    std::int64_t value = valueOf(a, nullptr);
    for (int round = 0; round < 1000; ++round) {
        Assignment next = a;
        placeFemales(next);
        placeMales(next);
        const std::int64_t nextValue = valueOf(next, nullptr);
        if (nextValue <= value)
            break;
        a = std::move(next);
        value = nextValue;
    }
    return a;
}

// Runs the same starts as searchIncumbent without polish, stores the best value and its groups in
// m_best and m_bestGroups, and always reports the plan as not proven optimal.
DayPlan GroupPlanSearch::localSearch() {
    std::vector<DayPlanGroup> bestGroups;
    std::int64_t best = -1;
    std::vector<int> males(static_cast<std::size_t>(m_males));
    for (int start = 0; start < localSearchStarts; ++start) {
        // The first start takes the males in their order, the others in a shuffled one, the
        // same on every run.
        std::iota(males.begin(), males.end(), 0);
        if (start > 0) {
            std::mt19937 random(static_cast<unsigned>(start));
            std::shuffle(males.begin(), males.end(), random);
        }
        Assignment a{std::vector<int>(static_cast<std::size_t>(m_females), -1),
                     std::vector<int>(static_cast<std::size_t>(m_males), -1)};
        // The first groups*k males of the order are dealt in blocks of k: with k 2, positions 0
        // and 1 go to group 0, 2 and 3 to group 1, and the rest stay out; the females are then
        // placed to fit them.
        for (int i = 0; i < m_groups * m_k && i < m_males; ++i)
            a.maleGroup[std::size_t(males[std::size_t(i)])] = i / m_k;
        placeFemales(a);
        a = improve(std::move(a));
        std::vector<DayPlanGroup> groups;
        const std::int64_t value = valueOf(a, &groups);
        // A strict comparison keeps the earliest start among equal values.
        if (value > best) {
            best = value;
            bestGroups = std::move(groups);
        }
    }
    m_best = best;
    m_bestGroups = bestGroups;
    DayPlan plan = planOf(bestGroups);
    plan.provenOptimal = false;
    return plan;
}

// The same rule valueOf applies, for one group: 0 unless it has exactly k of each sex and every
// pair is allowed.
std::int64_t GroupPlanSearch::groupValue(const std::vector<int>& females,
                                         const std::vector<int>& males) const {
    if (int(females.size()) != m_k || int(males.size()) != m_k)
        return 0;
    std::int64_t sum = 0;
    for (int f : females) {
        for (int m : males) {
            if (!allowed(f, m))
                return 0;
            sum += weight(f, m);
        }
    }
    return sum;
}

// Exchanges two animals of one sex between two groups, or a placed one with one left out,
// whenever the two groups gain; true when any exchange was made.
bool GroupPlanSearch::exchangeImprove(Assignment& a) const {
    // Per-group member lists mirror the assignment and are changed together with it, so value()
    // always scores the current groups.
    std::vector<std::vector<int>> females(static_cast<std::size_t>(m_groups));
    std::vector<std::vector<int>> males(static_cast<std::size_t>(m_groups));
    for (int f = 0; f < m_females; ++f) {
        if (a.femaleGroup[std::size_t(f)] >= 0)
            females[std::size_t(a.femaleGroup[std::size_t(f)])].push_back(f);
    }
    for (int m = 0; m < m_males; ++m) {
        if (a.maleGroup[std::size_t(m)] >= 0)
            males[std::size_t(a.maleGroup[std::size_t(m)])].push_back(m);
    }
    const auto value = [&](int g) {
        // An unplaced side (-1) counts as 0, so exchanging a placed animal with an unplaced one is
        // judged by its group alone.
        return g < 0 ? 0 : groupValue(females[std::size_t(g)], males[std::size_t(g)]);
    };
    // The member being replaced is always in the list, because the lists and groupOf change only
    // together.
    const auto replace = [](std::vector<int>& list, int from, int to) {
        *std::find(list.begin(), list.end(), from) = to;
    };
    bool any = false;
    // Whole passes over both sexes repeat until a pass accepts no exchange; each accepted one
    // strictly raises the total, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (const bool female : {true, false}) {
            std::vector<int>& groupOf = female ? a.femaleGroup : a.maleGroup;
            auto& lists = female ? females : males;
            const int count = female ? m_females : m_males;
            for (int x = 0; x < count; ++x) {
                for (int y = x + 1; y < count; ++y) {
                    const int gx = groupOf[std::size_t(x)];
                    const int gy = groupOf[std::size_t(y)];
                    // Two animals of the same group, or two unplaced ones, cannot change any
                    // value.
                    if (gx == gy)
                        continue;
                    const std::int64_t before = value(gx) + value(gy);
                    // The exchange is applied to the lists first so groupValue can score it.
                    if (gx >= 0)
                        replace(lists[std::size_t(gx)], x, y);
                    if (gy >= 0)
                        replace(lists[std::size_t(gy)], y, x);
                    // Kept only on a strict gain; otherwise the lists are put back before the next
                    // pair.
                    if (value(gx) + value(gy) > before) {
                        std::swap(groupOf[std::size_t(x)], groupOf[std::size_t(y)]);
                        changed = any = true;
                    } else {
                        if (gx >= 0)
                            replace(lists[std::size_t(gx)], y, x);
                        if (gy >= 0)
                            replace(lists[std::size_t(gy)], x, y);
                    }
                }
            }
        }
    }
    return any;
}

// Two whole groups at a time, their 2k females and 2k males split again into the best two
// groups, while any pair of groups gains; true when any was split again.
bool GroupPlanSearch::regroupImprove(Assignment& a) const {
    std::vector<std::vector<int>> females(static_cast<std::size_t>(m_groups));
    std::vector<std::vector<int>> males(static_cast<std::size_t>(m_groups));
    for (int f = 0; f < m_females; ++f) {
        if (a.femaleGroup[std::size_t(f)] >= 0)
            females[std::size_t(a.femaleGroup[std::size_t(f)])].push_back(f);
    }
    for (int m = 0; m < m_males; ++m) {
        if (a.maleGroup[std::size_t(m)] >= 0)
            males[std::size_t(a.maleGroup[std::size_t(m)])].push_back(m);
    }
    // The ways to choose k of 2k places as bit masks: the females' with the first place in the
    // first group (the groups are alike), the males' all of them.
    std::vector<unsigned> femaleSplits;
    std::vector<unsigned> maleSplits;
    // Masks with k of the 2k bits set: for k 2 there are 6 male splits and 3 female splits (bit 0
    // set), so 18 splits are scored per pair of groups.
    for (unsigned mask = 0; mask < (1u << (2 * m_k)); ++mask) {
        if (std::popcount(mask) != m_k)
            continue;
        maleSplits.push_back(mask);
        if (mask & 1u)
            femaleSplits.push_back(mask);
    }
    // Bit i set sends pool[i] to the first group, clear to the second.
    const auto split = [this](const std::vector<int>& pool, unsigned mask, std::vector<int>& in,
                              std::vector<int>& out) {
        in.clear();
        out.clear();
        for (int i = 0; i < 2 * m_k; ++i)
            ((mask >> i) & 1u ? in : out).push_back(pool[std::size_t(i)]);
    };
    bool any = false;
    std::vector<int> fa, fb, ma, mb, poolF, poolM;
    for (bool changed = true; changed;) {
        changed = false;
        for (int g = 0; g < m_groups; ++g) {
            for (int h = g + 1; h < m_groups; ++h) {
                auto& fg = females[std::size_t(g)];
                auto& fh = females[std::size_t(h)];
                auto& mg = males[std::size_t(g)];
                auto& mh = males[std::size_t(h)];
                // The two groups together must hold exactly 2k of each sex for the masks to cover
                // them.
                if (int(fg.size() + fh.size()) != 2 * m_k || int(mg.size() + mh.size()) != 2 * m_k)
                    continue;
                // The current split is the score to beat, so only a strict gain is taken.
                std::int64_t best = groupValue(fg, mg) + groupValue(fh, mh);
                poolF = fg;
                poolF.insert(poolF.end(), fh.begin(), fh.end());
                poolM = mg;
                poolM.insert(poolM.end(), mh.begin(), mh.end());
                unsigned bestF = 0;
                unsigned bestM = 0;
                for (unsigned sf : femaleSplits) {
                    split(poolF, sf, fa, fb);
                    for (unsigned sm : maleSplits) {
                        split(poolM, sm, ma, mb);
                        const std::int64_t value = groupValue(fa, ma) + groupValue(fb, mb);
                        if (value > best) {
                            best = value;
                            bestF = sf;
                            bestM = sm;
                        }
                    }
                }
                // Every female split has bit 0 set, so bestF is still 0 exactly when no split beat
                // the current one.
                if (!bestF)
                    continue;
                // fg, fh, mg and mh are references into the lists, so split rewrites the two
                // groups in place; the assignment is then set to match.
                split(poolF, bestF, fg, fh);
                split(poolM, bestM, mg, mh);
                for (int f : fg)
                    a.femaleGroup[std::size_t(f)] = g;
                for (int f : fh)
                    a.femaleGroup[std::size_t(f)] = h;
                for (int m : mg)
                    a.maleGroup[std::size_t(m)] = g;
                for (int m : mh)
                    a.maleGroup[std::size_t(m)] = h;
                changed = any = true;
            }
        }
    }
    return any;
}

// Exchanges, regrouping and alternating assignments until none gains.
void GroupPlanSearch::polish(Assignment& a) const {
    // A round of all three moves repeats while it strictly raises the value.
    std::int64_t value = valueOf(a, nullptr);
    for (;;) {
        exchangeImprove(a);
        regroupImprove(a);
        // improve can move animals between any groups and in or out at once, which the exchanges
        // and regroups do only pair by pair.
        a = improve(std::move(a));
        const std::int64_t next = valueOf(a, nullptr);
        if (next <= value)
            return;
        value = next;
    }
}

// The ten starts of localSearch, each polished; the best is kept.
void GroupPlanSearch::searchIncumbent() {
    std::vector<int> males(static_cast<std::size_t>(m_males));
    Assignment best;
    std::int64_t bestValue = -1;
    for (int start = 0; start < localSearchStarts; ++start) {
        std::iota(males.begin(), males.end(), 0);
        if (start > 0) {
            std::mt19937 random(static_cast<unsigned>(start));
            std::shuffle(males.begin(), males.end(), random);
        }
        Assignment a{std::vector<int>(static_cast<std::size_t>(m_females), -1),
                     std::vector<int>(static_cast<std::size_t>(m_males), -1)};
        for (int i = 0; i < m_groups * m_k && i < m_males; ++i)
            a.maleGroup[std::size_t(males[std::size_t(i)])] = i / m_k;
        placeFemales(a);
        a = improve(std::move(a));
        // The polished best of the starts becomes m_best and m_bestAssignment, the incumbent run
        // passes to the later stages.
        polish(a);
        const std::int64_t value = valueOf(a, nullptr);
        if (value > bestValue) {
            bestValue = value;
            best = a;
        }
    }
    m_bestAssignment = std::move(best);
    m_best = bestValue;
}

// The groups the Lagrangian bound's walk chose, the greatest value at its prices first, taken
// while they share no animal; the animals left placed by the local search.
void GroupPlanSearch::packChosenGroups() {
    // Each chosen group lists its k female indices followed by its k male indices, as read below.
    std::vector<GroupLagrangianBound::Group> chosen = m_lagrangian->chosenGroups();
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto& a, const auto& b) { return a.reducedValue > b.reducedValue; });
    Assignment a{std::vector<int>(static_cast<std::size_t>(m_females), -1),
                 std::vector<int>(static_cast<std::size_t>(m_males), -1)};
    const std::size_t k = std::size_t(m_k);
    int groups = 0;
    // Greedy: a group sharing an animal with one already taken is skipped, and no more than
    // m_groups are taken.
    for (const auto& group : chosen) {
        if (groups == m_groups)
            break;
        bool taken = false;
        for (std::size_t i = 0; i < k; ++i) {
            taken = taken || a.femaleGroup[std::size_t(group.animals[i])] >= 0 ||
                    a.maleGroup[std::size_t(group.animals[k + i])] >= 0;
        }
        if (taken)
            continue;
        for (std::size_t i = 0; i < k; ++i) {
            a.femaleGroup[std::size_t(group.animals[i])] = groups;
            a.maleGroup[std::size_t(group.animals[k + i])] = groups;
        }
        ++groups;
    }
    // The groups still to form: the males left in their order, then the females to them.
    for (int m = 0; m < m_males && groups < m_groups; ++m) {
        if (a.maleGroup[std::size_t(m)] >= 0)
            continue;
        a.maleGroup[std::size_t(m)] = groups;
        int size = 0;
        for (int g : a.maleGroup)
            size += g == groups ? 1 : 0;
        if (size == m_k)
            ++groups;
    }
    // A last group left short of k males could never count, so its males are unplaced again.
    for (int m = 0; m < m_males; ++m) {
        if (a.maleGroup[std::size_t(m)] == groups)
            a.maleGroup[std::size_t(m)] = -1;
    }
    // placeFemales reassigns every female, those of the packed groups included, optimally for
    // these males.
    placeFemales(a);
    polish(a);
    const std::int64_t value = valueOf(a, nullptr);
    // The incumbent is replaced only on a strict gain.
    if (value > m_best) {
        m_best = value;
        m_bestAssignment = std::move(a);
    }
}

// The best plan perturbed (the animals of three groups dealt out again) and polished again,
// round by round, the same on every run; a better plan replaces it.
void GroupPlanSearch::perturbIncumbent() {
    Assignment best = m_bestAssignment;
    std::int64_t bestValue = m_best;
    // A fixed seed makes the whole sequence of perturbations the same on every run.
    std::mt19937 random(2024u);
    std::uniform_int_distribution<int> pickGroup(0, std::max(0, m_groups - 1));
    // Three distinct groups are needed; with fewer, no round runs, since the loop below could
    // never find them.
    for (int round = 0; round < perturbationRounds && m_groups > 2; ++round) {
        Assignment a = best;
        // The animals of three groups dealt out again at random among them, and one animal of
        // each sex exchanged with any other (placed or not).
        std::vector<int> groups;
        while (groups.size() < 3) {
            const int g = pickGroup(random);
            if (std::find(groups.begin(), groups.end(), g) == groups.end())
                groups.push_back(g);
        }
        for (std::vector<int>* groupOf : {&a.femaleGroup, &a.maleGroup}) {
            std::vector<int> members;
            std::vector<int> places;
            for (int x = 0; x < int(groupOf->size()); ++x) {
                const int g = (*groupOf)[std::size_t(x)];
                // Unplaced animals (-1) never match, since the picked group numbers are not
                // negative.
                if (std::find(groups.begin(), groups.end(), g) != groups.end()) {
                    members.push_back(x);
                    places.push_back(g);
                }
            }
            // Shuffling the group labels among the members keeps each group's count of each sex.
            std::shuffle(places.begin(), places.end(), random);
            for (std::size_t i = 0; i < members.size(); ++i)
                (*groupOf)[std::size_t(members[i])] = places[i];
            std::uniform_int_distribution<int> pick(0, int(groupOf->size()) - 1);
            // The two indices are drawn independently and either may be unplaced, so this can move
            // an animal into or out of the groups.
            std::swap((*groupOf)[std::size_t(pick(random))], (*groupOf)[std::size_t(pick(random))]);
        }
        // The quick moves first; the assignments only for a plan better than the best.
        for (bool again = true; again;) {
            exchangeImprove(a);
            again = regroupImprove(a);
        }
        // Only a perturbed plan already better than the best pays for the full polish.
        if (valueOf(a, nullptr) <= bestValue)
            continue;
        polish(a);
        bestValue = valueOf(a, nullptr);
        best = std::move(a);
    }
    m_best = bestValue;
    m_bestAssignment = std::move(best);
}

// ---- Branch and bound ---------------------------------------------------------------------

// The Lagrangian bound, with the prices found at the start, on the animals still free.
std::int64_t GroupPlanSearch::lagrangianBound() {
    // Open, Closed and Skipped animals all count as not free for the bound.
    for (int f = 0; f < m_females; ++f)
        m_femaleFree[std::size_t(f)] = m_femaleState[std::size_t(f)] == Free;
    for (int m = 0; m < m_males; ++m)
        m_maleFree[std::size_t(m)] = m_maleState[std::size_t(m)] == Free;
    return m_lagrangian->bound(m_femaleFree, m_maleFree);
}

// How many more pairs an animal can still gain: a free one k, an open one k minus the open members
// of the other sex already paired with it, a closed or skipped one none. Example: k 3 with an open
// group of 1 female and 2 males leaves the open female 1.
int GroupPlanSearch::residualCapacity(bool female, int index) const {
    const State s = female ? m_femaleState[std::size_t(index)] : m_maleState[std::size_t(index)];
    if (s == Free)
        return m_k;
    if (s == Open)
        return m_k - int(female ? m_openMales.size() : m_openFemales.size());
    return 0;
}

// A pair of two open animals is already counted in m_fixed, so it is excluded.
bool GroupPlanSearch::residualPair(int f, int m) const {
    return allowed(f, m) && residualCapacity(true, f) > 0 && residualCapacity(false, m) > 0 &&
           !(m_femaleState[std::size_t(f)] == Open && m_maleState[std::size_t(m)] == Open);
}

// Each remaining female takes her best remaining pairs up to her capacity, and so does each
// male: either sum bounds every completion.
std::int64_t GroupPlanSearch::quickBound() const {
    // Counting each pair only from the female side gives one bound; counting from the male side
    // gives another.
    std::int64_t byFemales = 0;
    for (int f = 0; f < m_females; ++f) {
        int c = residualCapacity(true, f);
        for (int i = 0; c > 0 && i < m_males; ++i) {
            const int m = m_femaleOrder[std::size_t(f)][std::size_t(i)];
            // The orders put forbidden pairs last, so the first one not allowed ends the scan.
            if (!allowed(f, m))
                break;
            if (residualPair(f, m)) {
                byFemales += weight(f, m);
                --c;
            }
        }
    }
    std::int64_t byMales = 0;
    for (int m = 0; m < m_males; ++m) {
        int c = residualCapacity(false, m);
        for (int i = 0; c > 0 && i < m_females; ++i) {
            const int f = m_maleOrder[std::size_t(m)][std::size_t(i)];
            if (!allowed(f, m))
                break;
            if (residualPair(f, m)) {
                byMales += weight(f, m);
                --c;
            }
        }
    }
    // Both sums bound every completion, so the smaller is the tighter bound.
    return std::min(byFemales, byMales);
}

// The greatest weight of pairs among the remaining animals, each taking at most its capacity
// and each pair once: successive shortest paths on the costs -weight, Dijkstra with potentials
// over a dense graph (source, females, males, sink).
std::int64_t GroupPlanSearch::flowBound() const {
    std::vector<int> fs;
    std::vector<int> ms;
    for (int f = 0; f < m_females; ++f) {
        if (residualCapacity(true, f) > 0)
            fs.push_back(f);
    }
    for (int m = 0; m < m_males; ++m) {
        if (residualCapacity(false, m) > 0)
            ms.push_back(m);
    }
    // Only animals with capacity left take part.
    const int nf = int(fs.size());
    const int nm = int(ms.size());
    if (nf == 0 || nm == 0)
        return 0;
    // Nodes: 0 source, 1..nf females, nf+1..nf+nm males, nf+nm+1 sink.
    const int nodes = nf + nm + 2;
    const int sink = nodes - 1;
    // -1 marks a pair that may not be formed.
    std::vector<std::int64_t> w(static_cast<std::size_t>(nf) * nm, -1);
    for (int a = 0; a < nf; ++a) {
        for (int b = 0; b < nm; ++b) {
            if (residualPair(fs[std::size_t(a)], ms[std::size_t(b)]))
                w[std::size_t(a) * nm + std::size_t(b)] =
                    weight(fs[std::size_t(a)], ms[std::size_t(b)]);
        }
    }
    // Each pair carries flow 0 or 1, so it counts at most once.
    std::vector<char> flow(w.size(), 0);
    std::vector<int> capF(static_cast<std::size_t>(nf));
    std::vector<int> capM(static_cast<std::size_t>(nm));
    for (int a = 0; a < nf; ++a)
        capF[std::size_t(a)] = residualCapacity(true, fs[std::size_t(a)]);
    for (int b = 0; b < nm; ++b)
        capM[std::size_t(b)] = residualCapacity(false, ms[std::size_t(b)]);

    // Potentials from the acyclic start: females 0, a male the cheapest edge into him.
    std::vector<std::int64_t> pot(static_cast<std::size_t>(nodes), 0);
    std::int64_t sinkPot = 0;
    // The initial potentials make every reduced cost non-negative: edge a to b costs -w and pot[b]
    // is at most -w, and male to sink reduces to pot[b] - sinkPot, also non-negative. Example:
    // edges into b of weights 4001 and 4005 give pot[b] = -4005.
    for (int b = 0; b < nm; ++b) {
        std::int64_t cheapest = 0;
        for (int a = 0; a < nf; ++a) {
            const std::int64_t x = w[std::size_t(a) * nm + std::size_t(b)];
            if (x >= 0)
                cheapest = std::min(cheapest, -x);
        }
        pot[std::size_t(1 + nf + b)] = cheapest;
        sinkPot = std::min(sinkPot, cheapest);
    }
    pot[std::size_t(sink)] = sinkPot;

    std::vector<std::int64_t> dist(static_cast<std::size_t>(nodes));
    std::vector<int> parent(static_cast<std::size_t>(nodes));
    std::vector<char> done(static_cast<std::size_t>(nodes));
    std::int64_t total = 0;
    for (;;) {
        std::fill(dist.begin(), dist.end(), unreachable);
        std::fill(done.begin(), done.end(), 0);
        dist[0] = 0;
        parent[0] = -1;
        // Dense Dijkstra: each step settles the closest unsettled node by scanning all nodes,
        // stopping once the sink is settled.
        for (;;) {
            int u = -1;
            for (int v = 0; v < nodes; ++v) {
                if (!done[std::size_t(v)] && dist[std::size_t(v)] < unreachable &&
                    (u < 0 || dist[std::size_t(v)] < dist[std::size_t(u)]))
                    u = v;
            }
            if (u < 0 || u == sink)
                break;
            done[std::size_t(u)] = 1;
            const std::int64_t du = dist[std::size_t(u)] + pot[std::size_t(u)];
            auto relax = [&](int v, std::int64_t cost) {
                const std::int64_t nd = du + cost - pot[std::size_t(v)];
                if (!done[std::size_t(v)] && nd < dist[std::size_t(v)]) {
                    dist[std::size_t(v)] = nd;
                    parent[std::size_t(v)] = u;
                }
            };
            // The source reaches a female while she has capacity; no edges back into the source or
            // out of the sink are kept, as a shortest path never passes through either.
            if (u == 0) {
                for (int a = 0; a < nf; ++a) {
                    if (capF[std::size_t(a)] > 0)
                        relax(1 + a, 0);
                }
            } else if (u <= nf) {
                const int a = u - 1;
                for (int b = 0; b < nm; ++b) {
                    const std::size_t e = std::size_t(a) * nm + std::size_t(b);
                    // A forward pair edge exists only while unused.
                    if (w[e] >= 0 && !flow[e])
                        relax(1 + nf + b, -w[e]);
                }
            } else {
                const int b = u - 1 - nf;
                for (int a = 0; a < nf; ++a) {
                    const std::size_t e = std::size_t(a) * nm + std::size_t(b);
                    // A male reaches back to a female along a used edge at cost +w, which undoes
                    // that pair.
                    if (flow[e])
                        relax(1 + a, w[e]);
                }
                if (capM[std::size_t(b)] > 0)
                    relax(sink, 0);
            }
        }
        if (dist[std::size_t(sink)] >= unreachable)
            break;
        // Removing the potentials gives the path's true cost: -w for each pair added, +w for each
        // pair undone.
        const std::int64_t pathCost = dist[std::size_t(sink)] + pot[std::size_t(sink)] - pot[0];
        // Stops once the cheapest path no longer adds weight, so the result is the greatest
        // weight, not the most pairs.
        if (pathCost >= 0)
            break;
        total -= pathCost;
        // Unit augmentation back from the sink: the source edge uses female capacity, the sink
        // edge male capacity, a forward edge is marked used and a backward one freed.
        for (int v = sink; parent[std::size_t(v)] >= 0; v = parent[std::size_t(v)]) {
            const int u = parent[std::size_t(v)];
            if (u == 0)
                --capF[std::size_t(v - 1)];
            else if (v == sink)
                --capM[std::size_t(u - 1 - nf)];
            else if (u <= nf)
                flow[std::size_t(u - 1) * nm + std::size_t(v - 1 - nf)] = 1;
            else
                flow[std::size_t(v - 1) * nm + std::size_t(u - 1 - nf)] = 0;
        }
        // Nodes not settled before the sink, including unreachable ones at the sentinel, are
        // capped at dist[sink], which keeps every residual reduced cost non-negative.
        const std::int64_t reach = dist[std::size_t(sink)];
        for (int v = 0; v < nodes; ++v)
            pot[std::size_t(v)] += std::min(dist[std::size_t(v)], reach);
    }
    return total;
}

void GroupPlanSearch::recordLeaf() {
    // At a leaf m_fixed is the value of the closed groups, a real plan's value.
    if (m_fixed > m_best) {
        m_best = m_fixed;
        m_bestGroups = m_closed;
    }
}

bool GroupPlanSearch::visit() {
    // Returning false marks an unfinished subtree: the node limit was hit, and each ancestor then
    // records its own bound in m_openBound via stop.
    if (++m_nodes > m_nodeLimit) {
        m_stopped = true;
        return false;
    }
    const auto stop = [this](std::int64_t bound) {
        m_openBound = std::max(m_openBound, bound);
        return false;
    };
    // With no open group, the lowest free female becomes the anchor of the next group.
    if (m_openFemales.empty()) {
        int freeFemales = 0;
        int freeMales = 0;
        int anchor = -1;
        for (int f = 0; f < m_females; ++f) {
            if (m_femaleState[std::size_t(f)] == Free) {
                if (anchor < 0)
                    anchor = f;
                ++freeFemales;
            }
        }
        for (int m = 0; m < m_males; ++m)
            freeMales += m_maleState[std::size_t(m)] == Free ? 1 : 0;
        // A leaf once no further whole group can form.
        if (freeFemales < m_k || freeMales < m_k) {
            recordLeaf();
            return true;
        }
        // The sums of best pairs first: the flow costs far more.
        if (m_fixed + quickBound() <= m_best)
            return true;
        // Of the Lagrangian bound and the b-matching bound, the one likely to cost less.
        const double flowWork = double(m_k) * freeFemales * std::pow(freeFemales + freeMales, 2);
        // Example: 20 free females, 20 free males, k 2 give flowWork 2*20*1600 = 64000, so the
        // Lagrangian bound is used only when its work is below 8000.
        const bool lagrangian =
            m_lagrangian && GroupLagrangianBound::work(freeFemales, freeMales, m_k) * 8 < flowWork;
        const std::int64_t bound = m_fixed + (lagrangian ? lagrangianBound() : flowBound());
        if (bound <= m_best)
            return true;
        // First branch: the anchor opens a new group.
        m_femaleState[std::size_t(anchor)] = Open;
        m_openFemales.push_back(anchor);
        bool whole = visit();
        m_openFemales.pop_back();
        m_femaleState[std::size_t(anchor)] = Free;
        if (!whole)
            return stop(bound);
        // Second branch: the anchor stays out of every group, tried only when some pair is
        // forbidden; otherwise every plan explored places the lowest free female.
        if (m_anyForbidden) {
            m_femaleState[std::size_t(anchor)] = Skipped;
            whole = visit();
            m_femaleState[std::size_t(anchor)] = Free;
            if (!whole)
                return stop(bound);
        }
        return true;
    }

    // m_fixed already holds the pairs inside the open group, so the quick bound on the rest
    // suffices here.
    const std::int64_t bound = m_fixed + quickBound();
    if (bound <= m_best)
        return true;
    // An open group fills in a fixed order: the anchor, then k males, then the other k-1 females.
    const bool choosingMales = int(m_openMales.size()) < m_k;
    if (choosingMales || int(m_openFemales.size()) < m_k) {
        // The next male (or female) of the open group: after the last one chosen, allowed with
        // every animal of the other sex in it; the most weight first.
        const std::vector<int>& chosen = choosingMales ? m_openMales : m_openFemales;
        const std::vector<int>& others = choosingMales ? m_openFemales : m_openMales;
        const int after = chosen.empty() ? -1 : chosen.back();
        const int count = choosingMales ? m_males : m_females;
        std::vector<std::pair<std::int64_t, int>> candidates;
        // Only indices after the last chosen one, so each set of members is built in one order
        // only; later females also come after the anchor, the lowest free one.
        for (int c = after + 1; c < count; ++c) {
            const State s =
                choosingMales ? m_maleState[std::size_t(c)] : m_femaleState[std::size_t(c)];
            if (s != Free)
                continue;
            std::int64_t gain = 0;
            for (int o : others) {
                const int f = choosingMales ? o : c;
                const int m = choosingMales ? c : o;
                // The gain is the weight of pairing c with every open animal of the other sex; a
                // forbidden pair sets it to -1 and drops c.
                gain = allowed(f, m) && gain >= 0 ? gain + weight(f, m) : -1;
            }
            if (gain >= 0)
                candidates.emplace_back(gain, c);
        }
        // Largest gain first, so good plans are reached early and raise m_best for pruning.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [gain, c] : candidates) {
            State& s = choosingMales ? m_maleState[std::size_t(c)] : m_femaleState[std::size_t(c)];
            std::vector<int>& list = choosingMales ? m_openMales : m_openFemales;
            s = Open;
            list.push_back(c);
            m_fixed += gain;
            const bool whole = visit();
            m_fixed -= gain;
            list.pop_back();
            s = Free;
            // Candidates not yet tried are left unexplored; their node's bound goes to
            // m_openBound.
            if (!whole)
                return stop(bound);
        }
        return true;
    }

    // The open group is whole: close it.
    DayPlanGroup group;
    group.females = m_openFemales;
    group.males = m_openMales;
    std::sort(group.females.begin(), group.females.end());
    std::sort(group.males.begin(), group.males.end());
    for (int f : group.females) {
        for (int m : group.males)
            group.pairs.emplace_back(f, m);
    }
    for (int f : group.females)
        m_femaleState[std::size_t(f)] = Closed;
    for (int m : group.males)
        m_maleState[std::size_t(m)] = Closed;
    // The open lists are moved out and cleared so the child starts without an open group; clear()
    // is needed because a moved-from vector's contents are unspecified.
    const std::vector<int> openFemales = std::move(m_openFemales);
    const std::vector<int> openMales = std::move(m_openMales);
    m_openFemales.clear();
    m_openMales.clear();
    m_closed.push_back(std::move(group));
    const bool whole = visit();
    m_closed.pop_back();
    // The members are restored as Open, not Free, because each ancestor that opened one resets its
    // own animal to Free on return.
    m_openFemales = openFemales;
    m_openMales = openMales;
    for (int f : m_openFemales)
        m_femaleState[std::size_t(f)] = Open;
    for (int m : m_openMales)
        m_maleState[std::size_t(m)] = Open;
    return whole ? true : stop(bound);
}

DayPlan GroupPlanSearch::run(long long nodeLimit) {
    searchIncumbent();
    m_femaleState.assign(static_cast<std::size_t>(m_females), Free);
    m_maleState.assign(static_cast<std::size_t>(m_males), Free);
    m_femaleFree.assign(static_cast<std::size_t>(m_females), 1);
    m_maleFree.assign(static_cast<std::size_t>(m_males), 1);
    m_openFemales.clear();
    m_openMales.clear();
    m_closed.clear();
    m_fixed = 0;
    m_nodes = 0;
    m_nodeLimit = nodeLimit;
    m_stopped = false;
    m_openBound = -1;
    // The least bound on every plan known so far.
    std::int64_t bound = std::numeric_limits<std::int64_t>::max();
    m_lagrangian.reset();
    const double work = GroupLagrangianBound::work(m_females, m_males, m_k);
    // The Lagrangian bound is built only when ten times its estimated work fits in lagrangianWork;
    // its steps are min(150, lagrangianWork / work), so work 1e6 allows 150 and work 1.2e7 allows
    // 12.
    if (work > 0 && work * 10 <= lagrangianWork) {
        m_lagrangian.emplace(m_weight, m_females, m_males, m_k);
        const int steps = int(std::min<double>(lagrangianSteps, lagrangianWork / work));
        // The returned bound holds for every plan; the incumbent value is passed in as the level
        // to reach.
        bound = m_lagrangian->optimize(m_best, steps);
        if (bound > m_best)
            packChosenGroups();
    }
    if (bound > m_best)
        perturbIncumbent();
    {
        std::vector<DayPlanGroup> groups;
        // Recomputed from the final assignment so m_best and m_bestGroups agree before the tree
        // search starts from them.
        m_best = valueOf(m_bestAssignment, &groups);
        m_bestGroups = std::move(groups);
    }
    if (bound > m_best) {
        visit();
        // A finished search proves its best; a stopped one bounds what is left by the larger of
        // the best and the open bound, never above the earlier bound.
        if (!m_stopped)
            bound = m_best;
        else
            bound = std::min(bound, std::max(m_best, m_openBound));
    }
    DayPlan plan = planOf(m_bestGroups);
    plan.nodes = m_nodes;
    // Optimal is proven when no plan can exceed the best found.
    plan.provenOptimal = bound <= m_best;
    if (!plan.provenOptimal) {
        // The best plan's distances lie at most bound - best above the plan's, and below the
        // bonus, which exceeds every plan's sum of distances (one that places more pairs too).
        const std::int64_t planDistances = m_best % m_bonus;
        // Example: bonus 4001 and best 8*4001 + 1200 = 33208 give planDistances 1200, so the gap
        // is at most 2800 whatever the bound.
        plan.gapThousandths = std::min(bound - m_best, m_bonus - 1 - planDistances);
    }
    return plan;
}

// Groups reaching here hold k females each, so front() has an element to read.
DayPlan GroupPlanSearch::planOf(const std::vector<DayPlanGroup>& groups) const {
    DayPlan plan;
    plan.groups = groups;
    // Groups in the order of their first female.
    std::sort(plan.groups.begin(), plan.groups.end(),
              [](const DayPlanGroup& a, const DayPlanGroup& b) {
                  return a.females.front() < b.females.front();
              });
    return plan;
}
