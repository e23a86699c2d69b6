/*
 * Checks the day's planner from outside. Seeded generators build random distance boards in whole
 * thousandths and random masks of forbidden pairs. Each plan's pair count and objective are
 * compared with a score found independently: bruteForce for small boards (using enumerateSingle or
 * enumerateGroups), and kuhnMunkres on an expanded square matrix for designs where each female has
 * her own males. Other slots run the group search on its own, stop it early to check its gap, and
 * check the reasons given for animals left out. Scores are (pairs, sum) pairs compared pairs
 * first, and larger sums are better.
 */
#include "pairing/DayPlanner.h"
#include "pairing/GroupPlanSearch.h"
#include "pairing/MatingDesign.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// The day's planner checked from outside: every case up to 8 x 8 against an enumeration of all
// plans, and the exact designs up to 200 x 200 against a Hungarian method written here apart from
// the program's (Kuhn-Munkres with labels and slacks on a square matrix).

namespace {

// Distances as the board's: whole thousandths, here small numbers (many ties) or up to 2.000.
DistanceMatrix randomDistances(int females, int males, std::mt19937& random, bool ties) {
    // With ties there are only four values, 0 to 3, each times 250: 3 gives 750, so 0.75. Without
    // ties the values run from 0.000 to 2.000 in steps of 0.001.
    std::uniform_int_distribution<int> value(0, ties ? 3 : 2000);
    DistanceMatrix d(females, males);
    for (int f = 0; f < females; ++f) {
        for (int m = 0; m < males; ++m)
            d.set(f, m, static_cast<float>(value(random) * (ties ? 250 : 1)) / 1000.0f);
    }
    return d;
}

// The mask is row-major, female times males plus male. A cell is forbidden when a draw from 0 to
// 99 falls below the percent, so 30 forbids 30 of the 100 possible draws.
std::vector<bool> randomMask(int females, int males, std::mt19937& random, int forbiddenPercent) {
    std::vector<bool> allowed(std::size_t(females) * std::size_t(males), true);
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::size_t i = 0; i < allowed.size(); ++i)
        allowed[i] = percent(random) >= forbiddenPercent;
    return allowed;
}

// Rounds back to whole thousandths. The float for 0.001 is not exact, and truncating it could give
// 0 instead of 1.
std::int64_t units(const DistanceMatrix& d, int f, int m) {
    return std::llround(double(d.at(f, m)) * 1000.0);
}

// An empty mask means every pair is allowed, which is how the tests pass "no restrictions".
bool ok(const std::vector<bool>& allowed, int males, int f, int m) {
    return allowed.empty() || allowed[std::size_t(f) * std::size_t(males) + std::size_t(m)];
}

// The best (pairs, sum) over every plan, compared pairs first.
using Score = std::pair<int, std::int64_t>;

// "1 to k": each female gets up to k distinct males, each male at most one female.
void enumerateSingle(const DistanceMatrix& d, const std::vector<bool>& allowed, int k, int row,
                     int lastMale, std::vector<char>& used, Score current, Score& best) {
    // Each female is expanded to k rows, one for each male she may take. Row r belongs to female r
    // / k; with k = 2, row 5 is the second copy of female 2.
    const int rows = d.positions() * k;
    if (row == rows) {
        // std::max on a pair compares the pair count first, so a plan with more pairs wins even
        // when its sum is lower.
        best = std::max(best, current);
        return;
    }
    const int f = row / k;
    // The copies of a female take males in increasing order (or none): each plan once.
    const int from = row % k == 0 ? 0 : lastMale + 1;
    // The branch where this copy takes no male. On a female's last copy, lastMale is reset to -1
    // for the next female.
    enumerateSingle(d, allowed, k, row + 1, row % k == k - 1 ? -1 : lastMale, used, current, best);
    for (int m = from; m < d.males(); ++m) {
        if (used[std::size_t(m)] || !ok(allowed, d.males(), f, m))
            continue;
        // used is shared by every female, which keeps each male to at most one female. It is
        // cleared after the call so the sibling branches start from the same state.
        used[std::size_t(m)] = 1;
        enumerateSingle(d, allowed, k, row + 1, row % k == k - 1 ? -1 : m, used,
                        {current.first + 1, current.second + units(d, f, m)}, best);
        used[std::size_t(m)] = 0;
    }
}

