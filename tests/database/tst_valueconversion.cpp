/*
 * Checks ValueConversion::toColumn, which turns a value bound for a column of a named type into
 * what a storage engine accepts, or refuses it, and failureText, which words such a refusal. A
 * data table pairs each engine, default locale, column type name and input value with the expected
 * stored value. An invalid expected value means the value must be refused, and a null one means
 * the result must be null. converts() sets the default locale for each row, and cleanup puts it
 * back to C so one row's locale cannot leak into the next.
 */
#include "database/engine/ValueConversion.h"

#include <QLocale>
#include <QTest>

using ValueConversion::Storage;

namespace {

// Wraps a number as qlonglong, so the typeId comparison in converts() demands a 64-bit integer
// result, not an int or a double.
QVariant whole(qlonglong v) {
    return QVariant::fromValue(v);
}

} // namespace

// Values written to typed columns, converted without any database.
class TestValueConversion : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function and each data row, undoing the QLocale::setDefault call that
    // converts() makes.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void converts_data() {
        QTest::addColumn<Storage>("storage");
        QTest::addColumn<QString>("locale"); // the program's locale while converting
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected"); // invalid: the value cannot be stored
        // Most rows use SQLite in the C locale. The helper starts such a row and returns a pointer
        // to it, so the remaining three columns can be streamed on with *sqlite(...).
        const auto sqlite = [](const char* name) {
            return &(QTest::newRow(name) << Storage::Sqlite << QStringLiteral("C"));
        };
        // A default QVariant is invalid, which converts() reads as "this value must be refused".
        const QVariant fails;
        // Unlike fails, this is valid but null, so converts() expects a successful null result
        // rather than a refusal. Empty text in an integer column and a null in a text column both
        // expect it.
        const QVariant null = QVariant(QMetaType::fromType<QString>()); // a null value
        *sqlite("number text") << "Long Integer" << QVariant("42") << whole(42);
        *sqlite("blanks around") << "Long Integer" << QVariant(" 12 ") << whole(12);
        *sqlite("half to even, down") << "Long Integer" << QVariant("2.5") << whole(2);
        *sqlite("half to even, up") << "Long Integer" << QVariant("3.5") << whole(4);
        *sqlite("empty to null") << "Long Integer" << QVariant("") << null;
        *sqlite("letters") << "Long Integer" << QVariant("abc") << fails;
        *sqlite("beyond 32 bits") << "Long Integer" << QVariant("2147483648") << fails;
        *sqlite("beyond Integer") << "Integer" << QVariant(40000) << fails;
        *sqlite("Big Integer past 2^53")
            << "Big Integer" << QVariant("9007199254740993") << whole(9007199254740993LL);
        *sqlite("Decimal, all digits")
            << "Decimal" << QVariant("12345678901234567.891") << QVariant("12345678901234567.891");
        *sqlite("Decimal, whole past 2^53")
            << "Decimal" << QVariant("9007199254740993") << whole(9007199254740993LL);
        *sqlite("Decimal, short") << "Decimal" << QVariant("1.50") << QVariant(1.5);
        *sqlite("hex is no number") << "Double" << QVariant("0x1F") << fails;
        *sqlite("exponent") << "Double" << QVariant("1e3") << QVariant(1000.0);
        *sqlite("comma is no group separator") << "Double" << QVariant("1,234") << fails;
        // In de_DE the locale's decimal comma is read in a float column and a point is still
        // accepted. A group separator in an integer column is still refused, just as the comma is
        // refused in the C locale above.
        QTest::newRow("decimal comma in a comma locale")
            << Storage::Sqlite << QStringLiteral("de_DE") << QStringLiteral("Single")
            << QVariant("0,834") << QVariant(0.834);
        QTest::newRow("point still read in a comma locale")
            << Storage::Sqlite << QStringLiteral("de_DE") << QStringLiteral("Single")
            << QVariant("0.834") << QVariant(0.834);
        QTest::newRow("no group separator in a comma locale")
            << Storage::Sqlite << QStringLiteral("de_DE") << QStringLiteral("Long Integer")
            << QVariant("1.234,5") << fails;
        *sqlite("yes text") << "Yes/No" << QVariant("Yes") << QVariant(1);
        *sqlite("0 text") << "Yes/No" << QVariant("0") << QVariant(0);
        *sqlite("empty is No") << "Yes/No" << QVariant("") << QVariant(0);
        *sqlite("maybe") << "Yes/No" << QVariant("maybe") << fails;
        // On PostgreSQL a Yes/No column gets a real bool, where the SQLite rows above get the
        // integers 1 and 0, with empty text counting as 0.
        QTest::newRow("Yes/No on PostgreSQL")
            << Storage::Postgres << QStringLiteral("C") << QStringLiteral("Yes/No") << QVariant(1)
            << QVariant(true);
        *sqlite("date text") << "Date/Time" << QVariant("05/01/2024")
                             << QVariant("2024-05-01 00:00:00");
        *sqlite("time text on day zero")
            << "Date/Time" << QVariant("14:05:09") << QVariant("1899-12-30 14:05:09");
        *sqlite("day count") << "Date/Time" << QVariant(1.25) << QVariant("1899-12-31 06:00:00");
        *sqlite("time column") << "Time" << QVariant("14:05:09") << QVariant("14:05:09");
        *sqlite("bad date") << "Date/Time" << QVariant("13/45/2024") << fails;
        // In the SQLite rows above, 05/01/2024 reads month first as 1 May, and a bare time lands
        // on day zero 1899-12-30. A number counts days from that day zero, so 1.25 is one day and
        // six hours later: 1899-12-31 06:00:00. On PostgreSQL the same inputs become QDateTime and
        // QTime objects instead of formatted text.
        QTest::newRow("date on PostgreSQL")
            << Storage::Postgres << QStringLiteral("C") << QStringLiteral("Date/Time")
            << QVariant("05/01/2024") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
        QTest::newRow("time on PostgreSQL")
            << Storage::Postgres << QStringLiteral("C") << QStringLiteral("Time")
            << QVariant("14:05:09") << QVariant(QTime(14, 5, 9));
        *sqlite("text kept as given") << "Text" << QVariant(" 007 ") << QVariant(" 007 ");
        *sqlite("number to memo") << "Memo" << QVariant(12) << QVariant("12");
        *sqlite("bool to text") << "Text" << QVariant(true) << QVariant("True");
        *sqlite("null text stays null") << "Text" << null << null;
    }
    void converts() {
        QFETCH(Storage, storage);
        QFETCH(QString, locale);
        QFETCH(QString, typeName);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        // Set before converting, because the default locale decides whether a comma is read as a
        // decimal mark.
        QLocale::setDefault(QLocale(locale));
        const auto converted = ValueConversion::toColumn(storage, typeName, value);
        // For a refusal row, any value that was wrongly produced is printed in the failure
        // message.
        if (!expected.isValid()) {
            QVERIFY2(!converted, qPrintable(converted ? converted->toString() : QString()));
            return;
        }
        QVERIFY(converted);
        // Null rows check only that the result is null, whatever type it carries.
        if (expected.isNull()) {
            QVERIFY(converted->isNull());
            return;
        }
        // Comparing type ids first makes a numerically equal result of another type, such as an
        // int where a qlonglong is expected, fail here.
        QCOMPARE(converted->typeId(), expected.typeId());
        QCOMPARE(*converted, expected);
    }

    // Pins the exact wording: the value in quotes, then the column's type name, then the quoted
    // column name.
    void failureTextNamesValueTypeAndColumn() {
        QCOMPARE(ValueConversion::failureText(QStringLiteral("abc"), QStringLiteral("Long Integer"),
                                              QStringLiteral("Batch")),
                 QStringLiteral("Data type conversion error: 'abc' cannot be written to the Long "
                                "Integer column 'Batch'."));
    }
};

QTEST_GUILESS_MAIN(TestValueConversion)
#include "tst_valueconversion.moc"
