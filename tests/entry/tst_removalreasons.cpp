#include "entry/RemovalReasons.h"

#include "EntryFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QTest>

class TestRemovalReasons : public QObject {
    Q_OBJECT
private slots:
    void reasonsAccumulate_data() { addEngineColumn(); }
    void reasonsAccumulate() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        EntryFixture::create(db);
        const DatabaseSettings settings = EntryFixture::settings();
        ScriptedPrompter prompter;
        RemovalReasons reasons(db, settings, prompter);
        // Comments are Null everywhere: no reasons to offer.
        QCOMPARE(reasons.fillReasons(), QStringList());

        QVERIFY(reasons.addReason(EntryFixture::f1.toLower(), "Spent"));
        QVERIFY(reasons.addReason(EntryFixture::f1, "it's [gone]; sorry"));
        QCOMPARE(EntryFixture::cell(db, EntryFixture::f1, "Comments").toString(),
                 QString("Spent, it's [gone]; sorry"));
        // An empty reason on a Null comment gives an empty text; on a text it adds ", ".
        QVERIFY(reasons.addReason("U1", ""));
        QCOMPARE(EntryFixture::cell(db, "U1", "Comments"), QVariant(QString()));
        QVERIFY(reasons.addReason("U1", ""));
        QCOMPARE(EntryFixture::cell(db, "U1", "Comments").toString(), QString(", "));
        QVERIFY(prompter.shown().isEmpty());
        // The combined text is offered as one more choice.
        QCOMPARE(reasons.fillReasons(), (QStringList{", ", "Spent, it's [gone]; sorry"}));
        QCOMPARE(reasons.fillReasons().size(), 2);

        // An ID without a record is told, and nothing is written.
        QVERIFY(!reasons.addReason("NOBODY", "x"));
        QCOMPARE(prompter.titles(), QStringList{"ID Not Found"});
        QCOMPARE(prompter.last().text, QString("ID 'NOBODY' is not present in the 'genetics' "
                                               "table, therefore a reason cannot be added."));
        QCOMPARE(EntryFixture::count(db), 3);
    }
};

QTEST_GUILESS_MAIN(TestRemovalReasons)
#include "tst_removalreasons.moc"