// Appends every subset of pool[from..] with the given size to out, in increasing index order. For
// example, pool {2, 5, 7} with size 2 gives {2,5}, {2,7}, {5,7}, and size 0 gives one empty pick.
void combinations(const std::vector<int>& pool, int size, std::size_t from, std::vector<int>& pick,
                  std::vector<std::vector<int>>& out) {
    if (int(pick.size()) == size) {
        out.push_back(pick);
        return;
    }
    for (std::size_t i = from; i < pool.size(); ++i) {
        pick.push_back(pool[i]);
        combinations(pool, size, i + 1, pick, out);
        pick.pop_back();
    }
}

// "k to k": the lowest free female joins a group of k females and k males, or stays out.
void enumerateGroups(const DistanceMatrix& d, const std::vector<bool>& allowed, int k,
                     std::vector<char>& femaleUsed, std::vector<char>& maleUsed, Score current,
                     Score& best) {
    // Recording the score at every node also counts plans that stop adding groups here.
    best = std::max(best, current);
    int anchor = -1;
    for (int f = 0; f < d.positions(); ++f) {
        if (!femaleUsed[std::size_t(f)]) {
            anchor = f;
            break;
        }
    }
    // No free female is left, so nothing more can be added.
    if (anchor < 0)
        return;
    femaleUsed[std::size_t(anchor)] = 1;
    // The anchor stays marked during this call, so this branch is the one where she stays out. She
    // also stays marked through the group branches below until the last line.
    enumerateGroups(d, allowed, k, femaleUsed, maleUsed, current, best);
    std::vector<int> freeFemales;
    std::vector<int> freeMales;
    for (int f = anchor + 1; f < d.positions(); ++f) {
        if (!femaleUsed[std::size_t(f)])
            freeFemales.push_back(f);
    }
    for (int m = 0; m < d.males(); ++m) {
        if (!maleUsed[std::size_t(m)])
            freeMales.push_back(m);
    }
    std::vector<std::vector<int>> femaleSets;
    std::vector<std::vector<int>> maleSets;
    std::vector<int> pick;
    // Companions come only from free females above the anchor, so each group is found once, with
    // its lowest female as anchor. For example, k = 2 with three higher free females and four free
    // males gives 3 × 6 = 18 candidate groups.
    combinations(freeFemales, k - 1, 0, pick, femaleSets);
    combinations(freeMales, k, 0, pick, maleSets);
    for (std::vector<int> fs : femaleSets) {
        fs.push_back(anchor);
        for (const std::vector<int>& ms : maleSets) {
            Score next = current;
            // A group has k × k pairs, and one forbidden pair discards the whole group.
            bool whole = true;
            for (int f : fs) {
                for (int m : ms) {
                    whole = whole && ok(allowed, d.males(), f, m);
                    next.first += 1;
                    next.second += units(d, f, m);
                }
            }
            if (!whole)
                continue;
            for (int f : fs)
                femaleUsed[std::size_t(f)] = 1;
            for (int m : ms)
                maleUsed[std::size_t(m)] = 1;
            enumerateGroups(d, allowed, k, femaleUsed, maleUsed, next, best);
            for (int f : fs)
                femaleUsed[std::size_t(f)] = f == anchor ? 1 : 0;
            for (int m : ms)
                maleUsed[std::size_t(m)] = 0;
        }
    }
    // Unmarking the anchor returns the caller's state exactly as it was before this call.
    femaleUsed[std::size_t(anchor)] = 0;
}

// The design decides the search. Group designs use enumerateGroups with k females and k males per
// group; the others use enumerateSingle with k males per female.
Score bruteForce(const MatingDesign& design, const DistanceMatrix& d,
                 const std::vector<bool>& allowed) {
    Score best{0, 0};
    std::vector<char> maleUsed(std::size_t(d.males()), 0);
    if (design.isGroupDesign()) {
        std::vector<char> femaleUsed(std::size_t(d.positions()), 0);
        enumerateGroups(d, allowed, design.malesPerFemale(), femaleUsed, maleUsed, {0, 0}, best);
    } else {
        enumerateSingle(d, allowed, design.malesPerFemale(), 0, -1, maleUsed, {0, 0}, best);
    }
    return best;
}

