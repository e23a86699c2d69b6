/*
 * Tests TagRouter, which hands each tag to one registered screen. Every screen gives a check for
 * whether it is shown and a handler; route reports whether a shown screen will take the tag and
 * delivers it on a later event-loop turn. When both are shown, the Input screen wins. Another test
 * wires a TagReader's taker to route. The last one checks that TagHoldingPrompter holds a tag that
 * arrives while a box is open and delivers it afterwards, so handlers never nest.
 */
#include "entry/TagReader.h"
#include "entry/TagRouter.h"

#include "PtyPair.h"
#include "ScriptedPrompter.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Stands for a real message box: while it is open the event loop runs (here: until `whileOpen`
// is done), then the scripted answer is given.
class ModalPrompter final : public Prompter {
public:
    explicit ModalPrompter(ScriptedPrompter& script)
        : m_script(script) {}
    // Runs each time a box would open, in place of a modal event loop; the test makes it send a
    // tag and spin events.
    std::function<void()> whileOpen;

    // Both prompting methods run whileOpen first and then return the scripted answer.
    Answer message(const QString& title, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override {
        if (whileOpen)
            whileOpen();
        return m_script.message(title, text, icon, buttons, defaultAnswer);
    }
    QString promptText(const QString& title, const QString& text, const QString& offered) override {
        if (whileOpen)
            whileOpen();
        return m_script.promptText(title, text, offered);
    }
    void setBusy(bool busy) override { m_script.setBusy(busy); }

private:
    // Held by reference, so the script must outlive this prompter.
    ScriptedPrompter& m_script;
};

} // namespace

class TestTagRouter : public QObject {
    Q_OBJECT

private slots:
    void shownScreenReceives_data();
    void shownScreenReceives();
    void tagsFromThePortFollowTheShownScreen();
    void tagDuringLookupBoxIsHeld();
};

void TestTagRouter::shownScreenReceives_data() {
    QTest::addColumn<bool>("inputShown");
    QTest::addColumn<bool>("mainShown");
    QTest::addColumn<QString>("receiver");

    QTest::newRow("input over main") << true << true << u"input"_s;
    QTest::newRow("main alone") << false << true << u"main"_s;
    QTest::newRow("input alone") << true << false << u"input"_s;
    // An empty receiver means route returns false and nothing is delivered.
    QTest::newRow("none shown: not taken") << false << false << QString();
}

void TestTagRouter::shownScreenReceives() {
    QFETCH(bool, inputShown);
    QFETCH(bool, mainShown);
    QFETCH(QString, receiver);

    TagRouter router;
    QStringList got;
    router.setReceiver(
        TagRouter::Screen::Input, [&] { return inputShown; },
        [&](const QString& tag) { got << u"input "_s + tag; });
    router.setReceiver(
        TagRouter::Screen::Main, [&] { return mainShown; },
        [&](const QString& tag) { got << u"main "_s + tag; });

    // The return value is known before delivery: whether a shown receiver exists.
    QCOMPARE(router.route(u"985.1234567890"_s), !receiver.isEmpty());
    // Handed over on the event loop's next turn, not from inside the reader's handler.
    QVERIFY(got.isEmpty());
    // A single turn of the event loop is enough to deliver the tag.
    QCoreApplication::processEvents();
    const QStringList expected =
        receiver.isEmpty() ? QStringList() : QStringList{receiver + u" 985.1234567890"_s};
    QCOMPARE(got, expected);
}

void TestTagRouter::tagsFromThePortFollowTheShownScreen() {
    PtyPair pty;
    QVERIFY(pty.isReady());
    TagReader reader;
    QVERIFY(reader.open(pty.portPath()));
    TagRouter router;
    // The taker returns route's answer, so a tag that no shown screen wants is refused at the
    // reader.
    reader.setTaker([&](const QString& tag) { return router.route(tag); });

    bool inputShown = false;
    bool mainShown = false;
    QStringList input, main;
    router.setReceiver(
        TagRouter::Screen::Input, [&] { return inputShown; },
        [&](const QString& tag) { input << tag; });
    router.setReceiver(
        TagRouter::Screen::Main, [&] { return mainShown; },
        [&](const QString& tag) { main << tag; });

    // Before any screen is shown a tag is passed over.
    QVERIFY(pty.send("985.0000000001\r\n"));
    // The wait lets the refused tag arrive; the exact list compared later shows that main never
    // gets it.
    QTest::qWait(100);
    mainShown = true;
    QVERIFY(pty.send("985.0000000002\r\n"));
    QTRY_COMPARE(main, QStringList{u"985.0000000002"_s});
    // With both screens shown, Input takes the tag, as in the "input over main" row.
    inputShown = true;
    QVERIFY(pty.send("985.0000000003\r\n"));
    QTRY_COMPARE(input, QStringList{u"985.0000000003"_s});
    inputShown = false;
    QVERIFY(pty.send("985.0000000004\r\n"));
    QTRY_COMPARE(main, (QStringList{u"985.0000000002"_s, u"985.0000000004"_s}));
    QCOMPARE(input.size(), 1);
}

void TestTagRouter::tagDuringLookupBoxIsHeld() {
    PtyPair pty;
    QVERIFY(pty.isReady());
    TagReader reader;
    QVERIFY(reader.open(pty.portPath()));
    TagRouter router;
    reader.setTaker([&](const QString& tag) { return router.route(tag); });

    ScriptedPrompter script;
    ModalPrompter modal(script);
    // Wraps the modal prompter together with the router, so tags routed while one of its boxes is
    // open are held.
    TagHoldingPrompter prompter(modal, router);

    // The Individual Input screen's lookup: an unknown ID opens a message box.
    int depth = 0;
    int deepest = 0;
    QStringList lookedUp;
    router.setReceiver(
        TagRouter::Screen::Input, [] { return true; },
        [&](const QString& tag) {
            ++depth;
            deepest = std::max(deepest, depth);
            lookedUp << tag;
            // Only the first lookup opens a box, so the held second tag does not open another one.
            if (lookedUp.size() == 1)
                prompter.inform(u"Individual Not Found"_s, tag);
            --depth;
        });

    // While the box is open the reader cuts the next tag.
    QSignalSpy taken(&reader, &TagReader::tagTaken);
    // Inside the box the second tag is cut and routed, but the router keeps it as heldTag instead
    // of delivering it.
    modal.whileOpen = [&] {
        QVERIFY(pty.send("985.0000000002\r\n"));
        QVERIFY(taken.wait());
        QCOMPARE(taken.last().at(0).toString(), u"985.0000000002"_s);
        QCoreApplication::processEvents();
        QCOMPARE(router.heldTag().value_or(QString()), u"985.0000000002"_s);
    };

    QVERIFY(pty.send("985.0000000001\r\n"));
    QTRY_COMPARE(lookedUp.size(), 2);
    QCOMPARE(lookedUp, (QStringList{u"985.0000000001"_s, u"985.0000000002"_s}));
    QCOMPARE(deepest, 1);
    QCOMPARE(script.titles(), QStringList{u"Individual Not Found"_s});
    // The held tag is cleared once it has been delivered.
    QVERIFY(!router.heldTag());
}

QTEST_GUILESS_MAIN(TestTagRouter)
#include "tst_tagrouter.moc"
