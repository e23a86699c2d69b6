#pragma once

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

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

// Whether group separators may stand in a number ("1,000"). Only the cohort of a candidate slot
// has always taken them.
enum class Groups { Refused, Accepted };

// Blanks around it are allowed; signs, a decimal point and exponents too ("1.", ".5", "1e3").
// Infinity and NaN are not numbers.
inline std::optional<double> parse(const QString& text, Source source = Source::Typed,
                                   Groups groups = Groups::Refused) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QLocale c = QLocale::c();
    if (groups == Groups::Refused)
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
        if (groups == Groups::Refused)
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

// A whole number that fits 32 bits, with an optional sign and blanks around it; nothing else (no
// decimal point, exponent or group separator).
inline std::optional<qint32> parseWhole(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value =
        t.startsWith(QLatin1Char('+')) ? t.mid(1).toLongLong(&ok) : t.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

// A number as a database cell holds it: a stored number, or text read as typed text is; null,
// text that is no number and infinities give nothing.
inline std::optional<double> fromCell(const QVariant& cell) {
    if (cell.isNull())
        return std::nullopt;
    if (cell.typeId() == QMetaType::QString)
        return parse(cell.toString());
    bool ok = false;
    const double v = cell.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A number as a CSV cell holds it: an optional sign, digits and at most one decimal point
// ("1.", ".5"), nothing around it, and only while a double holds every digit (15 significant
// digits), so that a long code stays the text it is and two codes never become one value.
inline std::optional<double> parseCell(const QString& cell) {
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!decimal.match(cell).hasMatch())
        return std::nullopt;
    qsizetype digits = 0;
    bool leading = true;
    for (QChar c : cell) {
        if (!c.isDigit() || (leading && c == QLatin1Char('0')))
            continue;
        leading = false;
        ++digits;
    }
    if (digits > 15)
        return std::nullopt;
    return cell.toDouble();
}

// A CSV cell that is a whole number within 64 bits (no decimal point), else nothing.
inline std::optional<qlonglong> parseWholeCell(const QString& cell) {
    if (!parseCell(cell))
        return std::nullopt;
    bool ok = false;
    const qlonglong v = cell.toLongLong(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

} // namespace NumberText