// Greatest-weight assignment of a square matrix: Kuhn-Munkres with vertex labels, equality
// subgraph and slacks, O(n^3).
std::int64_t kuhnMunkres(const std::vector<std::vector<std::int64_t>>& w) {
    const int n = int(w.size());
    // Only a quarter of the maximum, so sums of labels and slacks cannot overflow.
    constexpr std::int64_t inf = std::numeric_limits<std::int64_t>::max() / 4;
    std::vector<std::int64_t> lx(std::size_t(n), 0), ly(std::size_t(n), 0);
    // Each row's label starts at its largest weight and each column label at 0, so lx + ly >= w
    // holds for every edge. A slack of zero marks a tight edge.
    for (int x = 0; x < n; ++x)
        lx[std::size_t(x)] = *std::max_element(w[std::size_t(x)].begin(), w[std::size_t(x)].end());
    std::vector<int> matchY(std::size_t(n), -1), matchX(std::size_t(n), -1);
    // Each pass grows an alternating tree from one row until it reaches an unmatched column, then
    // augments along it. After n passes every row is matched.
    for (int root = 0; root < n; ++root) {
        std::vector<char> inS(std::size_t(n), 0), inT(std::size_t(n), 0);
        std::vector<std::int64_t> slack(std::size_t(n), inf);
        std::vector<int> slackX(std::size_t(n), -1), prevY(std::size_t(n), -1);
        inS[std::size_t(root)] = 1;
        for (int y = 0; y < n; ++y) {
            slack[std::size_t(y)] =
                lx[std::size_t(root)] + ly[std::size_t(y)] - w[std::size_t(root)][std::size_t(y)];
            slackX[std::size_t(y)] = root;
        }
        int freeY = -1;
        while (freeY < 0) {
            // A tight edge to a y outside T, else relabel.
            int y = -1;
            for (int j = 0; j < n; ++j) {
                if (!inT[std::size_t(j)] && slack[std::size_t(j)] == 0) {
                    y = j;
                    break;
                }
            }
            if (y < 0) {
                // delta is the smallest slack outside T. Taking it off the S labels and adding it
                // to the T labels keeps every tree edge tight and makes at least one more edge
                // tight.
                std::int64_t delta = inf;
                for (int j = 0; j < n; ++j) {
                    if (!inT[std::size_t(j)])
                        delta = std::min(delta, slack[std::size_t(j)]);
                }
                for (int i = 0; i < n; ++i) {
                    if (inS[std::size_t(i)])
                        lx[std::size_t(i)] -= delta;
                }
                for (int j = 0; j < n; ++j) {
                    if (inT[std::size_t(j)])
                        ly[std::size_t(j)] += delta;
                    else
                        slack[std::size_t(j)] -= delta;
                }
                continue;
            }
            inT[std::size_t(y)] = 1;
            // Records which row in S reached y, so the augmenting path can be traced back later.
            prevY[std::size_t(y)] = slackX[std::size_t(y)];
            if (matchY[std::size_t(y)] < 0) {
                freeY = y;
                break;
            }
            // y is already matched, so its row joins S and may lower the slacks of the columns
            // outside T.
            const int x = matchY[std::size_t(y)];
            inS[std::size_t(x)] = 1;
            for (int j = 0; j < n; ++j) {
                const std::int64_t s =
                    lx[std::size_t(x)] + ly[std::size_t(j)] - w[std::size_t(x)][std::size_t(j)];
                if (!inT[std::size_t(j)] && s < slack[std::size_t(j)]) {
                    slack[std::size_t(j)] = s;
                    slackX[std::size_t(j)] = x;
                }
            }
        }
        // Flip the alternating path back to the root.
        for (int y = freeY; y >= 0;) {
            // Each step matches y to the row that reached it, and that row's old column becomes
            // the next y. The root had no column (-1), so the loop ends there.
            const int x = prevY[std::size_t(y)];
            const int nextY = matchX[std::size_t(x)];
            matchX[std::size_t(x)] = y;
            matchY[std::size_t(y)] = x;
            y = nextY;
        }
    }
    // The matching found is the greatest-weight assignment, so its sum of weights is the best
    // total.
    std::int64_t total = 0;
    for (int x = 0; x < n; ++x)
        total += w[std::size_t(x)][std::size_t(matchX[std::size_t(x)])];
    return total;
}

} // namespace

class tst_DayPlanner : public QObject {
    Q_OBJECT
private slots:
    void everyCaseUpTo8x8_data();
    void everyCaseUpTo8x8();
    void exactDesignsAgainstKuhnMunkres_data();
    void exactDesignsAgainstKuhnMunkres();
    void stoppedGroupSearchKeepsLocalSearchAndGap();
    void groupSearchBeyondTheBoard_data();
    void groupSearchBeyondTheBoard();
    void avoidedAnimalsAreLeftOutWithReasons();
};

