/*
 * Converts a written value into what a column of a given type name stores on SQLite or PostgreSQL,
 * or gives none when it cannot. toColumn picks the path by the type's group: numbers go through
 * plainNumberText and toNumber, Yes/No through readYesNo, dates and times through readDateTime and
 * toDateTime, and text-like types format booleans and dates as text. Blank text counts as no value
 * for numbers and dates, and no value in a Yes/No column becomes false. Whole numbers and long
 * decimals stay exact, as 64-bit integers or as text, rather than passing through a double. Given
 * none, the caller throws with failureText's message.
 */
#include "database/engine/ValueConversion.h"

#include "database/engine/ColumnTypes.h"
#include "files/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ValueConversion {

namespace {

// Only an optional sign and digits, with no point or exponent; it is built once and shared.
const QRegularExpression& wholeNumber() {
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    return re;
}

// A number text in the C locale's form ("-12.50", "1e3"), from any form NumberText reads; none
// when it is not a number.
std::optional<QString> plainNumberText(const QString& text) {
    const QString t = text.trimmed();
    if (!NumberText::parse(t))
        return std::nullopt;
    bool ok = false;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    // Text the C locale already reads, with group separators refused, is returned trimmed but
    // otherwise as written.
    c.toDouble(t, &ok);
    if (ok)
        return t;
    // Read in the program's locale: only its decimal separator (and signs) differ.
    const QLocale local;
    // In a locale whose decimal point is ',', "12,5" becomes "12.5"; the C locale must then read
    // the result, or none is returned.
    QString plain = t;
    plain.replace(local.decimalPoint(), QStringLiteral("."));
    plain.replace(local.negativeSign(), QStringLiteral("-"));
    plain.replace(local.positiveSign(), QStringLiteral("+"));
    plain.replace(local.exponential(), QStringLiteral("e"), Qt::CaseInsensitive);
    c.toDouble(plain, &ok);
    return ok ? std::optional<QString>(plain) : std::nullopt;
}

// Significant digits of a plain number text, leading zeros and the exponent left out.
int significantDigits(const QString& plain) {
    // "-0012.50e3" counts 1, 2, 5 and 0, giving 4: leading zeros are skipped, a trailing zero
    // counts, and the exponent ends the count.
    int digits = 0;
    bool leading = true;
    for (QChar ch : plain) {
        if (ch == QLatin1Char('e') || ch == QLatin1Char('E'))
            break;
        if (!ch.isDigit())
            continue;
        if (leading && ch == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// A real bool is taken as it is. Yes/true/on and no/false/off are matched in any letter case
// around blanks. Any other number is yes unless it is zero, so "-1" and "2" are yes. Anything else
// gives none.
std::optional<bool> readYesNo(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("yes") || t == QLatin1String("true") || t == QLatin1String("on"))
        return true;
    if (t == QLatin1String("no") || t == QLatin1String("false") || t == QLatin1String("off"))
        return false;
    if (const auto n = NumberText::parse(t))
        return *n != 0.0;
    return std::nullopt;
}

// Inclusive bounds, as doubles, of the values an integral type may hold.
struct Range {
    double low;
    double high;
};

// Byte, Integer and Big Integer have their own bounds; every other type, Long Integer and
// AutoNumber included, gets the 32-bit range.
Range integralRange(const QString& type) {
    if (type == QLatin1String("Byte"))
        return {0, 255};
    if (type == QLatin1String("Integer"))
        return {-32768, 32767};
    if (type == QLatin1String("Big Integer"))
        return {-9223372036854775808.0, 9223372036854775807.0};
    return {double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())};
}

std::optional<QVariant> toNumber(const QString& type, const QVariant& value) {
    const bool integral = ColumnTypes::isIntegral(type);
    const bool decimal = type == QLatin1String("Decimal");
    double n = 0;
    if (value.typeId() == QMetaType::Bool) {
        // True becomes -1 and false becomes 0.
        n = value.toBool() ? -1 : 0;
    } else if (value.typeId() == QMetaType::QString) {
        const auto plain = plainNumberText(value.toString());
        if (!plain)
            return std::nullopt;
        // Whole-number text for an integral or Decimal column is read as a 64-bit integer: "200"
        // fits a Byte, while "300" is out of range and gives none.
        if (wholeNumber().match(*plain).hasMatch() && (integral || decimal)) {
            // Whole numbers as they are written: a double would lose digits past 2^53.
            bool ok = false;
            const qlonglong whole = plain->toLongLong(&ok);
            if (ok) {
                const Range r = integralRange(type);
                if (integral && (double(whole) < r.low || double(whole) > r.high))
                    return std::nullopt;
                return QVariant::fromValue(whole);
            }
            // Too long for 64 bits: an integral column refuses it, while a Decimal goes on to the
            // digit count below.
            if (integral)
                return std::nullopt;
        }
        // "12345678901234567.5" has 18 significant digits, more than 15, so a Decimal gets the
        // text unchanged.
        if (decimal && significantDigits(*plain) > 15) {
            // More digits than a double keeps: the text itself, which PostgreSQL's numeric and
            // SQLite's Decimal columns (no numeric affinity) store as written.
            return *plain;
        }
        // plainNumberText already proved that NumberText reads this text, so the optional is never
        // empty here.
        n = *NumberText::parse(*plain);
    } else {
        // A Decimal given an int or long long keeps it exact as a 64-bit integer instead of a
        // double.
        if (decimal && (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int))
            return QVariant::fromValue(value.toLongLong());
        bool ok = false;
        n = value.toDouble(&ok);
        // A value that does not convert, and any infinity or NaN, is refused.
        if (!ok || !std::isfinite(n))
            return std::nullopt;
    }
    if (!integral)
        return n;
    const double r = std::nearbyint(n); // halves to the even neighbour, as Access rounds
    // Rounding comes before the range check, so 255.4 fits a Byte as 255, while 255.6 rounds to
    // 256 and gives none.
    const Range range = integralRange(type);
    if (r < range.low || r > range.high)
        return std::nullopt;
    return QVariant::fromValue(qint64(r));
}

std::optional<QVariant> toDateTime(Storage storage, const QString& type, const QVariant& value) {
    // dt stays invalid when no case reads the value, and an invalid dt gives none.
    QDateTime dt;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        dt = value.toDateTime();
        break;
    case QMetaType::QDate:
        dt = QDateTime(value.toDate(), QTime(0, 0));
        break;
    case QMetaType::QTime:
        dt = QDateTime(accessDayZero(), value.toTime());
        break;
    case QMetaType::QString:
        if (const auto parsed = readDateTime(value.toString()))
            dt = *parsed;
        break;
    default: {
        // A number is a day count from Access's day zero, the fraction the time of day.
        bool ok = false;
        // 1.5 is 1899-12-31 12:00, a day and a half after day zero; day counts of 3e6 or more
        // either way are refused.
        const double days = value.toDouble(&ok);
        if (ok && std::isfinite(days) && std::abs(days) < 3e6)
            dt = QDateTime(accessDayZero(), QTime(0, 0))
                     .addMSecs(qint64(std::llround(days * 86400000.0)));
    }
    }
    if (!dt.isValid())
        return std::nullopt;
    const bool postgres = storage == Storage::Postgres;
    // A Time column keeps only the time of day, as a QTime on PostgreSQL or "HH:mm:ss" text on
    // SQLite. Other date types become a QDateTime or "yyyy-MM-dd HH:mm:ss" text.
    if (ColumnTypes::isTime(type))
        return postgres ? QVariant(dt.time())
                        : QVariant(dt.time().toString(QStringLiteral("HH:mm:ss")));
    if (postgres)
        return dt;
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QDate accessDayZero() {
    return QDate(1899, 12, 30);
}

// Date-and-time forms are tried first, then date-only forms at midnight, then time-only forms on
// day zero. The first form that reads wins, so "3/4/2021" is March 4.
std::optional<QDateTime> readDateTime(const QString& text) {
    const QString t = text.trimmed();
    static const char* const dateTimeFormats[] = {
        "M/d/yyyy H:mm:ss",    "M/d/yyyy H:mm",           "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss.zzz"};
    for (const char* f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    static const char* const dateFormats[] = {"M/d/yyyy", "yyyy-MM-dd"};
    for (const char* f : dateFormats) {
        const QDate date = QDate::fromString(t, QString::fromLatin1(f));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    static const char* const timeFormats[] = {"H:mm:ss", "H:mm"};
    for (const char* f : timeFormats) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(f));
        if (time.isValid())
            return QDateTime(accessDayZero(), time);
    }
    return std::nullopt;
}

std::optional<QVariant> toColumn(Storage storage, const QString& type, const QVariant& value) {
    // A null and an invalid QVariant both count as no value.
    const bool isNull = value.isNull() || !value.isValid();
    const bool emptyText =
        value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty();
    const bool postgres = storage == Storage::Postgres;

    if (ColumnTypes::isNumeric(type)) {
        if (isNull || emptyText)
            return QVariant();
        return toNumber(type, value);
    }
    if (ColumnTypes::isYesNo(type)) {
        // A Yes/No column is never given null: no value or blank text becomes false, stored as 0
        // on SQLite.
        if (isNull || emptyText)
            return postgres ? QVariant(false) : QVariant(0);
        const auto b = readYesNo(value);
        if (!b)
            return std::nullopt;
        return postgres ? QVariant(*b) : QVariant(*b ? 1 : 0);
    }
    if (ColumnTypes::isDateTime(type) || ColumnTypes::isTime(type)) {
        if (isNull || emptyText)
            return QVariant();
        return toDateTime(storage, type, value);
    }
    // Text-like columns keep blank text as it is; booleans become "True" or "False", and dates are
    // written month first.
    if (ColumnTypes::isText(type)) {
        if (isNull)
            return QVariant();
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
        return value.toString();
    }
    // A type name that no group claims gets the value unchanged, and null stays null.
    return isNull ? QVariant() : value;
}

// The value appears as its text, so a value without a text form shows as ''.
QString failureText(const QVariant& value, const QString& typeName, const QString& column) {
    return QStringLiteral("Data type conversion error: '%1' cannot be written to the %2 column "
                          "'%3'.")
        .arg(value.toString(), typeName, column);
}

} // namespace ValueConversion
