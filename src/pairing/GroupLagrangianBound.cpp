/*
 * Computes an upper bound on group plans and lowers it by adjusting animal prices. The constructor
 * sets starting prices. optimize calls evaluate repeatedly with all animals free, keeps the prices
 * of the least bound, and pools the groups the females chose; bound and chosenGroups then read
 * those kept prices. evaluate walks the k-sets of free females, picks each set's best k males and
 * credits the set's reduced value to its members. m_bestGroup persists between calls and gives
 * each female a warm start.
 */
#include "pairing/GroupLagrangianBound.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a forbidden pair or an unfilled top-k slot; it compares below every real sum, so offer
// never keeps it.
constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min() / 4;

// Computes the binomial coefficient as a running product in double, so large counts do not
// overflow: choose(5, 2) goes 5, then 10. When k > n, the factor n - n is 0, so choose(2, 3) is 0.
double choose(int n, int k) {
    double c = 1;
    for (int i = 0; i < k; ++i)
        c = c * double(n - i) / double(i + 1);
    return std::max(c, 0.0);
}

} // namespace

GroupLagrangianBound::GroupLagrangianBound(const std::vector<std::int64_t>& weights, int females,
                                           int males, int k)
    : m_weights(weights)
    , m_females(females)
    , m_males(males)
    , m_k(k) {
    // Prices to start from: a k-th share of each of the k pairs an animal has in a group of
    // average pairs, half to each sex.
    double sum = 0;
    long long count = 0;
    for (std::int64_t w : m_weights) {
        if (w >= 0) {
            sum += double(w);
            ++count;
        }
    }
    // A group has k*k pairs shared by 2k animals, so one animal's share at average weight w is
    // k*w/2: an average of 10 with k = 3 gives 15. Forbidden pairs are left out of the average,
    // and with no allowed pair the prices start at 0.
    const auto start = count > 0 ? std::int64_t(std::llround(sum / double(count) * k / 2)) : 0;
    m_lambda.assign(std::size_t(females), start);
    m_mu.assign(std::size_t(males), start);
}

double GroupLagrangianBound::work(int females, int males, int k) {
    return choose(females, k) * double(males);
}

