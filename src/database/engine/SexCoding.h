#pragma once

#include <QString>
#include <QVariant>

// The sex coding of the genetics table: "M"/"MALE" is "Male", "F"/"FEMALE" is "Female" (any
// letter case); anything else, empty included, is no sex.
QString sexDisplay(const QVariant& stored);
