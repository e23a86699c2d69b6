/*
 * Tests how CurrentIdLookup turns a typed individual ID into a CurrentIndividual display, asks the
 * operator for missing or changed values, and writes answers back to the genetics table. Each slot
 * calls open() to build a scratch database on one engine, fill it with the EntryFixture tables and
 * create a new lookup. The lookup's prompts are answered from the ScriptedPrompter's queued texts
 * and answers in order. The add-individual dialog is a lambda that records each call and returns
 * m_dialogResult. Checks cover the returned outcome, the titles and texts of the prompts shown,
 * the stored cells and queriesRun().
 */
#include "entry/CurrentIdLookup.h"
#include "entry/IdTemplates.h"

#include "EntryFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QDate>
#include <QTest>

#include <memory>

using Outcome = CurrentIdLookup::IdChange;
using Answer = Prompter::Answer;

// Each test gets the fixture tables on its engine and a lookup over them.
class TestCurrentIdLookup : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_scratch;
    // Reused by every slot: open() points it at a new scratch location and cleanup() closes it.
    MatingDatabase m_db;
    // databaseErrorIsShown changes geneticsTable after the lookup is built and expects the change
    // to take effect, so open() has to reset this member for the next slot.
    DatabaseSettings m_settings = EntryFixture::settings();
    ScriptedPrompter m_prompter;
    // templateHoldsBackPartialIds switches a template on after the lookup is built and expects it
    // to hold back short IDs.
    IdTemplates m_templates;
    std::unique_ptr<CurrentIdLookup> m_lookup;
    // Each call to the add dialog, in order, as its kind and the ID it was given.
    QList<std::pair<CurrentIdLookup::AddKind, QString>> m_dialogs;
    // What the dialog returns; it stays empty unless a test sets it, and
    // cancelledDialogListsNothing relies on that.
    std::optional<IndividualDisplay> m_dialogResult;

    // The order matters: the scratch location must exist before the database opens, and the tables
    // must exist before the lookup is built.
    void open(const QString& engine = QStringLiteral("sqlite")) {
        m_scratch = std::make_unique<ScratchDatabase>(engine);
        m_db.open(m_scratch->location());
        EntryFixture::create(m_db);
        // Settings, prompts, templates and dialog records are members, so they are reset here to
        // keep one slot's changes out of the next.
        m_settings = EntryFixture::settings();
        m_prompter.clear();
        m_templates = IdTemplates();
        m_dialogs.clear();
        m_dialogResult.reset();
        m_lookup = std::make_unique<CurrentIdLookup>(m_db, m_settings, m_prompter, m_templates);
        // The lambda captures this, which is one reason cleanup() destroys the lookup first.
        m_lookup->setAddDialog([this](CurrentIdLookup::AddKind kind, const QString& id) {
            m_dialogs.append({kind, id});
            return m_dialogResult;
        });
    }

    // Two records of one ID in different letter case: "TWIN" (`firstSex`, East, 2018) added
    // first, "twin" (M, West, 2021) second. On SQLite a SELECT without ORDER BY then returns them
    // last first, as an engine may.
    void addTwins(const QString& engine, const QVariant& firstSex = {}) {
        const QString genetics = QStringLiteral("genetics");
        m_db.addRecord(
            genetics,
            {{"ID", "TWIN"}, {"Sex", firstSex}, {"Population", "East"}, {"Cohort", 2018}});
        m_db.addRecord(genetics,
                       {{"ID", "twin"}, {"Sex", "M"}, {"Population", "West"}, {"Cohort", 2021}});
        if (engine == QLatin1String("sqlite"))
            m_db.execute("PRAGMA reverse_unordered_selects = ON");
    }

