/*
 * Tests LineFile, which stores a list of values one per CRLF-ended UTF-8 line, quoting and
 * escaping any value that would not come back unchanged as a bare line. It also covers the paths
 * SettingsFolder builds. The cases check the encoding rules and reading LF, CRLF, a BOM and
 * Windows-1252 text. They also check that damaged or oversized input, malformed quoted values and
 * bad integers are rejected. A write forced to fail by a file-size limit must leave the old files
 * untouched and no temporary file behind.
 */
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// A full disk, played by a file-size limit: a write past it fails with EFBIG (SIGXFSZ ignored),
// as one on a full disk fails with ENOSPC.
class FileSizeLimit {
public:
    // Saves the old limit and SIGXFSZ handler, ignores the signal so an over-limit write returns
    // EFBIG instead of ending the process, then lowers only the soft limit.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores both, so the limit lasts only while this object exists.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The marker on a failed open makes a missing file fail the comparison instead of matching empty
// contents.
QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class TestLineFile : public QObject {
    Q_OBJECT

private slots:
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void writesCrLfUtf8();
    void readsLfAndCrLf_data();
    void readsLfAndCrLf();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void readsWindows1252();
    void malformedQuotedValues_data();
    void malformedQuotedValues();
    void parseIntTakesPaddedNumbers_data();
    void parseIntTakesPaddedNumbers();
    void settingsDirOption();
    void failedWriteKeepsOldFiles_data();
    void failedWriteKeepsOldFiles();
};

void TestLineFile::valuesRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("onLine"); // how the value stands in the file
    QTest::newRow("plain") << "Genetics"
                           << "Genetics";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("comma") << "Smith, John"
                           << "Smith, John";
    QTest::newRow("blanks around") << "  padded  "
                                   << "  padded  ";
    QTest::newRow("quote inside") << "say \"hi\""
                                  << "say \"hi\"";
    // A value starting with a quote is written quoted, with its own quotes escaped, since a bare
    // leading quote would read as the start of a quoted value.
    QTest::newRow("leading quote") << "\"quoted\""
                                   << "\"\\\"quoted\\\"\"";
    QTest::newRow("lone quote") << "\""
                                << "\"\\\"\"";
    QTest::newRow("backslash path") << "C:\\data\\mates.mdb"
                                    << "C:\\data\\mates.mdb";
    // Inside quotes, CR and LF become \r and \n, so the value stays on one line.
    QTest::newRow("line break") << "a\nb\r\nc"
                                << "\"a\\nb\\r\\nc\"";
    QTest::newRow("tab") << "pop\tA"
                         << "\"pop\\tA\"";
    // Character 1 is written as \x with two hex digits.
    QTest::newRow("control") << QString("x") + QChar(1) << "\"x\\x01\"";
    QTest::newRow("unicode") << "Müller Ø 鱼"
                             << "Müller Ø 鱼";
}

void TestLineFile::valuesRoundTrip() {
    QFETCH(QString, value);
    QFETCH(QString, onLine);
    // The encoding is checked directly, then a round trip between "first" and "last" shows the
    // value does not run into its neighbours.
    QCOMPARE(LineFile::encodeValue(value), onLine);
    QTemporaryDir dir;
    const QString path = dir.filePath("values.plf");
    const QStringList values{"first", value, "last"};
    QVERIFY(LineFile::writeValues(path, values));
    const LineFile::Lines back = LineFile::readValues(path);
    QVERIFY2(back.ok, qPrintable(back.error));
    QCOMPARE(back.lines, values);
}

void TestLineFile::writesCrLfUtf8() {
    QTemporaryDir dir;
    // Missing folders on the path are created by the write.
    const QString path = dir.filePath("sub/folder/x.plf"); // folder made on the way
    QVERIFY(LineFile::writeValues(path, {"1", "", "Ø"}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Ø is the two UTF-8 bytes C3 98; every line, the empty one and the last included, ends in
    // CRLF.
    QCOMPARE(file.readAll(), QByteArray("1\r\n\r\n\xC3\x98\r\n"));
}

void TestLineFile::readsLfAndCrLf_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("1\r\n-1\r\n\r\n") << QStringList{"1", "-1", ""};
    QTest::newRow("lf") << QByteArray("1\n-1\n\n") << QStringList{"1", "-1", ""};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\r\n") << QStringList{"a", "b", "c"};
    QTest::newRow("no last line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("bom") << QByteArray("\xEF\xBB\xBFx\r\n") << QStringList{"x"};
    // A lone CR stays in the value; only CRLF or LF end a line.
    QTest::newRow("inner cr kept") << QByteArray("a\rb\r\n") << QStringList{"a\rb"};
}

void TestLineFile::readsLfAndCrLf() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const LineFile::Lines read = LineFile::parseValues(bytes);
    QVERIFY(read.ok);
    QCOMPARE(read.lines, lines);
}

void TestLineFile::damagedFilesFail_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Lengths are given because the bytes contain NUL, which would otherwise end the literal.
    QTest::newRow("nul byte") << QByteArray("1\r\n\0\r\n", 7);
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE"
                                          "1\0\r\0\n\0",
                                          8);
    // One byte over each limit is enough to fail.
    QTest::newRow("very long line") << QByteArray(LineFile::maxLineLength + 1, 'x');
    QTest::newRow("too large") << QByteArray(LineFile::maxFileSize + 1, '\n');
}

