/*
 * Checks the number reader through three entry points: whole 32-bit numbers from free text, CSV
 * cells read as doubles or as whole numbers, and typed text that may accept group separators. Each
 * data table pairs an input text with what the reader must return. The matching slot fetches one
 * row, compares whether a value came back, and compares the value only when one is expected. The
 * default locale is set to C once, before any row runs.
 */
#include "files/NumberText.h"

#include <QtTest>

#include <optional>

// The one number reader. Every expected value is worked out by hand from the text.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    // Runs before every other slot, so each row sees the C locale as the default, whatever the
    // machine's locale is.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "2019" << true << 2019;
        QTest::newRow("blanks and plus") << " +7 " << true << 7;
        QTest::newRow("negative") << "-12" << true << -12;
        // Written as -2147483647 - 1 because 2147483648 does not fit an int, so a literal
        // -2147483648 would not have type int.
        QTest::newRow("smallest 32-bit") << "-2147483648" << true << -2147483647 - 1;
        QTest::newRow("largest 32-bit") << "2147483647" << true << 2147483647;
        // One more than the largest qint32 must give no value rather than wrap around to a
        // negative number.
        QTest::newRow("one past") << "2147483648" << false << 0;
        QTest::newRow("fraction") << "2019.0" << false << 0;
        QTest::newRow("exponent") << "1e3" << false << 0;
        QTest::newRow("group separator") << "1,000" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(int, value);
        const std::optional<qint32> whole = NumberText::parseWhole(text);
        QCOMPARE(whole.has_value(), read);
        // The value is checked only on rows that expect one, because dereferencing an empty
        // optional is undefined.
        if (read)
            QCOMPARE(*whole, value);
    }

    void csvCells_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << "12" << true << 12.0 << true;
        QTest::newRow("decimal") << "-3.5" << true << -3.5 << false;
        QTest::newRow("leading point") << ".5" << true << 0.5 << false;
        QTest::newRow("trailing point") << "7." << true << 7.0 << false;
        QTest::newRow("plus sign") << "+4" << true << 4.0 << true;
        // Fifteen significant digits fit a double; the sixteenth makes a code stay text.
        QTest::newRow("15 digits") << "123456789012345" << true << 123456789012345.0 << true;
        // A sixteenth significant digit makes both readers return nothing, so the cell stays text.
        QTest::newRow("16 digits") << "1234567890123456" << false << 0.0 << false;
        // Eighteen characters long, but the three leading zeros are not significant digits, so
        // only fifteen count and the cell still reads.
        QTest::newRow("leading zeros do not count")
            << "000123456789012345" << true << 123456789012345.0 << true;
        // Unlike parseWhole, which accepts " +7 ", a cell with a blank around it is not a number.
        QTest::newRow("blank around") << " 1" << false << 0.0 << false;
        QTest::newRow("exponent") << "1e3" << false << 0.0 << false;
        QTest::newRow("decimal comma") << "0,5" << false << 0.0 << false;
        QTest::newRow("text") << "A12" << false << 0.0 << false;
    }
    void csvCells() {
        QFETCH(QString, cell);
        QFETCH(bool, number);
        QFETCH(double, value);
        QFETCH(bool, whole);
        // Every cell goes through both readers. "7." reads as 7.0 but is not whole, because it has
        // a decimal point.
        const std::optional<double> read = NumberText::parseCell(cell);
        QCOMPARE(read.has_value(), number);
        if (number)
            QCOMPARE(*read, value);
        const std::optional<qlonglong> wholeRead = NumberText::parseWholeCell(cell);
        QCOMPARE(wholeRead.has_value(), whole);
        if (whole)
            QCOMPARE(double(*wholeRead), value);
    }

    // Only a caller that asks for it takes group separators ("1,000" is one thousand).
    void groupSeparators() {
        // With the default arguments the comma is not accepted, so "1,000" gives no value at all.
        QCOMPARE(NumberText::parse(QStringLiteral("1,000")), std::nullopt);
        QCOMPARE(NumberText::parse(QStringLiteral("1,000"), NumberText::Source::Typed,
                                   NumberText::Groups::Accepted),
                 std::optional(1000.0));
        // With groups accepted, "." still works as the decimal point, so "2.5" reads as two and a
        // half.
        QCOMPARE(NumberText::parse(QStringLiteral("2.5"), NumberText::Source::Typed,
                                   NumberText::Groups::Accepted),
                 std::optional(2.5));
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