private slots:
    // The lookup goes first because it uses the database, and the database is closed before its
    // scratch files are removed.
    void cleanup() {
        m_lookup.reset();
        m_db.close();
        m_scratch.reset();
    }

    void foundIdShowsItsRecord_data() { addEngineColumn(); }
    void foundIdShowsItsRecord() {
        QFETCH(QString, engine);
        open(engine);
        // Typed in lower case, found without regard to letter case.
        QCOMPARE(m_lookup->changed(EntryFixture::f1.toLower()), Outcome::LookedUp);
        // Each prior mating is listed as a date, two spaces, then the mate's ID.
        QCOMPARE(m_lookup->current(),
                 (CurrentIndividual{"Female",
                                    "North Fork",
                                    "2019",
                                    {"04/09/2024  3D9.00000000AB", "05/01/2024  3D9.0000000001"}}));
        QVERIFY(m_prompter.shown().isEmpty()); // a Null flag shows nothing
        // Two queries: one for the record, one for its prior matings.
        QCOMPARE(m_lookup->queriesRun(), 2);
        // The same value again is no lookup.
        QCOMPARE(m_lookup->changed(EntryFixture::f1), Outcome::Unchanged);
        QCOMPARE(m_lookup->queriesRun(), 2);

        // A male stored in lower case with a sex written out: the dam is listed; his Null
        // cohort leaves the box empty; his flag is shown as a warning.
        QCOMPARE(m_lookup->changed("3D9.00000000AB"), Outcome::LookedUp);
        QCOMPARE(m_lookup->current(),
                 (CurrentIndividual{"Male", "South Fork", "", {"04/09/2024  3D9.0000000001"}}));
        QCOMPARE(m_prompter.titles(), QStringList{"Flag Present"});
        QCOMPARE(m_prompter.last().text, QString("Check sex before mating"));
        QCOMPARE(m_prompter.last().icon, Prompter::Icon::Exclamation);
    }

    void missingSexIsAskedFor_data() { addEngineColumn(); }
    void missingSexIsAskedFor() {
        QFETCH(QString, engine);
        open(engine);
        // "X" is refused with an Invalid Gender prompt, and then "m" is taken.
        m_prompter.queueText("X");
        m_prompter.queueText("m");
        QCOMPARE(m_lookup->changed("u1"), Outcome::LookedUp);
        // An empty flag text shows nothing; a wrong answer is refused, then asked again.
        QCOMPARE(m_prompter.titles(),
                 (QStringList{"Gender Identification", "Invalid Gender", "Gender Identification"}));
        QCOMPARE(m_prompter.shown().first().text,
                 QString("There is no gender entered for this tag, please enter in a sex.\n\n'F' "
                         "for female, 'M' for male"));
        // Typed "u1" and answered "m", yet the stored cell reads "M" and the record is found under
        // "U1".
        QCOMPARE(EntryFixture::cell(m_db, "U1", "Sex").toString(), QString("M"));
        QCOMPARE(m_lookup->current().sex, QString("Male"));
        QCOMPARE(m_lookup->current().cohort, QString("2020"));

        // Declining the prompt asks for another ID; it is remembered, and nothing is listed.
        m_db.execute("UPDATE \"genetics\" SET \"Sex\" = NULL WHERE \"ID\" = ?", {"U1"});
        // Clearing first keeps the next "U1" from counting as Unchanged.
        m_lookup->changed("");
        m_prompter.clear();
        // An empty answer declines the sex prompt.
        m_prompter.queueText("");
        const int before = m_lookup->queriesRun();
        QCOMPARE(m_lookup->changed("U1"), Outcome::AskForAnotherId);
        QCOMPARE(m_prompter.titles(),
                 (QStringList{"Gender Identification", "Enter Different Individual"}));
        QCOMPARE(m_lookup->current(), CurrentIndividual());
        // Only the record query runs; with no sex there is no matings lookup.
        QCOMPARE(m_lookup->queriesRun(), before + 1);
        QCOMPARE(m_lookup->rememberedId(), QString("U1"));
        // The declined ID is remembered, so typing it again is no new lookup.
        QCOMPARE(m_lookup->changed("U1"), Outcome::Unchanged);
    }

    // Yes to the first question opens the Full dialog. No then Yes opens the Partial dialog. No
    // twice asks for another ID and opens no dialog.
    void absentId_data() {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<bool>("full");
        QTest::newRow("add") << QList<Answer>{Answer::Yes} << true << true;
        QTest::newRow("use without entering")
            << QList<Answer>{Answer::No, Answer::Yes} << true << false;
        QTest::newRow("neither") << QList<Answer>{Answer::No, Answer::No} << false << false;
    }
    void absentId() {
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, dialogShown);
        QFETCH(bool, full);
        open();
        for (Answer a : answers)
            m_prompter.queueAnswer(a);
        m_dialogResult = IndividualDisplay{"Female", "East", "2021"};
        // Typed in lower case, but the prompt and the dialog both get the ID in upper case.
        const Outcome outcome = m_lookup->changed("3d9.9999999999");
        QCOMPARE(m_prompter.shown().first().title, QString("ID Not Present"));
        QCOMPARE(m_prompter.shown().first().text,
                 QString("The ID '3D9.9999999999' is not present in the genetics table "
                         "(genetics).\n\nWould you like to add this individual to the genetics "
                         "table?"));
        if (!dialogShown) {
            QCOMPARE(outcome, Outcome::AskForAnotherId);
            QCOMPARE(m_prompter.titles().last(), QString("Enter Different Individual"));
            QVERIFY(m_dialogs.isEmpty());
            // Only the failed record query ran.
            QCOMPARE(m_lookup->queriesRun(), 1);
            return;
        }
        QCOMPARE(outcome, Outcome::LookedUp);
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(m_dialogs.first().first,
                 full ? CurrentIdLookup::AddKind::Full : CurrentIdLookup::AddKind::Partial);
        QCOMPARE(m_dialogs.first().second, QString("3D9.9999999999"));
        QCOMPARE(m_lookup->current().sex, QString("Female"));
        QCOMPARE(m_lookup->current().population, QString("East"));
        // The prior matings are looked up by the sex the dialog gave.
        QCOMPARE(m_lookup->queriesRun(), 2);
    }

    // m_dialogResult is left empty, so the dialog returns nothing: the outcome is still LookedUp,
    // but the display stays empty and no matings query runs.
    void cancelledDialogListsNothing() {
        open();
        m_prompter.queueAnswer(Answer::Yes);
        QCOMPARE(m_lookup->changed("NEW"), Outcome::LookedUp);
        QCOMPARE(m_lookup->current(), CurrentIndividual());
        QCOMPARE(m_lookup->queriesRun(), 1);
    }

    void templateHoldsBackPartialIds() {
        open();
        m_templates.templates().setOn(true);
        m_templates.templates().setCurrentText("###.##########");
        m_templates.templates().leaveBox();
        // The template has 3 + 1 + 10 = 14 characters; "3D9.000000000" has 13, so it is cleared
        // without a query or prompt.
        QCOMPARE(m_lookup->changed("3"), Outcome::Cleared);
        QCOMPARE(m_lookup->changed("3D9.000000000"), Outcome::Cleared);
        QCOMPARE(m_lookup->queriesRun(), 0);
        QVERIFY(m_prompter.shown().isEmpty());
        QCOMPARE(m_lookup->changed(EntryFixture::f1), Outcome::LookedUp);
        QCOMPARE(m_lookup->current().sex, QString("Female"));
        // A partial ID empties the display again.
        QCOMPARE(m_lookup->changed("3D9.000000000"), Outcome::Cleared);
        QCOMPARE(m_lookup->current(), CurrentIndividual());
    }

    void updatesWriteTheRecord_data() { addEngineColumn(); }
    void updatesWriteTheRecord() {
        QFETCH(QString, engine);
        open(engine);
        m_lookup->changed(EntryFixture::f1);
        m_prompter.clear();
        m_prompter.queueText("m");
        // Returns true once the answer is written; the cell holds "M" although "m" was typed.
        QVERIFY(m_lookup->updateSex(EntryFixture::f1));
        QCOMPARE(EntryFixture::cell(m_db, EntryFixture::f1, "Sex").toString(), QString("M"));
        QCOMPARE(m_lookup->current().sex, QString("Male"));
        QCOMPARE(m_prompter.last().title, QString("Gender Update"));

        m_prompter.queueText("north FORK");
        QVERIFY(m_lookup->updatePopulation(EntryFixture::f1));
        // The population is stored exactly as typed, letter case included.
        QCOMPARE(EntryFixture::cell(m_db, EntryFixture::f1, "Population").toString(),
                 QString("north FORK"));

        // A cohort must be a 32-bit whole number; it is stored exactly.
        m_prompter.clear();
        // "2019.5" is refused as not a whole number, so the Cohort Update prompt comes again.
        m_prompter.queueText("2019.5");
        m_prompter.queueText("20190101");
        QVERIFY(m_lookup->updateCohort(EntryFixture::f1));
        QCOMPARE(m_prompter.titles(),
                 (QStringList{"Cohort Update", "Invalid Cohort", "Cohort Update"}));
        QCOMPARE(m_prompter.shown().first().text,
                 QString("Please enter in a cohort for this ID (must be a number)."));
        // Read back as a whole number, 20190101, with no separator or rounding.
        QCOMPARE(EntryFixture::cell(m_db, EntryFixture::f1, "Cohort").toLongLong(), 20190101);
        QCOMPARE(m_lookup->current().cohort, QString("20190101"));

        // An empty answer changes nothing.
        m_prompter.queueText("");
        // The empty answer returns false, and the display keeps the population set just before.
        QVERIFY(!m_lookup->updatePopulation(EntryFixture::f1));
        QCOMPARE(m_lookup->current().population, QString("north FORK"));
    }

    // The record shown is the first added, the same one every time.
    void severalRecordsShowTheFirst_data() { addEngineColumn(); }
    void severalRecordsShowTheFirst() {
        QFETCH(QString, engine);
        open(engine);
        addTwins(engine, "F");
        // "twin" matches both records, yet no question is shown, because showing a record writes
        // nothing.
        QCOMPARE(m_lookup->changed("twin"), Outcome::LookedUp);
        // TWIN's fields, with no prior matings listed.
        const CurrentIndividual first{"Female", "East", "2018", {}};
        QCOMPARE(m_lookup->current(), first);
        QVERIFY(m_prompter.shown().isEmpty());
    }

    // A value for an ID that several records share is written to all of them only after the
    // operator agreed to a question that says how many; No writes nothing.
    void severalRecordsAskFirst_data() {
        // One row per engine, action and answer: with four actions and two answers, that is eight
        // rows per engine.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("title"); // of the prompt and of the question
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("yes");
        // Each entry gives the prompt title, the column written, the text typed and the value
        // expected in the cell.
        const QList<QStringList> actions{{"Gender Update", "Sex", "f", "F"},
                                         {"Population Update", "Population", "Delta", "Delta"},
                                         {"Cohort Update", "Cohort", "2024", "2024"},
                                         {"Gender Identification", "Sex", "f", "F"}};
        for (const QString& engine : testEngines()) {
            for (const QStringList& a : actions) {
                for (const bool yes : {true, false})
                    QTest::addRow("%s %s %s", qPrintable(engine), qPrintable(a[0]),
                                  yes ? "yes" : "no")
                        << engine << a[0] << a[1] << a[2] << a[3] << yes;
            }
        }
    }
    void severalRecordsAskFirst() {
        QFETCH(QString, engine);
        QFETCH(QString, title);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, yes);
        open(engine);
        // No first sex is given, so both records have a Null Sex cell, which the Gender
        // Identification row needs.
        addTwins(engine);
        const QStringList before{EntryFixture::cell(m_db, "TWIN", column).toString(),
                                 EntryFixture::cell(m_db, "twin", column).toString()};
        // The typed value answers the value prompt, then the Yes or No answers the question about
        // both records.
        m_prompter.queueText(typed);
        m_prompter.queueAnswer(yes ? Answer::Yes : Answer::No);

        const bool lookup = title == QLatin1String("Gender Identification");
        bool taken = false;
        if (lookup)
            taken = m_lookup->changed("TWIN") == Outcome::LookedUp;
        else if (title == QLatin1String("Gender Update"))
            taken = m_lookup->updateSex("TWIN");
        else if (title == QLatin1String("Population Update"))
            taken = m_lookup->updatePopulation("TWIN");
        else
            taken = m_lookup->updateCohort("TWIN");

        // Both prompts carry the same title: first the value prompt, then the question naming the
        // count.
        QCOMPARE(m_prompter.titles(), (QStringList{title, title}));
        const ScriptedPrompter::Shown& question = m_prompter.shown().at(1);
        const QString declined = lookup ? "No leaves them as they are and uses the sex on this "
                                          "screen only."
                                        : "No changes nothing.";
        QCOMPARE(question.text, "2 records of the 'genetics' table have the ID 'TWIN' (letter "
                                "case aside).\n\nDo you want to change all 2 of them? " +
                                    declined);
        QCOMPARE(question.buttons, Prompter::Buttons::YesNo);
        // The question defaults to No, so just accepting it writes nothing.
        QCOMPARE(question.defaultAnswer, Answer::No);
        const QStringList after{EntryFixture::cell(m_db, "TWIN", column).toString(),
                                EntryFixture::cell(m_db, "twin", column).toString()};
        // Declined, both cells must keep the values read before the prompt.
        const QStringList expected = yes ? QStringList{written, written} : before;
        QCOMPARE(after, expected);
        // Declined, the lookup still shows the sex typed; an Update button changes nothing.
        QCOMPARE(taken, yes || lookup);
        if (lookup)
            QCOMPARE(m_lookup->current().sex, QString("Female"));
        else if (!yes)
            QCOMPARE(m_lookup->current(), CurrentIndividual());
    }

    void updateWithoutRecordChangesOnlyTheDisplay() {
        open();
        m_prompter.queueText("f");
        // The missing ID is only reported, and the typed sex still fills the display.
        QVERIFY(m_lookup->updateSex("NOBODY"));
        QCOMPARE(m_prompter.titles(), (QStringList{"ID Not Found", "Gender Update"}));
        QCOMPARE(m_prompter.shown().first().text,
                 QString("The ID 'NOBODY' is not located in the 'genetics' table so it will just "
                         "be updated here."));
        QCOMPARE(m_lookup->current().sex, QString("Female"));
        // The fixture's record count is unchanged, so no record was added for NOBODY.
        QCOMPARE(EntryFixture::count(m_db), 3);
        // The cohort prompt says less when there is no record; taking the offered answer
        // shows this year.
        m_prompter.clear();
        QVERIFY(m_lookup->updateCohort("NOBODY"));
        QCOMPARE(m_prompter.last().text, QString("Please enter in a cohort for this ID."));
        // The year is read when the test runs, the same way the expected value is found.
        QCOMPARE(m_lookup->current().cohort, QString::number(QDate::currentDate().year()));
        // Nothing at all for an empty ID.
        m_prompter.clear();
        // Returns false without showing any prompt.
        QVERIFY(!m_lookup->updateSex(""));
        QVERIFY(m_prompter.shown().isEmpty());
    }

    void databaseErrorIsShown() {
        open();
        // Set after the lookup was built, so its next query names a table that does not exist.
        m_settings.geneticsTable = "no such table";
        // The database error is shown, and the outcome is still LookedUp.
        QCOMPARE(m_lookup->changed("ANY"), Outcome::LookedUp);
        QCOMPARE(m_prompter.titles(), QStringList{"Error"});
        QVERIFY(m_prompter.last().text.startsWith("Error #"));
        // The update fails with the same Error prompt and returns false.
        QVERIFY(!m_lookup->updateSex("ANY"));
        QCOMPARE(m_prompter.titles().last(), QString("Error"));
    }
};

// Runs the slots without a GUI application object, since every prompt goes through the
// ScriptedPrompter.
QTEST_GUILESS_MAIN(TestCurrentIdLookup)
#include "tst_currentidlookup.moc"
