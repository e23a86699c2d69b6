#include "entry/TagReader.h"

#include "PtyPair.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTagReader : public QObject {
    Q_OBJECT

private slots:
    void readsTagsFromThePort();
    void namedPortThatDoesNotOpen();
    void unpluggedReaderIsReportedOnce();
};

void TestTagReader::readsTagsFromThePort() {
    PtyPair pty;
    QVERIFY(pty.isReady());
    TagReader reader;
    QVERIFY2(reader.openForProgram(pty.portPath()), qPrintable(reader.errorString()));
    QVERIFY(reader.isOpen());
    QCOMPARE(reader.portPath(), pty.portPath());

    QSignalSpy taken(&reader, &TagReader::tagTaken);
    // A tag in pieces, as the reader's characters trickle in, then the same tag again.
    for (const QByteArray& piece : {"\r\n98"_ba, "5.12"_ba, "34567"_ba, "890\r\n"_ba}) {
        QVERIFY(pty.send(piece));
        QTest::qWait(20);
    }
    QTRY_COMPARE(taken.size(), 1);
    QVERIFY(pty.send("985.1234567890\r\n"));
    QTRY_COMPARE(taken.size(), 2);
    QCOMPARE(taken.at(0).at(0).toString(), u"985.1234567890"_s);
    QCOMPARE(taken.at(1).at(0).toString(), u"985.1234567890"_s);
}

void TestTagReader::namedPortThatDoesNotOpen() {
    // A port named on the command line is the only one tried.
    TagReader reader;
    QVERIFY(!reader.openForProgram(u"/nonexistent/ttyUSB9"_s));
    QVERIFY(!reader.isOpen());
    QVERIFY(!reader.errorString().isEmpty());
}

void TestTagReader::unpluggedReaderIsReportedOnce() {
    PtyPair pty;
    QVERIFY(pty.isReady());
    TagReader reader;
    QVERIFY(reader.open(pty.portPath()));
    QSignalSpy lost(&reader, &TagReader::portLost);
    pty.stop();
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.at(0).at(0).toString(), pty.portPath());
    QVERIFY(!reader.isOpen());
    QTest::qWait(200);
    QCOMPARE(lost.size(), 1);
}

QTEST_GUILESS_MAIN(TestTagReader)
#include "tst_tagreader.moc"
