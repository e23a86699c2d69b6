/*
 * Tests for creating and checking the matings tables against scratch databases, driven through
 * MatingsTables with a ScriptedPrompter that records every message shown and replies with queued
 * answers. makeMatTable is exercised for a fresh table, a missing name, a replace confirmed or
 * declined, a name clashing with the genetics table, and a name the engine refuses. Each case
 * checks the returned outcome, the prompts shown, the tables left in the database and the
 * DatabaseSettings fields rewritten. checkMatingsNonopt is exercised for creating the table,
 * verifying an existing one by position and type, looking it up per engine, and failing when no
 * database is open.
 */
#include "ScriptedPrompter.h"
#include "TestDatabases.h"
#include "database/settings/MatingsTables.h"

#include <QTest>

namespace {

// The accepted type names of the 19 matings choices, as the column rules check a pick.
QStringList acceptedForMatingsColumn(MatingsColumn c) {
    // Numeric columns take any of the four number types, so a later change of storage type still
    // passes. Relatedness below leaves out Long Integer because it holds fractions.
    const QStringList number{"Long Integer", "Single", "Double", "Decimal"};
    const QStringList text{"Text", "Text (fixed width)"};
    switch (c) {
    case MatingsColumn::Batch:
    case MatingsColumn::DamCohort:
    case MatingsColumn::DamLoci:
    case MatingsColumn::SireCohort:
    case MatingsColumn::SireLoci:
        return number;
    case MatingsColumn::DamReleased:
    case MatingsColumn::SireReleased:
        return {"Yes/No"};
    case MatingsColumn::Relatedness:
        return {"Single", "Double", "Decimal"};
    case MatingsColumn::Date:
    case MatingsColumn::Time:
        return {"Date/Time"};
    // Everything else listed in the test (Family, Dam, Dam_Pop, Sire, Sire_Pop, Metric,
    // Mating_Design, Optimized, Comments) falls through to the text types.
    default:
        return text;
    }
}

} // namespace

