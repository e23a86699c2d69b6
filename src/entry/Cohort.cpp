/*
 * Turns Cohort box text into 32-bit cohorts: parseWhole accepts only whole numbers, forSlot also
 * rounds a typed number with a fraction, and the refusal message is fixed text.
 */
#include "entry/Cohort.h"

#include "files/NumberText.h"

using namespace Qt::StringLiterals;

namespace Cohort {

std::optional<qint32> parseWhole(const QString& text) {
    return NumberText::parseWhole(text);
}

std::optional<qint32> forSlot(const QString& text) {
    const QString t = text.trimmed();
    // An empty or blank box gives 0, the slot's value for no cohort.
    if (t.isEmpty())
        return 0;
    if (const auto whole = NumberText::parseWhole(t))
        return whole;
    // Halves go to the even neighbour.
    const auto value =
        NumberText::parse(t, NumberText::Source::Typed, NumberText::Groups::Accepted);
    return value ? NumberText::roundToInt(*value) : std::nullopt;
}

QString invalidTitle() {
    return u"Invalid Cohort"_s;
}

QString invalidText() {
    return u"The cohort must be a whole number from -2147483648 to 2147483647."_s;
}

} // namespace Cohort
