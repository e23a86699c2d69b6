#include "warnings/ChiSquare.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChiSquare {

namespace {

constexpr double epsilon = 1e-15;
constexpr int maxTerms = 1000000; // enough for hundreds of thousands of degrees of freedom

// The regularized lower incomplete gamma function P(a, x): its series below x = a + 1, one minus
// the continued fraction of Q(a, x) above (each converges fast on its side).
double lowerGamma(double a, double x) {
    if (x <= 0.0)
        return 0.0;
    const double front = std::exp(-x + a * std::log(x) - std::lgamma(a));
    if (x < a + 1.0) {
        double term = 1.0 / a;
        double sum = term;
        for (int k = 1; k < maxTerms && std::abs(term) > std::abs(sum) * epsilon; ++k) {
            term *= x / (a + k);
            sum += term;
        }
        return std::min(1.0, sum * front);
    }
    // Lentz's method for the continued fraction of Q.
    constexpr double tiny = std::numeric_limits<double>::min() / epsilon;
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < maxTerms; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::abs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::abs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::abs(step - 1.0) < epsilon)
            break;
    }
    return std::max(0.0, 1.0 - front * h);
}

} // namespace

double cdf(double x, double degrees) {
    return lowerGamma(degrees / 2.0, x / 2.0);
}

double quantile(double probability, double degrees) {
    // Bisection: slow beside Newton's method, but it cannot fail, and it runs a few times per
    // estimate.
    double low = 0.0;
    double high = degrees + 10.0 * std::sqrt(2.0 * degrees) + 10.0;
    while (cdf(high, degrees) < probability)
        high *= 2.0;
    for (int i = 0; i < 200 && high - low > 1e-13 * high; ++i) {
        const double middle = (low + high) / 2.0;
        (cdf(middle, degrees) < probability ? low : high) = middle;
    }
    return (low + high) / 2.0;
}

} // namespace ChiSquare
