#pragma once

// The chi-square distribution, for confidence intervals.
namespace ChiSquare {

// P(X <= x) for `degrees` degrees of freedom (> 0).
double cdf(double x, double degrees);

// The x with cdf(x, degrees) = probability, for 0 < probability < 1.
double quantile(double probability, double degrees);

} // namespace ChiSquare
