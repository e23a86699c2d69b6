#pragma once

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>

// Relatedness helpers shared by the search, Proceed, the board and the warnings.

// `value` rounded to three decimals as the text format "0.000" rounds it: on the value's decimal
// digits (15 significant), a half going away from zero.
double roundToThousandths(double value);

// thousandthsOf for values within a hair of a half thousandth or beyond 1e12: on the digits.
long long thousandthsOnDigits(double value);

// The same rounding as a whole number of thousandths (0 for NaN and infinities); inline, as the
// threshold count rounds every pair's estimate.
inline long long thousandthsOf(double value) {
    if (!std::isfinite(value) || value == 0.0)
        return 0;
    // Away from a half, cutting to 15 digits cannot change which way the value rounds, so the
    // scaled value rounds directly; only values within a hair of a half take the digits' path.
    const double magnitude = std::fabs(value) * 1000.0;
    if (magnitude < 1e15) {
        const double whole = std::floor(magnitude);
        const double rest = magnitude - whole;
        if (std::fabs(rest - 0.5) > 1e-12 * std::max(1.0, magnitude)) {
            const auto rounded = static_cast<long long>(whole) + (rest > 0.5 ? 1 : 0);
            return value < 0 ? -rounded : rounded;
        }
    }
    return thousandthsOnDigits(value);
}

// The distance of a pair that shares `shared` of `total` compared alleles: 0 when nothing was
// compared, 10 when nothing is shared, 0 when everything is shared, otherwise -ln(shared/total)
// rounded to three decimals.
float distanceOfShared(int shared, int total);

// Relatedness of a distance: exp(-distance) rounded to three decimals.
float relatednessOfDistance(float distance);

// The relatedness as shown: "0.000" text with the locale's decimal separator and a minus sign
// when it is negative, or "NA" when `scored` is false (either animal has no scored locus) or the
// relatedness is not a number (an estimate without a comparable locus).
QString relatednessText(float relatedness, bool scored, const QLocale& locale = QLocale());
