#pragma once

#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// Numbers as the operator types them and as Pairloom writes them, read in one way everywhere:
// the C locale's form ("0.834") and the form of the locale the program formats numbers in
// ("0,834" where the comma is the decimal separator). Group separators are never taken, so
// "0,834" is never read as 834.
namespace NumberText {

// Where the text comes from. Settings files may have been written on a desktop whose decimal
// separator is a comma, so a lone decimal comma is read there whatever the locale is now.
enum class Source { Typed, File };

// Blanks around it are allowed; signs, a decimal point and exponents too ("1.", ".5", "1e3").
// Infinity and NaN are not numbers.
inline std::optional<double> parse(const QString& text, Source source = Source::Typed) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = c.toDouble(t, &ok);
    if (!ok && source == Source::File && t.count(QLatin1Char(',')) == 1 &&
        !t.contains(QLatin1Char('.'))) {
        QString point = t;
        v = c.toDouble(point.replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    }
    if (!ok) {
        QLocale local;
        local.setNumberOptions(local.numberOptions() | QLocale::RejectGroupSeparator);
        v = local.toDouble(t, &ok);
    }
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
