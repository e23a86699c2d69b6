/*
 * Tests TagReader on ports made by PtyPair, whose stop and start play unplugging a reader and
 * plugging it back. The reader opens a named port or picks one from a port lister, cuts tags from
 * the incoming bytes and emits tagTaken for each. With keepLooking it checks again on a timer,
 * moving through the states None, Listening, InUse and Lost, each with its own status text. Tests
 * replace the lister to control which ports seem present and whether each is built in.
 */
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
    void reconnectsToTheNamedPort();
    void lostUsbReaderIsNotReplacedByABuiltInPort();
    void lateUsbPortReplacesASilentBuiltInPort_data();
    void lateUsbPortReplacesASilentBuiltInPort();
    void statusTexts();
};

namespace {

// Generous: the reader looks again every two seconds, on a machine shared with builds.
constexpr int patience = 20000;

} // namespace

void TestTagReader::readsTagsFromThePort() {
    PtyPair pty;
    QVERIFY(pty.isReady());
    TagReader reader;
    // If opening fails, errorString becomes the failure message.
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
    // The same tag sent again is emitted again, so the reader does not drop repeats.
    QTRY_COMPARE(taken.size(), 2);
    QCOMPARE(taken.at(0).at(0).toString(), u"985.1234567890"_s);
    QCOMPARE(taken.at(1).at(0).toString(), u"985.1234567890"_s);
}

void TestTagReader::namedPortThatDoesNotOpen() {
    // A port named on the command line is the only one tried.
    TagReader reader;
    // The path cannot open; the reader stays closed, tries no other port and gives an error text.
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
    // Stopping the pair makes the open port fail, which the reader must report as lost.
    pty.stop();
    QTRY_COMPARE(lost.size(), 1);
    QCOMPARE(lost.at(0).at(0).toString(), pty.portPath());
    QVERIFY(!reader.isOpen());
    // The extra 200 ms shows that portLost is not emitted a second time for the same loss.
    QTest::qWait(200);
    QCOMPARE(lost.size(), 1);
}

