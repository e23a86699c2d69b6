#include "ScriptedPrompter.h"

#include <QTest>

// The scripted Prompter is what every screen test answers through: it must record faithfully
// and fall back to the default button when nothing is scripted.
class TestScriptedPrompter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersFromScriptThenDefault() {
        ScriptedPrompter p;
        p.queueAnswer(Prompter::Answer::Yes);
        QVERIFY(p.askYesNo(QStringLiteral("T"), QStringLiteral("first"), Prompter::Answer::No));
        QVERIFY(!p.askYesNo(QStringLiteral("T"), QStringLiteral("second"), Prompter::Answer::No));
        p.inform(QStringLiteral("Note"), QStringLiteral("a\nb"));
        QCOMPARE(p.shown().size(), 3);
        QCOMPARE(p.last().title, QStringLiteral("Note"));
        QCOMPARE(p.last().icon, Prompter::Icon::Information);
        QCOMPARE(p.shown().at(1).defaultAnswer, Prompter::Answer::No);
    }
    void busyGuardBalances() {
        ScriptedPrompter p;
        {
            BusyGuard busy(p);
            QCOMPARE(p.busyDepth(), 1);
        }
        QCOMPARE(p.busyDepth(), 0);
    }
};

QTEST_GUILESS_MAIN(TestScriptedPrompter)
#include "tst_scriptedprompter.moc"
