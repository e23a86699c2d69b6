/*
 * Tests the rules for adding an individual. AddIndividual::check refuses an incomplete form,
 * giving a title and the field to go back to. addTag writes a new record into the genetics table
 * that EntryFixture builds on each engine named by the data rows. The stored record is read back
 * both by direct queries and through CurrentIdLookup, and getPops is checked for the population
 * list offered next time.
 */
#include "entry/AddIndividual.h"
#include "entry/Cohort.h"
#include "entry/CurrentIdLookup.h"
#include "entry/IdTemplates.h"

#include "EntryFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QTest>

using Field = FormRefusal::Field;

class TestAddIndividual : public QObject {
    Q_OBJECT
private slots:
    void checksInOrder_data() {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("popOn");
        QTest::addColumn<QString>("pop");
        QTest::addColumn<bool>("cohortOn");
        QTest::addColumn<QString>("cohort");
        // The rows fix the order of checks: sex first, then population, then cohort. Population
        // and cohort are checked only when their box is in use.
        QTest::addColumn<QString>("title"); // empty: accepted
        QTest::newRow("no sex first") << "" << true << "" << true << ""
                                      << "Missing Gender";
        QTest::newRow("population") << "Male" << true << "" << true << ""
                                    << "Missing Population";
        QTest::newRow("cohort") << "Female" << true << "N" << true << ""
                                << "Missing Cohort";
        QTest::newRow("neither in use: a sex is enough") << "Male" << false << "" << false << ""
                                                         << "";
        // Cohort text must be a whole number that fits in an int. A fraction, 2147483648 (one past
        // the int maximum) and exponent notation are refused. Blanks around the number and a
        // leading sign are accepted.
        QTest::newRow("cohort with a fraction") << "Male" << false << "" << true << "2019.5"
                                                << "Invalid Cohort";
        QTest::newRow("cohort beyond 32 bits") << "Male" << false << "" << true << "2147483648"
                                               << "Invalid Cohort";
        QTest::newRow("cohort not a number") << "Male" << false << "" << true << "1e3"
                                             << "Invalid Cohort";
        QTest::newRow("negative cohort with blanks") << "Male" << false << "" << true << " -7 "
                                                     << "";
        QTest::newRow("largest cohort") << "Male" << false << "" << true << "+2147483647"
                                        << "";
    }
    void checksInOrder() {
        QFETCH(QString, sex);
        QFETCH(bool, popOn);
        QFETCH(QString, pop);
        QFETCH(bool, cohortOn);
        QFETCH(QString, cohort);
        QFETCH(QString, title);
        AddIndividualForm form{"ID", sex, popOn, pop, cohortOn, cohort, ""};
        const auto refusal = AddIndividual::check(form);
        // An accepted form gives no refusal, which compares here as an empty title.
        QCOMPARE(refusal ? refusal->title : QString(), title);
        if (title == "Missing Gender")
            QCOMPARE(refusal->field, Field::Sex);
        if (title == "Invalid Cohort" || title == "Missing Cohort")
            QCOMPARE(refusal->field, Field::Cohort);
        // What the Individual Input screen shows leaves a box not in use empty.
        form.population = "P";
        form.cohort = "1";
        QCOMPARE(form.display(), (IndividualDisplay{sex, popOn ? "P" : "", cohortOn ? "1" : ""}));
    }

    void addTagStoresLiterally_data() { addEngineColumn(); }
    void addTagStoresLiterally() {
        QFETCH(QString, engine);
        // Each engine row gets its own scratch database, filled with the three fixture records and
        // the two matings.
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        EntryFixture::create(db);
        const DatabaseSettings settings = EntryFixture::settings();
        AddIndividual rules(db, settings);
        // Quote, bracket and semicolon reach the table as they are.
        const QString id = "q'[x];--";
        const QString pop = "o'k]; drop";
        rules.addTag({id, "Female", true, pop, true, "20190101", ""});
        // The three fixture records plus the new one.
        QCOMPARE(EntryFixture::count(db), 4);
        // The record is found under the upper-cased ID and its sex is stored as F, while the
        // population text is stored unchanged.
        QCOMPARE(EntryFixture::cell(db, "Q'[X];--", "Sex").toString(), QString("F"));
        QCOMPARE(EntryFixture::cell(db, "Q'[X];--", "Population").toString(), pop);
        // The cohort text 20190101 is stored as a number in the Long Integer column.
        QCOMPARE(EntryFixture::cell(db, "Q'[X];--", "Cohort").toLongLong(), 20190101);
        const QVariant comment = EntryFixture::cell(db, "Q'[X];--", "Comments");
        // The comments cell holds empty text, not Null.
        QVERIFY(!comment.isNull());
        QCOMPARE(comment.toString(), QString());
        // The lookup finds it, whatever the case typed.
        ScriptedPrompter prompter;
        IdTemplates templates;
        CurrentIdLookup lookup(db, settings, prompter, templates);
        // The lookup is given the ID as typed in lower case and reports the sex written out as
        // Female again.
        lookup.changed(id);
        QCOMPARE(lookup.current().sex, QString("Female"));
        QCOMPARE(lookup.current().population, pop);
        QCOMPARE(lookup.current().cohort, QString("20190101"));
        // The new population is offered next time, once however it is spelt.
        rules.addTag({"N2", "Male", true, "north fork", true, "2020", "c"});
        // The list is in an order that ignores case. "north fork" matches the fixture's North Fork
        // regardless of case, so it appears only once.
        QCOMPARE(rules.getPops(), (QStringList{"North Fork", pop, "South Fork"}));
    }

    void emptyPopulationListIsEmpty() {
        ScratchDatabase scratch("sqlite");
        MatingDatabase db;
        db.open(scratch.location());
        EntryFixture::create(db);
        // With every population Null, getPops must give an empty list rather than a list holding
        // one empty entry.
        db.execute("UPDATE \"genetics\" SET \"Population\" = NULL");
        QCOMPARE(AddIndividual(db, EntryFixture::settings()).getPops(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAddIndividual)
#include "tst_addindividual.moc"
