/*
 * Turns a percentile text into a 0-based position among m sorted values using exact integer
 * arithmetic. parseDecimal reads the text as 128-bit digits times 10^-scale. When that fails,
 * NumberText::parse and a 17-digit reprint give a second chance. percentilePosition then divides p
 * x m by 100 x 10^scale and rounds half to even.
 */
#include "warnings/PercentilePosition.h"

#include "files/NumberText.h"

#include <QLocale>

#include <algorithm>

namespace {

__extension__ typedef __int128 Wide;

// A decimal text as digits x 10^-scale; none when it is no plain decimal number.
struct Decimal {
    Wide digits = 0;
    int scale = 0;
};

// Accepts an optional '+', digits with one '.' or locale decimal point, and an optional exponent
// from -60 to 60; a minus sign fails. "12.50" gives 1250 with scale 2, and "2e2" gives 2 with
// scale -2, which is folded into 200 with scale 0.
std::optional<Decimal> parseDecimal(const QString& text) {
    const QString t = text.trimmed();
    const QChar localePoint = QLocale::system().decimalPoint().at(0);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+'))
        ++i;
    Decimal d;
    int digitCount = 0;
    bool point = false;
    bool any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            any = true;
            // Leading zeros add no digit, so they do not count toward the 30-digit limit, but
            // after the point they still count in the scale.
            if (d.digits == 0 && c == u'0') {
                if (point)
                    ++d.scale;
                continue;
            }
            if (++digitCount > 30)
                return std::nullopt;
            d.digits = d.digits * 10 + (c.unicode() - u'0');
            if (point)
                ++d.scale;
        } else if (!point && (c == u'.' || c == localePoint)) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < t.size()) {
        if (t[i] != u'e' && t[i] != u'E')
            return std::nullopt;
        bool ok = false;
        const int exponent = t.mid(i + 1).toInt(&ok);
        if (!ok || exponent < -60 || exponent > 60)
            return std::nullopt;
        d.scale -= exponent;
    }
    if (d.digits == 0)
        d.scale = 0;
    while (d.scale < 0) {
        if (d.digits > Wide(1) << 100)
            return std::nullopt;
        d.digits *= 10;
        ++d.scale;
    }
    return d;
}

} // namespace

std::optional<quint64> percentilePosition(const QString& percentile, quint64 m) {
    std::optional<Decimal> d = parseDecimal(percentile);
    if (!d) {
        // Another spelling of a number (the locale's grouping, ...): its shortest exact digits.
        const auto v = NumberText::parse(percentile);
        if (!v)
            return std::nullopt;
        d = parseDecimal(QString::number(*v, 'g', 17));
        if (!d)
            return std::nullopt;
    }
    // Decimals beyond the 16th are dropped, so that p x m stays within 128 bits.
    while (d->scale > 16) {
        d->digits /= 10;
        --d->scale;
    }
    Wide denominator = 100;
    for (int i = 0; i < d->scale; ++i)
        denominator *= 10;
    if (d->digits > denominator) // above 100 percent
        return std::nullopt;
    // With no values the position is 0 rather than none.
    if (m == 0)
        return 0;
    const Wide numerator = d->digits * Wide(m);
    // For example, "50" with m = 3 gives 150 / 100 = 1 with remainder 50. Twice the remainder
    // equals the denominator and 1 is odd, so the position rounds up to 2.
    Wide pos = numerator / denominator;
    const Wide twiceRest = 2 * (numerator - pos * denominator);
    if (twiceRest > denominator || (twiceRest == denominator && pos % 2 != 0))
        ++pos;
    return std::min(quint64(pos), m - 1);
}
