#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Values written to a typed column, converted as the Access engine converted them: number texts
// to numbers, 0/1 and Yes/No texts to Yes/No, "MM/DD/YYYY" and "HH:NN:SS" texts to dates and
// times, anything to text for a text column. Knows no connection: MatingDatabase hands each value
// here with the column's type name and binds what comes back.
namespace ValueConversion {

// How the engine keeps the value: SQLite takes Yes/No as 0/1 and dates as ISO text, PostgreSQL
// takes its own boolean, timestamp and time values.
enum class Storage { Sqlite, Postgres };

// The value to bind for a column of type `typeName`; none when the value cannot be stored there
// (letters in a number column, a number out of the column's range, an unreadable date). A null
// stays null; an empty or blank text is null in a number or date column and "No" in a Yes/No
// column. Whole numbers keep all their digits in integral and Decimal columns (no trip through a
// double), and a text column keeps a text exactly as given.
std::optional<QVariant> toColumn(Storage storage, const QString& typeName, const QVariant& value);

// "Data type conversion error: '<value>' cannot be written to the <type> column '<column>'."
QString failureText(const QVariant& value, const QString& typeName, const QString& column);

// Access keeps a time of day as a date and time on its day zero, 1899-12-30.
QDate accessDayZero();

// A date and time text: "M/d/yyyy[ H:mm[:ss]]", ISO "yyyy-MM-dd[( |T)HH:mm:ss[.zzz]]", or a
// time alone "H:mm[:ss]" (on day zero). None when it reads as neither.
std::optional<QDateTime> readDateTime(const QString& text);

} // namespace ValueConversion