// Rows cover each design, each size from 1 × 1 to 8 × 8 that the design accepts, no mask or 30%
// forbidden, and with or without ties: four rows per accepted size.
void tst_DayPlanner::everyCaseUpTo8x8_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("females");
    QTest::addColumn<int>("males");
    QTest::addColumn<int>("forbiddenPercent");
    QTest::addColumn<bool>("ties");
    for (int index = 0; index < MatingDesign::count; ++index) {
        const MatingDesign& design = MatingDesign::byIndex(index);
        for (int females = 1; females <= 8; ++females) {
            for (int males = 1; males <= 8; ++males) {
                // checkNumbers returns a message only for numbers the design rejects, so those
                // sizes are skipped.
                if (design.checkNumbers(females, males))
                    continue;
                for (int forbidden : {0, 30}) {
                    for (bool ties : {false, true}) {
                        QTest::addRow("%s %dx%d avoid%d%s", qPrintable(design.name()), females,
                                      males, forbidden, ties ? " ties" : "")
                            << index << females << males << forbidden << ties;
                    }
                }
            }
        }
    }
}

void tst_DayPlanner::everyCaseUpTo8x8() {
    QFETCH(int, design);
    QFETCH(int, females);
    QFETCH(int, males);
    QFETCH(int, forbiddenPercent);
    QFETCH(bool, ties);
    const MatingDesign& d = MatingDesign::byIndex(design);
    // The seed comes from the row's values, so every row can be reproduced and rows differ. For
    // example, design 1 at 3 × 6 with 30% and ties gives 1000 + 300 + 60 + 30 + 1 = 1391.
    std::mt19937 random(
        unsigned(1000 * design + 100 * females + 10 * males + forbiddenPercent + (ties ? 1 : 0)));
    // The three rounds draw from the same generator in turn, so each round gets a different board.
    for (int round = 0; round < 3; ++round) {
        const DistanceMatrix distances = randomDistances(females, males, random, ties);
        // Rows with 0% pass an empty mask, so the planner is also run without one.
        const std::vector<bool> allowed = forbiddenPercent > 0
                                              ? randomMask(females, males, random, forbiddenPercent)
                                              : std::vector<bool>{};
        const DayPlan plan = planSpawnDay(d, distances, allowed);
        const Score expected = bruteForce(d, distances, allowed);
        // On boards this small the planner must prove its plan optimal.
        QVERIFY(plan.provenOptimal);
        QCOMPARE(plan.pairCount(), expected.first);
        // The objective is in whole thousandths, the same units bruteForce sums with units().
        QCOMPARE(plan.objectiveThousandths, expected.second);
        // The plan's pairs are allowed, and each animal is used once.
        std::vector<int> femaleUse(std::size_t(females), 0), maleUse(std::size_t(males), 0);
        for (const DayPlanGroup& g : plan.groups) {
            for (const auto& [f, m] : g.pairs)
                QVERIFY(ok(allowed, males, f, m));
            for (int f : g.females)
                ++femaleUse[std::size_t(f)];
            for (int m : g.males)
                ++maleUse[std::size_t(m)];
        }
        QVERIFY(std::all_of(femaleUse.begin(), femaleUse.end(), [](int u) { return u <= 1; }));
        QVERIFY(std::all_of(maleUse.begin(), maleUse.end(), [](int u) { return u <= 1; }));
    }
}

// Only indices 0, 1 and 3 appear, the designs where each female takes her own males. In every row
// the males suffice: for example, 66 × 3 = 198 <= 200.
void tst_DayPlanner::exactDesignsAgainstKuhnMunkres_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("females");
    QTest::addColumn<int>("males");
    QTest::addColumn<bool>("ties");
    QTest::newRow("1 to 1 1x1") << 0 << 1 << 1 << false;
    QTest::newRow("1 to 1 11x17") << 0 << 11 << 17 << false;
    QTest::newRow("1 to 1 50x50 ties") << 0 << 50 << 50 << true;
    QTest::newRow("1 to 1 120x200") << 0 << 120 << 200 << false;
    QTest::newRow("1 to 1 200x200") << 0 << 200 << 200 << false;
    QTest::newRow("1 to 1 200x200 ties") << 0 << 200 << 200 << true;
    QTest::newRow("1 to 2 60x150") << 1 << 60 << 150 << false;
    QTest::newRow("1 to 3 40x130") << 3 << 40 << 130 << false;
    QTest::newRow("1 to 3 66x200 ties") << 3 << 66 << 200 << true;
}

