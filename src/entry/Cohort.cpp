#include "entry/Cohort.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace Cohort {

std::optional<qint32> parseWhole(const QString& text) {
    static const QRegularExpression whole(u"^[+-]?[0-9]+$"_s);
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = t.startsWith(u'+') ? t.mid(1).toLongLong(&ok) : t.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() ||
        value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

std::optional<qint32> forSlot(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    if (const auto whole = parseWhole(t))
        return whole;
    bool ok = false;
    double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        value = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // halves go to the even neighbour
    if (rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

QString invalidTitle() {
    return u"Invalid Cohort"_s;
}

QString invalidText() {
    return u"The cohort must be a whole number from -2147483648 to 2147483647."_s;
}

} // namespace Cohort