void TestTagReader::reconnectsToTheNamedPort() {
    PtyPair pty;
    QVERIFY(pty.isReady());
    TagReader reader;
    // Set before opening so the reader keeps trying after a loss.
    reader.keepLooking(true);
    QVERIFY(reader.openForProgram(pty.portPath()));
    QCOMPARE(reader.state(), TagReader::State::InUse);
    QSignalSpy taken(&reader, &TagReader::tagTaken);
    QSignalSpy changed(&reader, &TagReader::stateChanged);

    // Unplugged: lost, and said so.
    pty.stop();
    QTRY_COMPARE_WITH_TIMEOUT(reader.state(), TagReader::State::Lost, patience);
    QCOMPARE(reader.statusText(),
             u"Tag reader on %1 lost, trying again: type the IDs meanwhile"_s.arg(pty.portPath()));
    QVERIFY(changed.size() >= 1);

    // Plugged in again on the same path: open again without anyone asking, and reading.
    QVERIFY(pty.start());
    QTRY_COMPARE_WITH_TIMEOUT(reader.state(), TagReader::State::InUse, patience);
    QCOMPARE(reader.statusText(), u"Tag reader in use on %1"_s.arg(pty.portPath()));
    QVERIFY(pty.send("985.1234567890\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, patience);
    QCOMPARE(taken.at(0).at(0).toString(), u"985.1234567890"_s);
}

void TestTagReader::lostUsbReaderIsNotReplacedByABuiltInPort() {
    PtyPair builtIn;
    PtyPair usb;
    QVERIFY(builtIn.isReady() && usb.isReady());
    int listings = 0;
    TagReader reader;
    // Listed built-in first, as /dev/ttyS0 comes before /dev/ttyUSB0.
    reader.setPortLister([&] {
        ++listings;
        return QList<TagReader::Port>{{builtIn.portPath(), true}, {usb.portPath(), false}};
    });
    reader.keepLooking(true);
    QVERIFY(reader.openForProgram());
    // The USB port is chosen although it is listed second.
    QCOMPARE(reader.portPath(), usb.portPath());
    QCOMPARE(reader.state(), TagReader::State::InUse);

    usb.stop();
    QTRY_COMPARE_WITH_TIMEOUT(reader.state(), TagReader::State::Lost, patience);
    // Two more looks, each of which could have taken the built-in port that always opens.
    const int before = listings;
    QTRY_VERIFY_WITH_TIMEOUT(listings >= before + 2, patience);
    QCOMPARE(reader.state(), TagReader::State::Lost);
    // The path stays on the USB port: the built-in one, which would open, is not taken meanwhile.
    QCOMPARE(reader.portPath(), usb.portPath());

    QVERIFY(usb.start());
    QTRY_COMPARE_WITH_TIMEOUT(reader.state(), TagReader::State::InUse, patience);
    QCOMPARE(reader.portPath(), usb.portPath());
    QSignalSpy taken(&reader, &TagReader::tagTaken);
    QVERIFY(usb.send("3D9.00000A1B2C\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, patience);
}

void TestTagReader::lateUsbPortReplacesASilentBuiltInPort_data() {
    // Whether the built-in port sends anything before the USB port appears.
    QTest::addColumn<bool>("builtInSpoke");
    QTest::newRow("built-in port silent: the USB port is taken") << false;
    QTest::newRow("a reader on the built-in port: it stays") << true;
}

void TestTagReader::lateUsbPortReplacesASilentBuiltInPort() {
    QFETCH(bool, builtInSpoke);
    PtyPair builtIn;
    PtyPair usb;
    QVERIFY(builtIn.isReady() && usb.isReady());
    bool plugged = false;
    int listings = 0;
    TagReader reader;
    reader.setPortLister([&] {
        ++listings;
        // The USB port is listed only once plugged is set, which happens after opening.
        QList<TagReader::Port> ports{{builtIn.portPath(), true}};
        if (plugged)
            ports.append({usb.portPath(), false});
        return ports;
    });
    reader.keepLooking(true);
    QVERIFY(reader.openForProgram());
    QCOMPARE(reader.portPath(), builtIn.portPath());
    // Open, but nothing says a reader is there.
    QCOMPARE(reader.state(), TagReader::State::Listening);
    QVERIFY(reader.statusText().contains(u"no tag reader heard yet"_s));

    QSignalSpy taken(&reader, &TagReader::tagTaken);
    if (builtInSpoke) {
        // A status line without any tag still counts as hearing a reader and moves the state to
        // InUse.
        QVERIFY(builtIn.send(" LOOKING\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(reader.state(), TagReader::State::InUse, patience);
    }
    plugged = true; // a USB reader plugged in after start-up
    const QString expected = builtInSpoke ? builtIn.portPath() : usb.portPath();
    if (builtInSpoke) {
        // A reader that was heard is not looked past: the listing is not even asked again.
        const int before = listings;
        // Waits two look intervals plus 500 ms; no listing calls during that time show that an
        // InUse reader stops looking.
        QTest::qWait(int(2 * TagReader::lookAgainInterval.count()) + 500);
        QCOMPARE(listings, before);
    }
    // A silent built-in port is replaced on a later look, while one that was heard is kept.
    QTRY_COMPARE_WITH_TIMEOUT(reader.portPath(), expected, patience);
    QCOMPARE(reader.state(), TagReader::State::InUse);
    // The tag goes to whichever port ended up in use.
    PtyPair& from = builtInSpoke ? builtIn : usb;
    QVERIFY(from.send("985.1234567890\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, patience);
}

void TestTagReader::statusTexts() {
    // What the screens show when nothing opens, with the cause.
    TagReader named;
    QVERIFY(!named.openForProgram(u"/nonexistent/ttyUSB9"_s));
    QCOMPARE(named.state(), TagReader::State::None);
    // The cause in parentheses differs between systems, so only the start and the end of the text
    // are compared.
    QVERIFY2(named.statusText().startsWith(u"No tag reader on /nonexistent/ttyUSB9 ("_s),
             qPrintable(named.statusText()));
    QVERIFY(named.statusText().endsWith(u"): type the IDs"_s));

    TagReader noPorts;
    // An empty lister plays a machine with no serial ports at all.
    noPorts.setPortLister([] { return QList<TagReader::Port>(); });
    QVERIFY(!noPorts.openForProgram());
    QCOMPARE(noPorts.statusText(), u"No tag reader (no serial port found): type the IDs"_s);
}

QTEST_GUILESS_MAIN(TestTagReader)
#include "tst_tagreader.moc"