std::int64_t GroupLagrangianBound::evaluate(const std::vector<char>& femaleFree,
                                            const std::vector<char>& maleFree,
                                            const std::vector<std::int64_t>& lambda,
                                            const std::vector<std::int64_t>& mu,
                                            std::vector<int>* femaleUse,
                                            std::vector<int>* maleUse) {
    std::vector<int> fs;
    std::vector<int> ms;
    for (int f = 0; f < m_females; ++f) {
        if (femaleFree[std::size_t(f)])
            fs.push_back(f);
    }
    for (int m = 0; m < m_males; ++m) {
        if (maleFree[std::size_t(m)])
            ms.push_back(m);
    }
    const int nf = int(fs.size());
    const int nm = int(ms.size());
    const std::size_t k = std::size_t(m_k);
    m_bestValue.assign(std::size_t(m_females), 0);
    // Each female starts from the group she chose last time, when its animals are all free:
    // the greater her value to beat, the more groups the walk passes over.
    if (m_bestGroup.size() != std::size_t(m_females) * 2 * k)
        m_bestGroup.assign(std::size_t(m_females) * 2 * k, -1);
    for (int f : fs) {
        int* chosen = &m_bestGroup[std::size_t(f) * 2 * k];
        std::int64_t value = 0;
        // Recomputes the group's reduced value at these prices: each member's weights to the k
        // males less her price, with each male's price taken once (at i == 0). A member no longer
        // free or a forbidden pair discards the group.
        for (std::size_t i = 0; i < k && value != none; ++i) {
            const int g = chosen[i];
            if (g < 0 || !femaleFree[std::size_t(g)]) {
                value = none;
                break;
            }
            value -= lambda[std::size_t(g)];
            for (std::size_t j = 0; j < k; ++j) {
                const int m = chosen[k + j];
                if (!maleFree[std::size_t(m)] || weight(g, m) < 0) {
                    value = none;
                    break;
                }
                value += weight(g, m) - (i == 0 ? mu[std::size_t(m)] : 0);
            }
        }
        if (value != none && value > 0)
            m_bestValue[std::size_t(f)] = value;
        else
            chosen[0] = -1;
    }
    // Row d of m_partial: each male's weight with the first d females of the group, less his
    // price; `none` where a pair is forbidden.
    m_partial.assign((k + 1) * std::size_t(nm), none);
    // Row d + 1 is row d plus the weights of the group's d-th female, so row k holds each male's
    // weight with the whole group less his price.
    for (int b = 0; b < nm; ++b)
        m_partial[std::size_t(b)] = -mu[std::size_t(ms[std::size_t(b)])];

    // The free animals' weights, compact, and each female's k best among them.
    m_compact.resize(std::size_t(nf) * std::size_t(nm));
    std::vector<std::int64_t> topWeights(std::size_t(nf), 0);
    std::vector<std::int64_t> top(k);
    std::vector<int> topMale(k); // indices into ms
    const auto clearTop = [&] { std::fill(top.begin(), top.end(), none); };
    // Inserts into top, kept in descending order with each male beside his value. A value no
    // greater than the k-th is dropped, so none never enters and a tie does not displace an
    // earlier male.
    const auto offer = [&](std::int64_t v, int b) {
        if (v <= top[k - 1])
            return;
        std::size_t i = k - 1;
        while (i > 0 && top[i - 1] < v) {
            top[i] = top[i - 1];
            topMale[i] = topMale[i - 1];
            --i;
        }
        top[i] = v;
        topMale[i] = b;
    };
    // Because top is descending, any none sits at its tail, so the sum ends as none whenever fewer
    // than k real values were offered.
    const auto topSum = [&] {
        std::int64_t sum = 0;
        for (std::int64_t t : top)
            sum = t == none ? none : sum + t;
        return sum;
    };
    for (int a = 0; a < nf; ++a) {
        clearTop();
        for (int b = 0; b < nm; ++b) {
            const std::int64_t w = weight(fs[std::size_t(a)], ms[std::size_t(b)]);
            m_compact[std::size_t(a) * std::size_t(nm) + std::size_t(b)] = w < 0 ? none : w;
            offer(w < 0 ? none : w, b);
        }
        topWeights[std::size_t(a)] = topSum();
    }

    std::vector<int> group(k); // indices into fs
    std::int64_t groupPrice = 0;
    // Depth-first over the k-sets of females in increasing order; the last female of a set is
    // tried only when the group's best males could better the value one of its females has.
    auto walk = [&](auto&& self, std::size_t depth, int from) -> void {
        const std::int64_t* in = &m_partial[depth * std::size_t(nm)];
        // At the last female the males are picked. Each male adds his row entry independently of
        // the others, so the best males are the k largest entries of in plus her weights.
        if (depth + 1 == k) {
            clearTop();
            for (int b = 0; b < nm; ++b)
                offer(in[b], b);
            const std::int64_t inTop = topSum();
            if (inTop == none)
                return;
            std::int64_t least = std::numeric_limits<std::int64_t>::max();
            for (std::size_t i = 0; i < depth; ++i)
                least = std::min(least, m_bestValue[std::size_t(fs[std::size_t(group[i])])]);
            for (int a = from; a < nf; ++a) {
                const int f = fs[std::size_t(a)];
                const std::int64_t price = groupPrice + lambda[std::size_t(f)];
                // The k best of in plus her k best weights is at least the k best of their sums.
                // When even that, less the price, cannot beat the weakest member, no member gains
                // and the exact sum is skipped. Example: inTop 40 and topWeights 25 at price 30
                // give 35, so she is skipped against a least of 35.
                if (topWeights[std::size_t(a)] == none ||
                    inTop + topWeights[std::size_t(a)] - price <=
                        std::min(least, m_bestValue[std::size_t(f)]))
                    continue;
                const std::int64_t* w = &m_compact[std::size_t(a) * std::size_t(nm)];
                clearTop();
                for (int b = 0; b < nm; ++b) {
                    if (in[b] != none && w[b] != none)
                        offer(in[b] + w[b], b);
                }
                const std::int64_t sum = topSum();
                if (sum == none)
                    continue;
                const std::int64_t value = sum - price;
                group[depth] = a;
                for (std::size_t i = 0; i < k; ++i) {
                    const int member = fs[std::size_t(group[i])];
                    if (value > m_bestValue[std::size_t(member)]) {
                        m_bestValue[std::size_t(member)] = value;
                        int* chosen = &m_bestGroup[std::size_t(member) * 2 * k];
                        for (std::size_t j = 0; j < k; ++j) {
                            chosen[j] = fs[std::size_t(group[j])];
                            chosen[k + j] = ms[std::size_t(topMale[j])];
                        }
                    }
                }
                for (std::size_t i = 0; i < depth; ++i)
                    least = std::min(least, m_bestValue[std::size_t(fs[std::size_t(group[i])])]);
            }
            return;
        }
        // The limit leaves room for the remaining females: with nf = 5 and k = 3, the first female
        // runs from 0 to 2.
        for (int a = from; a <= nf - int(k - depth); ++a) {
            const std::int64_t* w = &m_compact[std::size_t(a) * std::size_t(nm)];
            std::int64_t* out = &m_partial[(depth + 1) * std::size_t(nm)];
            bool any = false;
            for (int b = 0; b < nm; ++b) {
                out[b] = in[b] == none || w[b] == none ? none : in[b] + w[b];
                any = any || out[b] != none;
            }
            if (!any)
                continue;
            group[depth] = a;
            groupPrice += lambda[std::size_t(fs[std::size_t(a)])];
            self(self, depth + 1, a + 1);
            groupPrice -= lambda[std::size_t(fs[std::size_t(a)])];
        }
    };
    walk(walk, 0, 0);

    // The division floors because the shares are never negative; for example, prices 50 and shares
    // 10 with k = 3 give 53.
    std::int64_t prices = 0;
    std::int64_t shares = 0;
    for (int f : fs) {
        prices += lambda[std::size_t(f)];
        shares += m_bestValue[std::size_t(f)];
    }
    for (int m : ms)
        prices += mu[std::size_t(m)];
    // A group chosen by all k of its females counts each of its animals k times, which is why
    // optimize uses k - use as the subgradient.
    if (femaleUse && maleUse) {
        femaleUse->assign(std::size_t(m_females), 0);
        maleUse->assign(std::size_t(m_males), 0);
        for (int f : fs) {
            const int* chosen = &m_bestGroup[std::size_t(f) * 2 * k];
            if (chosen[0] < 0)
                continue;
            for (std::size_t j = 0; j < k; ++j) {
                ++(*femaleUse)[std::size_t(chosen[j])];
                ++(*maleUse)[std::size_t(chosen[k + j])];
            }
        }
    }
    // The shares are whole numbers, as is the plan's weight: the floor keeps the bound.
    return prices + shares / std::int64_t(k);
}

