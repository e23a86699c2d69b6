/*
 * Rounds values to thousandths as a "0.000" text format would, turns shared-allele proportions
 * into distances and distances into relatedness, and formats relatedness for display.
 * thousandthsOnDigits serves the values the inline thousandthsOf hands on; every other function
 * here rounds through thousandthsOf.
 */
#include "pairing/Relatedness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

long long thousandthsOnDigits(double value) {
    const bool negative = value < 0;
    constexpr int decimals = 3;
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
    // Digits wholly below 10^-4 give 0; exponent -4 gives keep 0, so 0.0005 rounds up to 1.
    if (keep < 0)
        return 0;
    long long scaled = 0;
    for (int i = 0; i < keep; ++i)
        scaled = scaled * 10 + (i < n ? digits[i] : 0);
    // Only the first dropped digit decides, so a half rounds away from zero.
    if (keep < n && digits[keep] >= 5)
        ++scaled;
    return negative ? -scaled : scaled;
}

double roundToThousandths(double value) {
    return static_cast<double>(thousandthsOf(value)) / 1000.0;
}

float distanceOfShared(int shared, int total) {
    if (total <= 0)
        return 0.0f;
    // No shared allele gives 10, not the infinity of -ln 0.
    if (shared == 0)
        return 10.0f;
    if (shared == total)
        return 0.0f;
    const double proportion = static_cast<double>(shared) / static_cast<double>(total);
    // One of four shared: -ln 0.25 rounds to 1.386.
    return static_cast<float>(roundToThousandths(-std::log(proportion)));
}

float relatednessOfDistance(float distance) {
    return static_cast<float>(roundToThousandths(std::exp(-static_cast<double>(distance))));
}

QString relatednessText(float relatedness, bool scored, const QLocale& locale) {
    if (!scored || std::isnan(relatedness))
        return QStringLiteral("NA");
    const long long scaled = thousandthsOf(static_cast<double>(relatedness));
    const long long magnitude = scaled < 0 ? -scaled : scaled;
    // Built from the whole count of thousandths, so that -0.05 reads "0.050" before the minus is
    // added.
    QString text = QString::number(magnitude / 1000) + locale.decimalPoint() +
                   QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    if (scaled < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}
