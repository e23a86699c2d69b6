#pragma once

#include <QLocale>
#include <QString>

// Relatedness helpers shared by the search, Proceed, the board and the warnings.

// `value` rounded to three decimals as the text format "0.000" rounds it: on the value's decimal
// digits (15 significant), a half going away from zero.
double roundToThousandths(double value);

// The distance of a pair that shares `shared` of `total` compared alleles: 0 when nothing was
// compared, 10 when nothing is shared, 0 when everything is shared, otherwise -ln(shared/total)
// rounded to three decimals.
float distanceOfShared(int shared, int total);

// Relatedness of a distance: exp(-distance) rounded to three decimals.
float relatednessOfDistance(float distance);

// The relatedness as shown: "0.000" text with the locale's decimal separator and a minus sign
// when it is negative, or "NA" when `scored` is false (either animal has no scored locus) or the
// relatedness is not a number (an estimate without a comparable locus).
QString relatednessText(float relatedness, bool scored, const QLocale& locale = QLocale());