std::int64_t GroupLagrangianBound::optimize(std::int64_t target, int iterations) {
    const std::vector<char> allFemales(std::size_t(m_females), 1);
    const std::vector<char> allMales(std::size_t(m_males), 1);
    std::vector<std::int64_t> lambda = m_lambda;
    std::vector<std::int64_t> mu = m_mu;
    std::vector<int> femaleUse;
    std::vector<int> maleUse;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    // theta scales the Polyak step. It halves after 8 evaluations without a new least bound, and
    // the loop ends once it falls below 1e-4, which takes 14 halvings.
    double theta = 1.0;
    int sinceBetter = 0;
    for (int i = 0; i < iterations && theta > 1e-4; ++i) {
        const std::int64_t value = evaluate(allFemales, allMales, lambda, mu, &femaleUse, &maleUse);
        if (value < best) {
            best = value;
            m_lambda = lambda;
            m_mu = mu;
            sinceBetter = 0;
        } else if (++sinceBetter >= 8) {
            theta /= 2;
            sinceBetter = 0;
        }
        // Each female's group, for chosenGroups; a bounded pool.
        const std::size_t k = std::size_t(m_k);
        // The pool stops at 50000 groups. Sorting the females and the males separately lets the
        // set merge one group chosen by several of its members.
        for (int f = 0; f < m_females && m_chosen.size() < 50000; ++f) {
            const int* chosen = &m_bestGroup[std::size_t(f) * 2 * k];
            if (chosen[0] < 0)
                continue;
            std::vector<int> animals(chosen, chosen + 2 * k);
            std::sort(animals.begin(), animals.begin() + std::ptrdiff_t(k));
            std::sort(animals.begin() + std::ptrdiff_t(k), animals.end());
            m_chosen.insert(std::move(animals));
        }
        if (best <= target)
            break;
        // The subgradient, times k: k less the times each animal was chosen.
        double norm = 0;
        for (int f = 0; f < m_females; ++f)
            norm += std::pow(double(m_k - femaleUse[std::size_t(f)]), 2);
        for (int m = 0; m < m_males; ++m)
            norm += std::pow(double(m_k - maleUse[std::size_t(m)]), 2);
        if (norm == 0)
            break; // every animal chosen exactly once: the females' groups form a plan
        // The bound's derivative in a price is 1 - use/k, and the Polyak step along it works out
        // to step * (k - use). step is positive because value >= best > target. An overused
        // animal's price rises and an underused one's falls, never below 0: with k = 2, use 4 and
        // step 3, the price rises by 6.
        const double step = theta * double(value - target) * m_k / norm;
        auto move = [step, this](std::int64_t& price, int use) {
            price = std::max<std::int64_t>(0, price - std::llround(step * (m_k - use)));
        };
        for (int f = 0; f < m_females; ++f)
            move(lambda[std::size_t(f)], femaleUse[std::size_t(f)]);
        for (int m = 0; m < m_males; ++m)
            move(mu[std::size_t(m)], maleUse[std::size_t(m)]);
    }
    return best;
}

std::int64_t GroupLagrangianBound::bound(const std::vector<char>& femaleFree,
                                         const std::vector<char>& maleFree) {
    return evaluate(femaleFree, maleFree, m_lambda, m_mu, nullptr, nullptr);
}

std::vector<GroupLagrangianBound::Group> GroupLagrangianBound::chosenGroups() const {
    const std::size_t k = std::size_t(m_k);
    std::vector<Group> groups;
    groups.reserve(m_chosen.size());
    for (const std::vector<int>& animals : m_chosen) {
        std::int64_t value = 0;
        for (std::size_t i = 0; i < k; ++i) {
            // Recomputed at the kept prices, which may differ from those at which the group was
            // chosen. Recorded groups hold only allowed pairs, so no -1 weight enters.
            value -= m_lambda[std::size_t(animals[i])] + m_mu[std::size_t(animals[k + i])];
            for (std::size_t j = 0; j < k; ++j)
                value += weight(animals[i], animals[k + j]);
        }
        groups.push_back({animals, value});
    }
    return groups;
}
