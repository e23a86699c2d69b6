#include "pairing/Relatedness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Rounds to `decimals` places on the value's 15 significant decimal digits, halves away from
// zero, and returns the rounded value scaled by 10^decimals as an integer.
long long roundedScaled(double value, int decimals) {
    if (!std::isfinite(value) || value == 0.0)
        return 0;
    const bool negative = value < 0;
    // Away from a half, cutting to 15 digits cannot change which way the value rounds, so the
    // scaled value rounds directly; only values within a hair of a half take the digits' path.
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0;
    const double magnitude = std::fabs(value) * scale;
    if (magnitude < 1e15) {
        const double whole = std::floor(magnitude);
        const double rest = magnitude - whole;
        if (std::fabs(rest - 0.5) > 1e-12 * std::max(1.0, magnitude)) {
            const auto rounded = static_cast<long long>(whole) + (rest > 0.5 ? 1 : 0);
            return negative ? -rounded : rounded;
        }
    }
    char buf[40];
    // d.dddddddddddddde+XX: the 15 significant digits a number's text form carries.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    int digits[15];
    int n = 0;
    const char* p = buf;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[n++] = *p - '0';
    }
    const int exponent = std::atoi(p + 1);
    // digits[i] has the place value 10^(exponent - i); keep places down to 10^-decimals.
    const int keep = exponent + decimals + 1;
    if (keep < 0)
        return 0;
    long long scaled = 0;
    for (int i = 0; i < keep; ++i)
        scaled = scaled * 10 + (i < n ? digits[i] : 0);
    if (keep < n && digits[keep] >= 5)
        ++scaled;
    return negative ? -scaled : scaled;
}

} // namespace

double roundToThousandths(double value) {
    return static_cast<double>(roundedScaled(value, 3)) / 1000.0;
}

float distanceOfShared(int shared, int total) {
    if (total <= 0)
        return 0.0f;
    if (shared == 0)
        return 10.0f;
    if (shared == total)
        return 0.0f;
    const double proportion = static_cast<double>(shared) / static_cast<double>(total);
    return static_cast<float>(roundToThousandths(-std::log(proportion)));
}

float relatednessOfDistance(float distance) {
    return static_cast<float>(roundToThousandths(std::exp(-static_cast<double>(distance))));
}

QString relatednessText(float relatedness, bool scored, const QLocale& locale) {
    if (!scored || std::isnan(relatedness))
        return QStringLiteral("NA");
    const long long scaled = roundedScaled(static_cast<double>(relatedness), 3);
    const long long magnitude = scaled < 0 ? -scaled : scaled;
    QString text = QString::number(magnitude / 1000) + locale.decimalPoint() +
                   QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    if (scaled < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}