// Each test opens its own ScratchDatabase and settings, so no state carries between tests. Tests
// with a _data partner run once per engine row.
class TestMatingsTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The engine column added here is what each QFETCH(QString, engine) reads.
    void createdTableIsMappedAndPassesTypeRules_data() { addEngineColumn(); }
    // A new table is built beside an existing genetics table, with no prompt, and the settings
    // switch from creating to opening that table.
    void createdTableIsMappedAndPassesTypeRules() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("genetics"), {{"ID", "Text"}});
        DatabaseSettings settings;
        settings.geneticsTable = QStringLiteral("genetics");
        settings.matingsTableMode = MatingsTableMode::CreateNew;
        settings.newMatingsTableName = QStringLiteral("Matings 2024");
        ScriptedPrompter prompter;

        const auto result = MatingsTables::makeMatTable(db, settings, prompter);
        QCOMPARE(result.code, Outcome::Done);
        QVERIFY(result.appendToTableLists);
        QCOMPARE(result.tableName, QStringLiteral("Matings 2024"));
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(db.tableNames(), (QStringList{"genetics", "Matings 2024"}));
        // After a successful create the settings point at the new table and clear the pending
        // name, so a second save opens it rather than creating it again.
        QCOMPARE(settings.matingsTableMode, MatingsTableMode::OpenExisting);
        QCOMPARE(settings.matingsTable, QStringLiteral("Matings 2024"));
        QVERIFY(settings.newMatingsTableName.isEmpty());

        const QList<ColumnInfo> cols = db.columns(QStringLiteral("Matings 2024"));
        QCOMPARE(cols.size(), matingsColumnCount);
        QCOMPARE(result.columns.size(), matingsColumnCount);
        const QStringList expectedNames{"Batch",
                                        "Family",
                                        "Dam",
                                        "Dam_Pop",
                                        "Dam_Cohort",
                                        "Dam_Scored_Loci",
                                        "Dam_Released",
                                        "Sire",
                                        "Sire_Pop",
                                        "Sire_Cohort",
                                        "Sire_Scored_Loci",
                                        "Sire_Released",
                                        "Metric",
                                        "Relatedness",
                                        "Mating_Design",
                                        "Optimized",
                                        "Date",
                                        "Time",
                                        "Comments"};
        // Column order must match the MatingsColumn enum, since settings.matingsColumn(c) reports
        // the column index as the enum's integer value.
        for (int i = 0; i < matingsColumnCount; ++i) {
            const auto c = MatingsColumn(i);
            QCOMPARE(cols[i].name, expectedNames[i]);
            QCOMPARE(settings.matingsColumn(c), (ColumnRef{expectedNames[i], i}));
            QVERIFY2(acceptedForMatingsColumn(c).contains(cols[i].typeName),
                     qPrintable(cols[i].name + QLatin1String(": ") + cols[i].typeName));
        }
        // The accepted lists allow several types, so these two pin the exact choice for one
        // integer column and for Relatedness at index 13.
        QCOMPARE(cols[0].typeName, QStringLiteral("Long Integer"));
        QCOMPARE(cols[13].typeName, QStringLiteral("Single"));

        // Released marks start as "No"; dates and times are stored as date and time values.
        db.addRecord(QStringLiteral("Matings 2024"), {{"Batch", "1"},
                                                      {"Dam", "999.0000012345"},
                                                      {"Date", "05/01/2024"},
                                                      {"Time", "14:05:09"},
                                                      {"Relatedness", "0.333"}});
        // Only Batch, Dam, Date, Time and Relatedness were supplied, so both Released columns must
        // come from their defaults. The date string reads month first: "05/01/2024" gives 1 May
        // 2024.
        const DbRow row =
            db.query(QStringLiteral("SELECT \"Dam_Released\", \"Sire_Released\", \"Date\", "
                                    "\"Time\", \"Relatedness\" FROM \"Matings 2024\""))
                .at(0);
        QCOMPARE(row[0].toBool(), false);
        // Only non-null is required here; the exact default value is checked on Dam_Released
        // above.
        QVERIFY(!row[1].isNull());
        QCOMPARE(MatingDatabase::toDateTime(row[2]).date(), QDate(2024, 5, 1));
        QCOMPARE(MatingDatabase::toDateTime(row[3]).time(), QTime(14, 5, 9));
        QCOMPARE(row[4].toDouble(), 0.333);
    }

    // An empty new name stops before any database work: one information prompt, the entry field
    // flagged for focus, and settings equal to their snapshot.
    void missingNameIsRefused() {
        ScratchDatabase scratch(QStringLiteral("sqlite"));
        MatingDatabase db;
        db.open(scratch.location());
        DatabaseSettings settings;
        settings.matingsTableMode = MatingsTableMode::CreateNew;
        const DatabaseSettings before = settings;
        ScriptedPrompter prompter;
        const auto result = MatingsTables::makeMatTable(db, settings, prompter);
        QCOMPARE(result.code, Outcome::NotDone);
        QVERIFY(result.focusNewTableEntry);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.last().title, QStringLiteral("Missing Table Name"));
        QCOMPARE(prompter.last().text,
                 QStringLiteral("You must enter a name for the matings table"));
        QCOMPARE(prompter.last().icon, Prompter::Icon::Information);
        QVERIFY(db.tableNames().isEmpty());
        QCOMPARE(settings.fields(), before.fields());
    }

    // Saving twice with the same new name asks the second time; No keeps the table and its
    // records, Yes leaves one empty table of that name, listed once.
    void replacingAsksFirst_data() { addEngineColumn(); }
    // No mode is set before this first call, yet it must create the table, because the record
    // added next writes into it.
    void replacingAsksFirst() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        DatabaseSettings settings;
        ScriptedPrompter prompter;
        settings.newMatingsTableName = QStringLiteral("matings");
        QCOMPARE(MatingsTables::makeMatTable(db, settings, prompter).code, Outcome::Done);
        db.addRecord(QStringLiteral("matings"), {{"Batch", 1}});

        settings.matingsTableMode = MatingsTableMode::CreateNew;
        settings.newMatingsTableName = QStringLiteral("matings");
        // The queued No is the reply to the replace question. The refused attempt leaves the mode
        // at CreateNew and the existing row in place.
        prompter.queueAnswer(Prompter::Answer::No);
        auto result = MatingsTables::makeMatTable(db, settings, prompter);
        QCOMPARE(result.code, Outcome::NotDone);
        QCOMPARE(prompter.last().title, QStringLiteral("Delete Existing Table"));
        QCOMPARE(prompter.last().text,
                 QStringLiteral("The table 'matings' already exists, do you want to replace it "
                                "with a new, empty table?"));
        QCOMPARE(prompter.last().icon, Prompter::Icon::Question);
        QCOMPARE(prompter.last().buttons, Prompter::Buttons::YesNo);
        // No is the default answer, so dismissing the question keeps the existing table.
        QCOMPARE(prompter.last().defaultAnswer, Prompter::Answer::No);
        QCOMPARE(settings.matingsTableMode, MatingsTableMode::CreateNew);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM matings")).at(0).at(0).toInt(), 1);

        prompter.queueAnswer(Prompter::Answer::Yes);
        result = MatingsTables::makeMatTable(db, settings, prompter);
        // A confirmed replace reports Confirmed rather than Done. appendToTableLists stays false
        // because the name is already listed, so it is not added twice.
        QCOMPARE(result.code, Outcome::Confirmed);
        QVERIFY(!result.appendToTableLists);
        QCOMPARE(db.tableNames(), QStringList{"matings"});
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM matings")).at(0).at(0).toInt(), 0);
        QCOMPARE(settings.matingsTableMode, MatingsTableMode::OpenExisting);
    }

    // A new matings table with the genetics table's name is refused even with Yes queued, so the
    // outcome cannot depend on the answer.
    void geneticsTableIsNeverReplaced() {
        ScratchDatabase scratch(QStringLiteral("sqlite"));
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("animals"), {{"ID", "Text"}});
        db.addRecord(QStringLiteral("animals"), {{"ID", "A"}});
        DatabaseSettings settings;
        settings.geneticsTable = QStringLiteral("animals");
        settings.newMatingsTableName = QStringLiteral("animals");
        ScriptedPrompter prompter;
        prompter.queueAnswer(Prompter::Answer::Yes);
        QCOMPARE(MatingsTables::makeMatTable(db, settings, prompter).code, Outcome::NotDone);
        // One column and one row left means the genetics table was neither dropped nor rebuilt.
        QCOMPARE(db.columns(QStringLiteral("animals")).size(), 1);
        QCOMPARE(db.query(QStringLiteral("SELECT count(*) FROM animals")).at(0).at(0).toInt(), 1);
    }

    // A name that differs from an existing table only in letter case is a new name to Pairloom,
    // but SQLite refuses it: the failure is reported and nothing changes.
    void engineRefusalIsReported() {
        // The clash is only in letter case, so no replace question is asked; the single prompt
        // shown is the error.
        ScratchDatabase scratch(QStringLiteral("sqlite"));
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("matings"), {{"x", "Text"}});
        DatabaseSettings settings;
        settings.matingsTableMode = MatingsTableMode::CreateNew;
        settings.newMatingsTableName = QStringLiteral("MATINGS");
        ScriptedPrompter prompter;
        QCOMPARE(MatingsTables::makeMatTable(db, settings, prompter).code, Outcome::NotDone);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.last().title, QStringLiteral("Error"));
        // Only the fixed prefix and phrase are checked, since the rest of the text carries the
        // engine's own message.
        QVERIFY(prompter.last().text.startsWith(QLatin1String("Error #  ")));
        QVERIFY(prompter.last().text.contains(QLatin1String("was generated by Pairloom database")));
        QCOMPARE(db.tableNames(), QStringList{"matings"});
        // The mode stays CreateNew after the failure, so the user can correct the name and try
        // again.
        QCOMPARE(settings.matingsTableMode, MatingsTableMode::CreateNew);
    }

    void missingNonoptIsCreated_data() { addEngineColumn(); }
    // With no matings_nonopt table, checkTable fails until checkMatingsNonopt creates one. The
    // created layout is the matings layout without the two Released columns and Comments: 16
    // columns.
    void missingNonoptIsCreated() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        DatabaseSettings settings;
        ScriptedPrompter prompter;
        QVERIFY(!MatingsTables::checkTable(db, settings));
        QVERIFY(MatingsTables::checkMatingsNonopt(db, settings, prompter));
        QVERIFY(MatingsTables::checkTable(db, settings));
        const QList<ColumnInfo> cols = db.columns(QStringLiteral("matings_nonopt"));
        QStringList names;
        for (const ColumnInfo& c : cols)
            names << c.name;
        QCOMPARE(names,
                 (QStringList{"Batch", "Family", "Dam", "Dam_Pop", "Dam_Cohort", "Dam_Scored_Loci",
                              "Sire", "Sire_Pop", "Sire_Cohort", "Sire_Scored_Loci", "Metric",
                              "Relatedness", "Mating_Design", "Optimized", "Date", "Time"}));
        // The created table passes its own verification, without a word.
        QVERIFY(MatingsTables::checkMatingsNonopt(db, settings, prompter));
        QVERIFY(prompter.shown().isEmpty());
        // Running the check a second time neither prompts nor adds a table, so it is repeatable.
        QCOMPARE(db.tableNames(), QStringList{"matings_nonopt"});
    }

    // An existing "matings_nonopt" is verified by column position and type only.
    void existingNonoptVerified_data() {
        // Each row gives the column definitions to create, and for a failing case the column name
        // and position the message must name.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<ColumnDef>>("columns");
        QTest::addColumn<QString>("failingColumn"); // empty: passes
        QTest::addColumn<int>("failingPosition");
        for (const QString& e : testEngines()) {
            const QList<ColumnDef> base = MatingsTables::nonoptTableDefinition();
            // newRow returns a reference, so the lambda returns its address and each row is filled
            // with *row(...) << ....
            const auto row = [&e](const char* name) {
                return &(QTest::newRow(qPrintable(e + QLatin1Char(' ') + QLatin1String(name)))
                         << e);
            };
            auto cols = base;
            // Index 11 is Relatedness in this layout, and Double is accepted there just as Single
            // is.
            cols[11].typeName = QStringLiteral("Double");
            *row("double relatedness passes") << cols << QString() << -1;
            cols = base;
            cols[0].typeName = QStringLiteral("Integer");
            *row("integer batch fails") << cols << QStringLiteral("Batch") << 0;
            cols = base;
            // Batch accepts neither Integer nor AutoNumber; the message for position 0 asks for
            // long integer.
            cols[0].typeName = QStringLiteral("AutoNumber");
            *row("autonumber batch fails") << cols << QStringLiteral("Batch") << 0;
            cols = base;
            // Columns after Time are not checked, whatever their types.
            cols.append({QStringLiteral("Extra"), QStringLiteral("Yes/No")});
            cols.append({QStringLiteral("More"), QStringLiteral("Long Integer")});
            *row("extra columns after Time pass") << cols << QString() << -1;
            cols = base;
            // Every name is changed and the types at 1 and 4 are swapped for other accepted ones,
            // yet the table passes, because only position and type count.
            for (ColumnDef& c : cols)
                c.name = QStringLiteral("renamed ") + c.name;
            cols[1].typeName = QStringLiteral("Text (fixed width)");
            cols[4].typeName = QStringLiteral("Decimal");
            *row("names are not compared") << cols << QString() << -1;
            *row("fewer columns pass") << base.mid(0, 5) << QString() << -1;
            cols = base;
            // Both 3 and 14 are wrong, but only the first, Dam_Pop at 3, is reported.
            cols[3].typeName = QStringLiteral("Long Integer");
            cols[14].typeName = QStringLiteral("Text");
            *row("first wrong column only") << cols << QStringLiteral("Dam_Pop") << 3;
            cols = base;
            cols[11].typeName = QStringLiteral("Long Integer");
            *row("long relatedness fails") << cols << QStringLiteral("Relatedness") << 11;
            cols = base;
            cols[15].typeName = QStringLiteral("Text");
            *row("text time fails") << cols << QStringLiteral("Time") << 15;
        }
    }
    void existingNonoptVerified() {
        QFETCH(QString, engine);
        QFETCH(QList<ColumnDef>, columns);
        QFETCH(QString, failingColumn);
        QFETCH(int, failingPosition);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("matings_nonopt"), columns);
        DatabaseSettings settings;
        ScriptedPrompter prompter;
        const bool ok = MatingsTables::checkMatingsNonopt(db, settings, prompter);
        // A table fails exactly when the row names a failing column.
        QCOMPARE(ok, failingColumn.isEmpty());
        // The column count is unchanged after the check, so a failing table is neither altered nor
        // recreated.
        QCOMPARE(db.columns(QStringLiteral("matings_nonopt")).size(), columns.size());
        if (ok) {
            QVERIFY(prompter.shown().isEmpty());
            return;
        }
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.last().title, QStringLiteral("Wrong Data Type"));
        QCOMPARE(prompter.last().icon, Prompter::Icon::Information);
        // The expected text comes from nonoptWrongTypeMessage, so this compares the chosen
        // position and name rather than the wording.
        QCOMPARE(prompter.last().text,
                 MatingsTables::nonoptWrongTypeMessage(failingPosition, failingColumn));
    }

    // SQLite takes "Matings_Nonopt" for "matings_nonopt" and so does the check; on PostgreSQL
    // they are two tables and the missing one is created.
    void nonoptLookupFollowsTheEngine_data() { addEngineColumn(); }
    // A table named "Matings_Nonopt" is created before the check runs for "matings_nonopt".
    // Whether it counts as that table depends on the engine's name matching.
    void nonoptLookupFollowsTheEngine() {
        QFETCH(QString, engine);
        ScratchDatabase scratch(engine);
        MatingDatabase db;
        db.open(scratch.location());
        db.createTable(QStringLiteral("Matings_Nonopt"), MatingsTables::nonoptTableDefinition());
        DatabaseSettings settings;
        ScriptedPrompter prompter;
        QVERIFY(MatingsTables::checkMatingsNonopt(db, settings, prompter));
        QVERIFY(prompter.shown().isEmpty());
        if (engine == QLatin1String("sqlite")) {
            QCOMPARE(db.tableNames(), QStringList{"Matings_Nonopt"});
            // Writing through settings.matingsNonoptTable and getting 16 columns shows the
            // settings now address the existing mixed-case table.
            db.addRecord(settings.matingsNonoptTable, {{"Batch", 1}});
            QCOMPARE(db.columns(settings.matingsNonoptTable).size(), 16);
        } else {
            QCOMPARE(db.tableNames(), (QStringList{"Matings_Nonopt", "matings_nonopt"}));
        }
    }

    // The required type word is picked by position alone. Passing "R" at 11 shows the name only
    // goes into the text.
    void wrongTypeMessageText() {
        QCOMPARE(MatingsTables::nonoptWrongTypeMessage(0, QStringLiteral("Batch")),
                 QStringLiteral("For the 'matings_nonopt' table, the data type for 'Batch' must "
                                "be long integer. To resolve this issue, your options are\n\n"
                                "1) Rename the table to something besides 'mating_nonopt'\n"
                                "2) Change the data type of this field in Access\n"
                                "3) Delete the 'matings_nonopt' table from the Access database"));
        QVERIFY(MatingsTables::nonoptWrongTypeMessage(13, QStringLiteral("Optimized"))
                    .contains(QLatin1String("'Optimized' must be text. To resolve")));
        QVERIFY(MatingsTables::nonoptWrongTypeMessage(11, QStringLiteral("R"))
                    .contains(QLatin1String("'R' must be long single. To resolve")));
        QVERIFY(MatingsTables::nonoptWrongTypeMessage(14, QStringLiteral("Date"))
                    .contains(QLatin1String("'Date' must be date/time. To resolve")));
    }

    void engineFailureFailsVerification() {
        // With no database open, the check reports an error prompt and returns false rather than
        // creating anything.
        MatingDatabase db; // nothing open
        DatabaseSettings settings;
        ScriptedPrompter prompter;
        QVERIFY(!MatingsTables::checkMatingsNonopt(db, settings, prompter));
        QCOMPARE(prompter.last().title, QStringLiteral("Error"));
    }
};

// No GUI is needed, because ScriptedPrompter records prompts instead of showing them. The moc
// include is required because the Q_OBJECT test class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestMatingsTables)
#include "tst_matingstables.moc"
