#pragma once

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// Typed numbers: what reads as a number, and rounding to a whole number with halves going to the
// even neighbour (2.5 -> 2, 3.5 -> 4), as the entry boxes need.
namespace NumberText {

// Blanks around it are allowed; signs, a decimal point and exponents too ("1.", ".5", "1e3").
// The system's decimal separator is accepted as well. Infinity and NaN are not numbers.
inline std::optional<double> parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale::system().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Rounded half to even; none when the result does not fit a signed 32-bit integer.
inline std::optional<int> roundToInt(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= double(std::numeric_limits<int>::min()) &&
          r <= double(std::numeric_limits<int>::max())))
        return std::nullopt;
    return int(r);
}

} // namespace NumberText
