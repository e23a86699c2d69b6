/*
 * Turns a stored sex code into "Male" or "Female", letter case ignored; null or any other code
 * gives an empty string.
 */
#include "database/engine/SexCoding.h"

using namespace Qt::StringLiterals;

QString sexDisplay(const QVariant& stored) {
    if (stored.isNull())
        return {};
    const QString s = stored.toString().toUpper();
    if (s == u"M"_s || s == u"MALE"_s)
        return u"Male"_s;
    if (s == u"F"_s || s == u"FEMALE"_s)
        return u"Female"_s;
    return {};
}
