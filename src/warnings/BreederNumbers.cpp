/*
 * Computes effective breeder numbers in two ways, each giving one number per sex that combineSexes
 * merges: from (dam, sire) family pairs by each parent's share of the families, or from offspring
 * counts per parent through the formula in oneSex.
 */
#include "warnings/BreederNumbers.h"

#include <QHash>

namespace BreederNumbers {

double combineSexes(double females, double males) {
    return 4.0 * females * males / (females + males);
}

std::optional<double> fromRecordedFamilies(const QList<std::pair<QString, QString>>& families) {
    if (families.isEmpty())
        return std::nullopt;
    QHash<QString, int> dams;
    QHash<QString, int> sires;
    for (const auto& [dam, sire] : families) {
        ++dams[dam];
        ++sires[sire];
    }
    // For example, families (A,X), (A,Y), (B,X), (B,Y) give every dam and sire q = 0.5, a sum of
    // squares of 0.5, so 2 per sex, and Nb = 4*2*2/4 = 4.
    auto weighted = [&](const QHash<QString, int>& counts) {
        double sumOfSquares = 0.0;
        for (int n : counts) {
            const double q = double(n) / double(families.size());
            sumOfSquares += q * q;
        }
        return 1.0 / sumOfSquares;
    };
    return combineSexes(weighted(dams), weighted(sires));
}

namespace {

std::optional<double> oneSex(const QList<int>& offspring) {
    const double n = double(offspring.size());
    double total = 0.0;
    for (int k : offspring)
        total += k;
    // No parents, or no offspring at all, gives none, which also keeps the mean from being divided
    // by.
    if (n == 0.0 || total == 0.0)
        return std::nullopt;
    const double mean = total / n;
    double variance = 0.0;
    for (int k : offspring)
        variance += (k - mean) * (k - mean);
    variance /= n;
    // For example, offspring {0, 4} give a mean of 2, a variance of 4 and (2*2 - 1)/(2 - 1 + 4/2)
    // = 1, while {2, 2} give 3/1 = 3.
    const double numerator = n * mean - 1.0;
    const double denominator = mean - 1.0 + variance / mean;
    if (numerator <= 0.0 || denominator <= 0.0)
        return std::nullopt;
    return numerator / denominator;
}

} // namespace

std::optional<double> fromFamilySizes(const QList<int>& damOffspring,
                                      const QList<int>& sireOffspring) {
    const auto females = oneSex(damOffspring);
    const auto males = oneSex(sireOffspring);
    if (!females || !males)
        return std::nullopt;
    return combineSexes(*females, *males);
}

} // namespace BreederNumbers