void TestLineFile::damagedFilesFail() {
    QFETCH(QByteArray, bytes);
    const LineFile::Lines read = LineFile::parseValues(bytes);
    QVERIFY(!read.ok);
    // On failure no lines are returned, not even those read before the damage.
    QVERIFY(read.lines.isEmpty());
    QVERIFY(!read.error.isEmpty());
}

void TestLineFile::readsWindows1252() {
    // Older files were written in the Windows code page: not valid UTF-8.
    const LineFile::Lines read = LineFile::parseValues("C:\\M\xFCller\\\x80.mdb\r\n");
    QVERIFY(read.ok);
    QCOMPARE(read.lines, QStringList{QString::fromUtf8("C:\\Müller\\€.mdb")});
}

void TestLineFile::malformedQuotedValues_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("unterminated") << "\"abc";
    QTest::newRow("lone quote") << "\"";
    QTest::newRow("bare quote inside") << "\"a\"b\"";
    QTest::newRow("unknown escape") << "\"a\\qb\"";
    QTest::newRow("short hex") << "\"\\x1\"";
    QTest::newRow("bad hex") << "\"\\xZZ\"";
    QTest::newRow("trailing backslash") << "\"a\\\"";
}

void TestLineFile::malformedQuotedValues() {
    QFETCH(QString, line);
    QString value;
    QVERIFY(!LineFile::decodeValue(line, &value));
    // One malformed line also fails parsing of the whole file.
    QVERIFY(!LineFile::parseValues(line.toUtf8()).ok);
}

void TestLineFile::parseIntTakesPaddedNumbers_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("minus one") << "-1" << true << -1;
    // Blanks around the number are trimmed, while fractions, values beyond int and a lone sign are
    // refused.
    QTest::newRow("padded") << " 3 " << true << 3;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("too big") << "99999999999" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
}

void TestLineFile::parseIntTakesPaddedNumbers() {
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int got = 0;
    QCOMPARE(LineFile::parseInt(line, &got), ok);
    if (ok)
        QCOMPARE(got, value);
}

void TestLineFile::settingsDirOption() {
    QCOMPARE(SettingsFolder("/tmp/a").path(), QString("/tmp/a"));
    QCOMPARE(SettingsFolder("/tmp/b").filePath(SettingsFolder::flagSettingsFile),
             QString("/tmp/b/flag_settings.plf"));
    // A default-built folder uses standardPath.
    QCOMPARE(SettingsFolder().path(), SettingsFolder::standardPath());
}

void TestLineFile::failedWriteKeepsOldFiles_data() {
    QTest::addColumn<bool>("together");
    QTest::newRow("one file") << false;
    QTest::newRow("files saved together") << true;
}

void TestLineFile::failedWriteKeepsOldFiles() {
    QFETCH(bool, together);
    QTemporaryDir dir;
    const QString small = dir.filePath("small.plf");
    const QString large = dir.filePath("large.plf");
    QVERIFY(LineFile::writeValues(small, {"old"}));
    QVERIFY(LineFile::writeValues(large, {"old"}));
    // 20 lines of 40 characters plus CRLF each make 20 × 42 = 840 bytes; "old\r\n" and "new\r\n"
    // are 5 bytes each.
    const QStringList longLines(20, QString(40, u'x')); // 840 bytes against a limit of 100
    Result written;
    {
        // The scope ends the limit before the files are read back.
        const FileSizeLimit limit(100);
        if (together)
            written = LineFile::writeLinesTogether({{small, {"new"}}, {large, longLines}});
        else
            written = LineFile::writeLines(large, longLines);
    }
    QVERIFY(!written);
    // The error is the system text for EFBIG; when writing together, path names the file that
    // failed.
    QCOMPARE(written.error, QString::fromLocal8Bit(std::strerror(EFBIG)));
    if (together)
        QCOMPARE(written.path, large);
    QCOMPARE(fileContents(small), QByteArray("old\r\n"));
    QCOMPARE(fileContents(large), QByteArray("old\r\n"));
    // No temporary file is left beside them.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"large.plf", "small.plf"}));
}

QTEST_GUILESS_MAIN(TestLineFile)
#include "tst_linefile.moc"