void tst_DayPlanner::exactDesignsAgainstKuhnMunkres() {
    QFETCH(int, design);
    QFETCH(int, females);
    QFETCH(int, males);
    QFETCH(bool, ties);
    const MatingDesign& d = MatingDesign::byIndex(design);
    const int k = d.malesPerFemale();
    std::mt19937 random(unsigned(females * 7 + males));
    const DistanceMatrix distances = randomDistances(females, males, random, ties);
    // The square matrix: k rows per female, then rows of nothing for the males left over.
    std::vector<std::vector<std::int64_t>> w(std::size_t(males),
                                             std::vector<std::int64_t>(std::size_t(males), 0));
    for (int r = 0; r < females * k; ++r) {
        for (int m = 0; m < males; ++m)
            w[std::size_t(r)][std::size_t(m)] = units(distances, r / k, m);
    }
    const DayPlan plan = planSpawnDay(d, distances);
    QVERIFY(plan.provenOptimal);
    // With enough males, every female must get all k of hers.
    QCOMPARE(plan.pairCount(), females * k);
    QCOMPARE(plan.objectiveThousandths, kuhnMunkres(w));
}

void tst_DayPlanner::stoppedGroupSearchKeepsLocalSearchAndGap() {
    // Twelve females and twelve males in 3 to 3: a search of a few nodes cannot prove its plan.
    std::mt19937 random(7);
    // Indices 2 and 4 are the 2 to 2 and 3 to 3 group designs.
    for (int design : {2, 4}) {
        const MatingDesign& d = MatingDesign::byIndex(design);
        const DistanceMatrix distances = randomDistances(12, 14, random, false);
        const DayPlan local = localSearchGroupPlan(d, distances);
        // The same board is planned with a limit of 5 and a limit of 50000000. Only the small
        // limit must leave the plan unproven.
        const DayPlan stopped = planSpawnDay(d, distances, {}, DayPlanLimits{5});
        const DayPlan full = planSpawnDay(d, distances, {}, DayPlanLimits{50000000});
        QVERIFY(!stopped.provenOptimal);
        // Stopping early must still give a plan at least as good as local search alone.
        QVERIFY(stopped.objectiveThousandths >= local.objectiveThousandths);
        QVERIFY(stopped.gapThousandths > 0);
        QVERIFY(full.provenOptimal);
        QVERIFY(full.objectiveThousandths >= stopped.objectiveThousandths);
        // The gap bounds the best plan.
        QVERIFY(full.objectiveThousandths <= stopped.objectiveThousandths + stopped.gapThousandths);
        // Every female is placed: for example, in 3 to 3, four groups of nine pairs give 36 = 12 ×
        // 3 pairs.
        QCOMPARE(full.pairCount(), 12 * d.malesPerFemale());
    }
}

void tst_DayPlanner::groupSearchBeyondTheBoard_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("animals");
    QTest::addColumn<bool>("ties");
    // Nine animals in 3 to 3 make three groups; eight in 2 to 2 make four.
    QTest::newRow("3 to 3 9x9") << 4 << 9 << false;
    QTest::newRow("2 to 2 8x8") << 2 << 8 << false;
    QTest::newRow("2 to 2 8x8 ties") << 2 << 8 << true;
}

