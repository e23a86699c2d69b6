#pragma once

#include <QString>
#include <QStringList>

class MatingDatabase;

// Statements the Individual Input screen and its dialogs share. Names are quoted by the
// database, values are bound.
namespace SqlText {

// `expr` folded to lower case on either engine (a number column is compared as its text).
QString lowerCase(const MatingDatabase& db, const QString& quotedExpr);

// The distinct non-null values of one column, told apart and ordered without regard to letter
// case; of the spellings of one value the smallest is given. Throws DatabaseError.
QStringList distinctValues(const MatingDatabase& db, const QString& table, const QString& column);

} // namespace SqlText
