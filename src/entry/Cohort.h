#pragma once

#include <QString>

#include <optional>

// Cohorts are 32-bit whole numbers. A cohort typed by the operator is refused unless it is one;
// it is written to the database as that number, never through a floating-point value.
namespace Cohort {

// A whole number that fits 32 bits, with an optional sign and blanks around it; nothing else.
std::optional<qint32> parseWhole(const QString& text);

// The cohort a candidate slot keeps for the text of the Cohort box: 0 for an empty text, a number
// with a fraction rounded to the nearest whole number (a half to the even one). Nothing when the
// text is not a number or the result does not fit 32 bits.
std::optional<qint32> forSlot(const QString& text);

// The message that refuses a cohort.
QString invalidTitle();
QString invalidText();

} // namespace Cohort