// Three and four groups, met by the board's own search when the day is planned: here the group
// search itself (its Lagrangian bound, packing and perturbed local search) against the best of
// every partition of the animals into whole groups.
void tst_DayPlanner::groupSearchBeyondTheBoard() {
    QFETCH(int, design);
    QFETCH(int, animals);
    QFETCH(bool, ties);
    const int k = MatingDesign::byIndex(design).malesPerFemale();
    std::mt19937 random(unsigned(31 * animals + k + (ties ? 7 : 0)));
    for (int round = 0; round < 2; ++round) {
        const DistanceMatrix distances = randomDistances(animals, animals, random, ties);
        // The search runs with the default node limit taken from DayPlanLimits.
        const DayPlan plan =
            GroupPlanSearch(distances, {}, k).run(DayPlanLimits{}.groupSearchNodes);
        // found sums the plan's own pairs again, rather than using its reported objective.
        std::int64_t found = 0;
        for (const DayPlanGroup& g : plan.groups) {
            for (const auto& [f, m] : g.pairs)
                found += units(distances, f, m);
        }
        // Every plan: the lowest free female opens a group with k-1 higher free females and any
        // k free males.
        std::int64_t best = 0;
        std::vector<char> femaleUsed(std::size_t(animals), 0), maleUsed(std::size_t(animals), 0);
        std::vector<int> fs, ms;
        // fs and ms hold the group being built. When both are empty, the lowest free female opens
        // a new group. When no female is free, every animal is placed, so this walk has no female
        // staying out.
        auto walk = [&](auto&& self, std::int64_t sum) -> void {
            if (fs.empty() && ms.empty()) {
                const auto anchor = std::find(femaleUsed.begin(), femaleUsed.end(), 0);
                if (anchor == femaleUsed.end()) {
                    best = std::max(best, sum);
                    return;
                }
                fs.push_back(int(anchor - femaleUsed.begin()));
                *anchor = 1;
                self(self, sum);
                *anchor = 0;
                fs.pop_back();
                return;
            }
            // The group's k females are chosen first, then its k males. When both are complete,
            // the group is closed.
            const bool female = int(fs.size()) < k;
            if (!female && int(ms.size()) == k) {
                std::int64_t group = 0;
                for (int f : fs) {
                    for (int m : ms)
                        group += units(distances, f, m);
                }
                // std::exchange empties fs and ms so the recursion opens the next group. The saved
                // group is put back afterwards for the sibling branches.
                const std::vector<int> closedF = std::exchange(fs, {});
                const std::vector<int> closedM = std::exchange(ms, {});
                self(self, sum + group);
                fs = closedF;
                ms = closedM;
                return;
            }
            std::vector<char>& used = female ? femaleUsed : maleUsed;
            std::vector<int>& chosen = female ? fs : ms;
            // Members are taken only above the last one chosen, so each group is built once rather
            // than once per ordering.
            for (int x = chosen.empty() ? 0 : chosen.back() + 1; x < animals; ++x) {
                if (used[std::size_t(x)])
                    continue;
                used[std::size_t(x)] = 1;
                chosen.push_back(x);
                self(self, sum);
                chosen.pop_back();
                used[std::size_t(x)] = 0;
            }
        };
        walk(walk, 0);
        QCOMPARE(plan.pairCount(), animals * k);
        // The plan can never beat the true best, its gap must cover the shortfall, and a proven
        // plan must reach the best exactly.
        QVERIFY(found <= best);
        QVERIFY(found + plan.gapThousandths >= best);
        if (plan.provenOptimal)
            QCOMPARE(found, best);
    }
}

void tst_DayPlanner::avoidedAnimalsAreLeftOutWithReasons() {
    // 1 to 1, three females and four males. Female 0 may pair with no one; females 1 and 2 may
    // pair only with male 0; males 2 and 3 are spare.
    DistanceMatrix d(3, 4, 1.0f);
    // All twelve pairs start forbidden. Only female 1 with male 0 and female 2 with male 0 are
    // allowed.
    std::vector<bool> allowed(12, false);
    allowed[1 * 4 + 0] = true;
    allowed[2 * 4 + 0] = true;
    // Raising female 2's distance to male 0 makes her the better partner, so the single pair is
    // (2, 0).
    d.set(2, 0, 1.5f);
    const DayPlan plan = planSpawnDay(MatingDesign::byIndex(0), d, allowed);
    QCOMPARE(plan.pairCount(), 1);
    QCOMPARE(plan.groups.front().pairs.front(), std::make_pair(2, 0));
    // Five animals are left out: females 0 and 1, and males 1, 2 and 3. Male 0 is placed.
    QCOMPARE(plan.leftOut.size(), std::size_t(5));
    QCOMPARE(plan.leftOut[0].reason, LeftOutReason::EveryMateAvoided); // female 0
    // Female 1 had an allowed male, but he was taken; female 0 had none.
    QCOMPARE(plan.leftOut[1].reason, LeftOutReason::MatesTaken);       // female 1
    QCOMPARE(plan.leftOut[2].reason, LeftOutReason::EveryMateAvoided); // male 1
    QVERIFY(!plan.leftOut[2].female);

    // 1 to 2: a female with one allowed male gets him and is listed as partly placed.
    DistanceMatrix two(1, 3, 1.0f);
    // The mask allows female 0 only male 0, so in 1 to 2 she gets one of the two males she needs.
    const DayPlan partly =
        planSpawnDay(MatingDesign::byIndex(1), two, std::vector<bool>{true, false, false});
    QCOMPARE(partly.pairCount(), 1);
    QCOMPARE(partly.leftOut.front().reason, LeftOutReason::PartlyPlaced);
    QCOMPARE(partly.leftOut.front().placedMales, 1);
}

QTEST_GUILESS_MAIN(tst_DayPlanner)
#include "tst_dayplanner.moc"
