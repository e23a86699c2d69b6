/*
 * Runs the read-tags command-line entry point against a pseudo-terminal pair that plays the tag
 * reader's side, capturing standard output and error in strings. The tests check the printed IDs
 * with and without a prefix, the exit status and messages when the reader goes away, the port
 * listing, and the rejection of bad arguments with status 2.
 */
#include "app/cli/CliCommands.h"

#include "PtyPair.h"

#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestReadTagsCommand : public QObject {
    Q_OBJECT

private slots:
    void printsTheIds_data();
    void printsTheIds();
    void listsThePortsAndTheChoice();
    void badInput_data();
    void badInput();

private:
    static int run(const QStringList& args, QString* out, QString* err);
};

// The streams write into the caller's strings and flush when they go out of scope on return.
int TestReadTagsCommand::run(const QStringList& args, QString* out, QString* err) {
    QTextStream o(out);
    QTextStream e(err);
    return runReadTagsCommand(args, o, e);
}

void TestReadTagsCommand::printsTheIds_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("printed");

    QTest::newRow("with prefix") << QStringList()
                                 << u"985.1234567890\n3D9.00000A1B2C\n3D9.00000A1B2C\n"_s;
    QTest::newRow("without prefix")
        << QStringList{u"--no-prefix"_s} << u"1234567890\n00000A1B2C\n00000A1B2C\n"_s;
}

void TestReadTagsCommand::printsTheIds() {
    QFETCH(QStringList, options);
    QFETCH(QString, printed);

    PtyPair pty;
    QVERIFY(pty.isReady());
    // What the reader sends while the command runs; then it is unplugged, which ends it. The
    // first tag is noise and is counted, not printed.
    const QList<QByteArray> sent{"\x1b[2J\x81\x82\x83.\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d"_ba,
                                 " LOOKING\r\n98"_ba, "5.1234567890\r\n"_ba,
                                 "3d9.00000a1b2c\r\n"_ba, " No ID Found\r\n3d9.00000a1b2c\r\n"_ba};
    int next = 0;
    QTimer sender;
    // Every 50 ms the timer sends the next chunk. After the last chunk it stops the pty, which is
    // what ends the command.
    connect(&sender, &QTimer::timeout, this, [&] {
        if (next < sent.size())
            QVERIFY(pty.send(sent[next++]));
        else
            pty.stop();
    });
    sender.start(50);

    QString out, err;
    // The expected output is upper-cased IDs, with the ID split across two writes printed once
    // joined. Without the prefix, only the part after the dot is printed. The run ends with status
    // 1 and a closing note about the one dropped tag.
    const int status = run(QStringList{u"--port"_s, pty.portPath()} + options, &out, &err);
    QCOMPARE(out, printed);
    QCOMPARE(status, 1);
    QVERIFY2(err.contains(u"was lost"_s), qPrintable(err));
    QVERIFY2(err.endsWith(u"dropped 1 tag with characters outside printable ASCII\n"_s),
             qPrintable(err));
}

void TestReadTagsCommand::listsThePortsAndTheChoice() {
    PtyPair pty;
    QVERIFY(pty.isReady());
    QString out, err;
    // For a reachable port, the listing ends by naming it. An absent path instead falls back to
    // running without a reader, and both cases exit with 0.
    QCOMPARE(run({u"--list-ports"_s, u"--port"_s, pty.portPath()}, &out, &err), 0);
    QVERIFY2(out.endsWith(u"The program would read tags on "_s + pty.portPath() + u".\n"_s),
             qPrintable(out));

    out.clear();
    QCOMPARE(run({u"--list-ports"_s, u"--port=/nonexistent/ttyUSB9"_s}, &out, &err), 0);
    QVERIFY2(out.contains(u"the program would run without a tag reader"_s), qPrintable(out));
}

void TestReadTagsCommand::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown option") << QStringList{u"--baud=19200"_s};
    QTest::newRow("stray argument") << QStringList{u"/dev/ttyUSB0"_s};
    QTest::newRow("port without path") << QStringList{u"--port"_s};
}

void TestReadTagsCommand::badInput() {
    QFETCH(QStringList, args);
    QString out, err;
    // Each bad argument list exits with 2, prints nothing to out, and writes exactly one line to
    // err.
    QCOMPARE(run(args, &out, &err), 2);
    QVERIFY(out.isEmpty());
    QCOMPARE(err.count(u'\n'), 1);
}

QTEST_GUILESS_MAIN(TestReadTagsCommand)
#include "tst_readtagscommand.moc"
