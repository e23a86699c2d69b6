/*
 * Exercises ColumnRules, which checks and fills the column choices on the database settings
 * screen. Each test builds a fresh DatabaseSettings, DatabaseScreenState and ScriptedPrompter and
 * hands them to ColumnRules. It then calls a select, loci, toggle or fill method and reads back
 * three things: what the rules stored in the settings, which messages the prompter recorded, and
 * which widget the state asks to focus. The tables of accepted types, messages and widget names
 * are written out here independently, so the rules' own tables are checked against a separate
 * copy. The tests expect wrong types to be reported only while the state is visible, while a
 * duplicate is reported even when hidden, though then without a focus request.
 */
#include "database/screens/DatabaseSettingsDialog.h"
#include "database/settings/ColumnRules.h"
#include "database/settings/LociWarningLink.h"

#include "ScriptedPrompter.h"

#include <QtTest>

namespace {

// Every type name a column can carry, plus an empty name: 21 entries in all. columnsOfEveryType
// turns each entry into one column whose position is its index here, so indexOf on this list gives
// a column position; for example "Text" is at index 10 and "Double" at 7.
const QStringList allTypeNames{
    "Yes/No", "Byte",       "Integer",   "Long Integer", "AutoNumber", "Currency",
    "Single", "Double",     "Date/Time", "Binary",       "Text",       "Text (fixed width)",
    "Memo",   "Hyperlink",  "Decimal",   "Big Integer",  "Numeric",    "Float",
    "Time",   "Time Stamp", ""};

// The accepted sets, written out choice by choice.
const QStringList numeric{"Long Integer", "Single", "Double", "Decimal"};
// Only the two Text kinds count as text; "Memo" and "Hyperlink" are refused by every text rule.
const QStringList text{"Text", "Text (fixed width)"};
const QStringList yesNo{"Yes/No"};
// The numeric set without "Long Integer"; only the relatedness rule uses it.
const QStringList fraction{"Single", "Double", "Decimal"};
// Shared by the date and the time rules, so the separate "Time" type name is refused by both.
const QStringList dateTime{"Date/Time"};

// The messages are compared word for word with the prompter's text, so any change in the rules'
// wording must be made here too.
const QString numericMsg =
    "The data type for the field must be long integer, single, double, or decimal";
const QString textMsg = "The data type for the field must be text";
const QString yesNoMsg = "The data type for the field must be yes/no";
const QString fractionMsg = "The data type for the field must be single, double, or decimal";
const QString dateMsg = "The data type for the field must be date/time";

// One row per combo box: the widget's objectName, the field it sets, the types it takes and the
// message shown when a type is refused.
struct ChoiceRule {
    const char* control;
    // Cast straight to MatingsColumn, so the number must follow that enum's order; typeRules
    // compares the widget name for each number, so a misnumbered row fails there.
    int matings; // MatingsColumn, or -1 for cohortColumnCombo
    QStringList accepted;
    QString message;
};

// A row's index in this list is the rule number that typeRules_data stores. There are 20 rules:
// the matings fields 0 to 18, plus the cohort.
const QList<ChoiceRule> choiceRules{
    {"batchColumnCombo", 0, numeric, numericMsg},
    {"familyIdColumnCombo", 1, text, textMsg},
    {"damIdColumnCombo", 2, text, textMsg},
    {"damPopulationColumnCombo", 3, text, textMsg},
    {"damCohortColumnCombo", 4, numeric, numericMsg},
    {"damLociColumnCombo", 5, numeric, numericMsg},
    {"damReleasedColumnCombo", 6, yesNo, yesNoMsg},
    {"sireIdColumnCombo", 7, text, textMsg},
    {"sirePopulationColumnCombo", 8, text, textMsg},
    {"sireCohortColumnCombo", 9, numeric, numericMsg},
    {"sireLociColumnCombo", 10, numeric, numericMsg},
    {"sireReleasedColumnCombo", 11, yesNo, yesNoMsg},
    {"metricColumnCombo", 12, text, textMsg},
    {"relatednessColumnCombo", 13, fraction, fractionMsg},
    {"designColumnCombo", 14, text, textMsg},
    {"isOptimizedColumnCombo", 15, text, textMsg},
    {"dateColumnCombo", 16, dateTime, dateMsg},
    {"timeColumnCombo", 17, dateTime, dateMsg},
    {"commentsColumnCombo", 18, text, textMsg},
    {"cohortColumnCombo", -1, numeric, numericMsg},
};

// A table whose columns carry every type name once, in order.
QList<ColumnInfo> columnsOfEveryType() {
    QList<ColumnInfo> columns;
    // Each position is the list's size before the append, so positions run 0 to 20 in allTypeNames
    // order; the empty type yields a column named "col ".
    for (const QString& type : allTypeNames)
        columns.append({"col " + type, int(columns.size()), type});
    return columns;
}

// Warning link whose switch and minimum are plain fields that the test sets. lowerMinLoci records
// the new minimum so a test can see whether the rules lowered it, and the remaining overrides do
// nothing.
class FakeFlags : public LociWarningLink {
public:
    bool on = false;
    QString minimum;
    bool minLociWarningOn() const override { return on; }
    QString minLoci() const override { return minimum; }
    Result lowerMinLoci(const QString& loci, const SettingsFolder&) override {
        minimum = loci;
        return Result::done();
    }
    void recheckMinLoci(NoticeSink&) override {}
    bool percentileWarningOn() const override { return false; }
    void setCohortsBackEnabled(bool) override {}
};

// The objectName of the widget the screen focuses for the rules' request; empty when none.
QString focusedWidget(DatabaseScreenState& state) {
    // When no field was requested the result is false, and the empty name signals that no widget
    // would take focus.
    const auto field = state.takeFocusRequest();
    return field ? DatabaseSettingsDialog::widgetName(*field) : QString();
}

} // namespace

// Each _data slot feeds rows to the test slot of the same name; QtTest runs the test once per row.
class TestColumnRules : public QObject {
    Q_OBJECT

private slots:
    void typeRules_data();
    void typeRules();
    void laterDuplicateIsCleared();
    void wrongTypeAndDuplicateGivesTypeMessageOnly();
    void duplicateMessageAlsoWhenHidden();
    void clearedChoiceNeverConflicts();
    void lociAtEveryKeystroke_data();
    void lociAtEveryKeystroke();
    void lociIncongruence_data();
    void lociIncongruence();
    void switchesKeepTheirColumn();
    void columnsWithPairloomsNamesFillThemselves();
    void geneticsColumnsWithImportNamesFillThemselves_data();
    void geneticsColumnsWithImportNamesFillThemselves();
};

// Crosses every rule with every type name and both visibility states: 20 × 21 × 2 = 840 rows, each
// named like "batchColumnCombo Double shown".
void TestColumnRules::typeRules_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("visible");
    for (int r = 0; r < choiceRules.size(); ++r) {
        for (const QString& type : allTypeNames) {
            for (bool visible : {true, false}) {
                QTest::addRow("%s %s %s", choiceRules[r].control, qPrintable(type),
                              visible ? "shown" : "hidden")
                    << r << type << visible;
            }
        }
    }
}

// The choice must stand and be stored only when the type is in the rule's accepted list; otherwise
// the field stays cleared. A refusal must raise exactly one "Wrong Data Type" message and ask to
// focus that rule's combo, but only while the screen is visible.
void TestColumnRules::typeRules() {
    QFETCH(int, rule);
    QFETCH(QString, type);
    QFETCH(bool, visible);
    const ChoiceRule& r = choiceRules[rule];
    const bool accepted = r.accepted.contains(type);
    DatabaseSettings settings;
    DatabaseScreenState state;
    state.visible = visible;
    // Both tables get the same columns, so a position means the same type whichever table the rule
    // reads.
    state.matingsColumns = state.geneticsColumns = columnsOfEveryType();
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    const int position = int(allTypeNames.indexOf(type));
    bool stands = false;
    const ColumnRef* ref = nullptr;
    // Matings rows also check the widget name and the rules' own accepted list, so a mismatch
    // between either table and the rules fails before any selection.
    if (r.matings >= 0) {
        QCOMPARE(DatabaseSettingsDialog::widgetName(DatabaseField::of(MatingsColumn(r.matings))),
                 QString(r.control));
        QCOMPARE(ColumnRules::acceptedTypes(MatingsColumn(r.matings)), r.accepted);
        stands = rules.selectMatingsColumn(MatingsColumn(r.matings), position);
        ref = &settings.matingsColumn(MatingsColumn(r.matings));
    } else {
        // The cohort switch is turned on before selecting; this test never selects the cohort
        // column with the switch off.
        settings.useCohort = true;
        stands = rules.selectGeneticsColumn(GeneticsChoice::Cohort, position);
        ref = &settings.cohortColumn;
    }
    QCOMPARE(stands, accepted);
    // For example, batch with "Double" must store position 7 and the name "col Double", while
    // batch with "Text" must leave position -1 and an empty name.
    QCOMPARE(ref->position, accepted ? position : -1);
    QCOMPARE(ref->name, accepted ? "col " + type : QString());
    // An accepted choice, and a refusal while hidden, must leave neither a message nor a focus
    // request.
    if (accepted || !visible) {
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(focusedWidget(state).isEmpty());
        return;
    }
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.last().title, QString("Wrong Data Type"));
    QCOMPARE(prompter.last().text, r.message);
    QCOMPARE(prompter.last().icon, Prompter::Icon::Information);
    QCOMPARE(prompter.last().buttons, Prompter::Buttons::Ok);
    QCOMPARE(focusedWidget(state), QString(r.control));
}

// When two choices ask for one column, the earlier choice keeps it and the later one is refused
// and left unset. DamId takes the Text column at position 10, SireId then asks for 10, and the
// focus request must name sireIdColumnCombo.
void TestColumnRules::laterDuplicateIsCleared() {
    DatabaseSettings settings;
    DatabaseScreenState state;
    state.visible = true;
    state.matingsColumns = columnsOfEveryType();
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    const int textColumn = int(allTypeNames.indexOf("Text"));
    QVERIFY(rules.selectMatingsColumn(MatingsColumn::DamId, textColumn));
    QVERIFY(!rules.selectMatingsColumn(MatingsColumn::SireId, textColumn));
    QCOMPARE(settings.matingsColumn(MatingsColumn::DamId).position, textColumn);
    QVERIFY(!settings.matingsColumn(MatingsColumn::SireId).isSet());
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.last().title, QString("Column Already Being Used"));
    QCOMPARE(prompter.last().text,
             QString("Cannot select a column that is already selected for another field"));
    QCOMPARE(focusedWidget(state), QString("sireIdColumnCombo"));
    // The same holds whichever choices meet: the family ID after the metric.
    prompter.clear();
    // textColumn + 1 is "Text (fixed width)", which the text rules accept, so only the clash can
    // refuse FamilyId.
    QVERIFY(rules.selectMatingsColumn(MatingsColumn::Metric, textColumn + 1));
    QVERIFY(!rules.selectMatingsColumn(MatingsColumn::FamilyId, textColumn + 1));
    QCOMPARE(settings.matingsColumn(MatingsColumn::Metric).position, textColumn + 1);
    QCOMPARE(prompter.shown().size(), 1);
}

// Batch asks for a Text column that Comments already holds, so the choice is both the wrong type
// and a duplicate; only the type message may be recorded, and Comments keeps the column.
void TestColumnRules::wrongTypeAndDuplicateGivesTypeMessageOnly() {
    DatabaseSettings settings;
    DatabaseScreenState state;
    state.visible = true;
    state.matingsColumns = columnsOfEveryType();
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    const int textColumn = int(allTypeNames.indexOf("Text"));
    QVERIFY(rules.selectMatingsColumn(MatingsColumn::Comments, textColumn));
    QVERIFY(!rules.selectMatingsColumn(MatingsColumn::Batch, textColumn));
    QCOMPARE(prompter.titles(), QStringList{"Wrong Data Type"});
    QCOMPARE(settings.matingsColumn(MatingsColumn::Comments).position, textColumn);
}

// visible is left at its default here. Date and Time both take "Date/Time", so only the clash
// refuses Time: the message still appears, but no widget is asked to take focus.
void TestColumnRules::duplicateMessageAlsoWhenHidden() {
    DatabaseSettings settings;
    DatabaseScreenState state;
    state.matingsColumns = columnsOfEveryType();
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    const int dateColumn = int(allTypeNames.indexOf("Date/Time"));
    QVERIFY(rules.selectMatingsColumn(MatingsColumn::Date, dateColumn));
    QVERIFY(!rules.selectMatingsColumn(MatingsColumn::Time, dateColumn));
    QCOMPARE(prompter.titles(), QStringList{"Column Already Being Used"});
    QVERIFY(focusedWidget(state).isEmpty());
}

// Position -1, and 999 in a table of 21 columns, both return false without a message. Two choices
// at -1 do not clash with each other, and DamId ends equal to a default ColumnRef.
void TestColumnRules::clearedChoiceNeverConflicts() {
    DatabaseSettings settings;
    DatabaseScreenState state;
    state.matingsColumns = columnsOfEveryType();
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    QVERIFY(!rules.selectMatingsColumn(MatingsColumn::Batch, -1));
    QVERIFY(!rules.selectMatingsColumn(MatingsColumn::FamilyId, -1));
    QVERIFY(!rules.selectMatingsColumn(MatingsColumn::DamId, 999));
    QVERIFY(prompter.shown().isEmpty());
    QCOMPARE(settings.matingsColumn(MatingsColumn::DamId), ColumnRef());
}

// Each row gives the entry's text after each edit, and what the rule must leave shown. Halves
// round to even (3.5 gives 4 and 2.5 gives 2), an exponent is read as a number ("1e2" gives 100),
// and 2147483647 passes while 3000000000 is refused. A refused entry is emptied rather than set
// back to its previous text ("4-" gives ""). An emptied entry passes without a message.
void TestColumnRules::lociAtEveryKeystroke_data() {
    QTest::addColumn<QStringList>("typed"); // the entry's text after each keystroke or paste
    QTest::addColumn<QStringList>("shown"); // what the entry shows after the rule
    // The count of "Input Error" messages over the whole row, not per keystroke.
    QTest::addColumn<int>("messages");
    QTest::newRow("minus typed first") << QStringList{"-"} << QStringList{""} << 1;
    QTest::newRow("decimal point undone") << QStringList{"1", "1."} << QStringList{"1", "1"} << 0;
    QTest::newRow("3.5 pasted") << QStringList{"3.5"} << QStringList{"4"} << 0;
    QTest::newRow("2.5 to even") << QStringList{"2.5"} << QStringList{"2"} << 0;
    QTest::newRow("7.0") << QStringList{"7.0"} << QStringList{"7"} << 0;
    QTest::newRow("12 typed") << QStringList{"1", "12"} << QStringList{"1", "12"} << 0;
    QTest::newRow("emptied") << QStringList{"5", ""} << QStringList{"5", ""} << 0;
    QTest::newRow("letters") << QStringList{"a"} << QStringList{""} << 1;
    QTest::newRow("minus after digit") << QStringList{"4", "4-"} << QStringList{"4", ""} << 1;
    QTest::newRow("small negative rounds to 0") << QStringList{"-0.4"} << QStringList{"0"} << 0;
    QTest::newRow("-1 refused") << QStringList{"-1"} << QStringList{""} << 1;
    QTest::newRow("too large for 32 bits") << QStringList{"3000000000"} << QStringList{""} << 1;
    QTest::newRow("largest 32-bit") << QStringList{"2147483647"} << QStringList{"2147483647"} << 0;
    QTest::newRow("exponent") << QStringList{"1e2"} << QStringList{"100"} << 0;
}

// After each step the returned text must equal lociCount in the settings, and feeding it back must
// return it unchanged.
void TestColumnRules::lociAtEveryKeystroke() {
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    QFETCH(int, messages);
    DatabaseSettings settings;
    DatabaseScreenState state;
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QString now = rules.acceptLociText(typed[i]);
        QCOMPARE(now, shown[i]);
        QCOMPARE(settings.lociCount, shown[i]);
        // The replaced text passes the rule again unchanged.
        QCOMPARE(rules.acceptLociText(now), now);
    }
    QCOMPARE(prompter.shown().size(), messages);
    for (const auto& m : prompter.shown()) {
        QCOMPARE(m.title, QString("Input Error"));
        QCOMPARE(m.text, QString("Please enter an integer greater than or equal to 0"));
    }
    // Focus is checked only when a message was raised; rows without one do not test the focus
    // request.
    if (messages)
        QCOMPARE(focusedWidget(state), QString("lociEdit"));
}

// The message is expected only when the warning is on, a minimum is set, loci are given and they
// are below the minimum. "8 below 10" expects it although "8" sorts after "10" as text, so the
// comparison must be numeric.
void TestColumnRules::lociIncongruence_data() {
    QTest::addColumn<bool>("warningOn");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("loci");
    QTest::addColumn<bool>("message");
    QTest::newRow("8 below 10") << true << "10"
                                << "8" << true;
    QTest::newRow("12 above 10") << true << "10"
                                 << "12" << false;
    QTest::newRow("equal") << true << "10"
                           << "10" << false;
    QTest::newRow("warning off") << false << "10"
                                 << "8" << false;
    QTest::newRow("no minimum") << true << ""
                                << "8" << false;
    QTest::newRow("no loci") << true << "10"
                             << "" << false;
}

// acceptLociText stores the loci the way the entry does, and warnIfFewLoci then compares them with
// the link's minimum. The minimum must stay as set, and a null link must add no further message.
void TestColumnRules::lociIncongruence() {
    QFETCH(bool, warningOn);
    QFETCH(QString, minimum);
    QFETCH(QString, loci);
    QFETCH(bool, message);
    DatabaseSettings settings;
    DatabaseScreenState state;
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    FakeFlags flags;
    flags.on = warningOn;
    flags.minimum = minimum;
    rules.acceptLociText(loci);
    rules.warnIfFewLoci(&flags);
    QCOMPARE(prompter.shown().size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(prompter.last().title, QString("Loci Incongruence"));
        QVERIFY(prompter.last().text.startsWith("The number of loci specified here is lower"));
        QVERIFY(prompter.last().text.endsWith("if that warning is also checked."));
    }
    QCOMPARE(flags.minimum, minimum); // lowered only on saving
    rules.warnIfFewLoci(nullptr);     // warning settings not loaded: nothing to compare
    QCOMPARE(prompter.shown().size(), message ? 1 : 0);
}

// Turning the population switch off disables the choice and clears usePopulation but keeps the
// column at position 10, and the column is still there when the switch is turned back on. The
// cohort and flag switches enable their choices the same way.
void TestColumnRules::switchesKeepTheirColumn() {
    DatabaseSettings settings;
    DatabaseScreenState state;
    state.geneticsColumns = columnsOfEveryType();
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    rules.togglePop(true);
    QVERIFY(state.popChoiceEnabled);
    QVERIFY(rules.selectGeneticsColumn(GeneticsChoice::Population, 10));
    rules.togglePop(false);
    QVERIFY(!state.popChoiceEnabled);
    QVERIFY(!settings.usePopulation);
    QCOMPARE(settings.populationColumn.position, 10);
    rules.togglePop(true);
    QCOMPARE(settings.populationColumn.position, 10);
    rules.toggleCohort(true);
    rules.toggleFlag(true);
    QVERIFY(state.cohortChoiceEnabled && state.flagChoiceEnabled);
    // The genetics choices other than the cohort take any type.
    QVERIFY(rules.selectGeneticsColumn(GeneticsChoice::Flag, 0));
    QVERIFY(rules.selectGeneticsColumn(GeneticsChoice::UniqueId, 0));
    QVERIFY(prompter.shown().isEmpty());
}

// A matings table with Pairloom's own column names, in another order and letter case: every
// choice fills itself, except one whose column has a type the field does not take ("Batch" as
// text here) and one already chosen by the operator. Expected names: the columns Pairloom gives
// a matings table it creates, written out here.
void TestColumnRules::columnsWithPairloomsNamesFillThemselves() {
    // Each name's index is its column position. "Comments" at 0 is Memo, "Batch" at 18 is Text,
    // and "Notes" at 19 is the Text column the operator picks for Comments.
    const QStringList names{"Comments",
                            "Time",
                            "Date",
                            "Optimized",
                            "Mating_Design",
                            "Relatedness",
                            "Metric",
                            "Sire_Released",
                            "Sire_Scored_Loci",
                            "Sire_Cohort",
                            "Sire_Pop",
                            "SIRE",
                            "Dam_Released",
                            "Dam_Scored_Loci",
                            "Dam_Cohort",
                            "Dam_Pop",
                            "dam",
                            "Family",
                            "Batch",
                            "Notes"};
    // Lined up index by index with names.
    const QStringList types{"Memo",   "Date/Time", "Date/Time", "Text",         "Text",
                            "Double", "Text",      "Yes/No",    "Long Integer", "Long Integer",
                            "Text",   "Text",      "Yes/No",    "Long Integer", "Long Integer",
                            "Text",   "Text",      "Text",      "Text",         "Text"};
    DatabaseSettings settings;
    DatabaseScreenState state;
    for (int i = 0; i < names.size(); ++i)
        state.matingsColumns.append({names[i], i, types[i]});
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    QVERIFY(rules.selectMatingsColumn(MatingsColumn(18), 19)); // Comments: the operator's "Notes"
    // The fill must match "SIRE" and "dam" despite their letter case, skip Batch without a message
    // and leave the operator's Comments choice as it is.
    rules.fillMatingsColumnsByName();

    QCOMPARE(settings.matingsColumn(MatingsColumn(0)).isSet(), false); // "Batch" is text
    // Indexed by MatingsColumn number; entry 0 stands for Batch, which the loop below skips.
    const QStringList expected{"",
                               "Family",
                               "dam",
                               "Dam_Pop",
                               "Dam_Cohort",
                               "Dam_Scored_Loci",
                               "Dam_Released",
                               "SIRE",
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
                               "Notes"};
    // Each choice 1 to 18 must name the column of that name and point at its position; for
    // example, choice 7 gets "SIRE" at position 11.
    for (int c = 1; c < 19; ++c) {
        const ColumnRef& ref = settings.matingsColumn(MatingsColumn(c));
        QCOMPARE(ref.name, expected[c]);
        QCOMPARE(ref.position, int(names.indexOf(expected[c])));
    }
    QVERIFY(prompter.shown().isEmpty());
}

// A genetics table's columns as "name:type", and what the fill chooses (worked by hand from the
// names the genotype imports give: ID, Population, Sex, Cohort, <locus>_1/_2 pairs, Comments).
void TestColumnRules::geneticsColumnsWithImportNamesFillThemselves_data() {
    // In "imported", two _1/_2 pairs give loci "2" and the first locus is "Omy77_1", yet the
    // cohort stays unset even though a Long Integer "Cohort" column exists. In "partly", "x_2"
    // starts no pair, "a_1"/"A_2" is one pair, and "b_1" followed by "c_2" ends the run, so loci
    // is "1". "no pairs" leaves every choice unset and loci empty rather than "0".
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("expected"); // ID, Sex, first locus, comments, population, cohort
    QTest::addColumn<QString>("loci");
    QTest::newRow("imported") << QStringList{"ID:Text",
                                             "Population:Text",
                                             "Sex:Text",
                                             "Cohort:Long Integer",
                                             "Omy77_1:Long Integer",
                                             "Omy77_2:Long Integer",
                                             "Ssa85_1:Long Integer",
                                             "Ssa85_2:Long Integer",
                                             "Comments:Text"}
                              << QStringList{"ID", "Sex", "Omy77_1", "Comments", "Population", ""}
                              << "2";
    // Letter case ignored; the run of loci ends at a pair whose second column names another
    // locus.
    QTest::newRow("partly") << QStringList{"id:Text",  "SEX:Text", "Cohort:Text", "x_2:Text",
                                           "a_1:Text", "A_2:Text", "b_1:Text",    "c_2:Text"}
                            << QStringList{"id", "SEX", "a_1", "", "", ""} << "1";
    QTest::newRow("no pairs") << QStringList{"Tag:Text", "L1:Long Integer", "L2:Long Integer"}
                              << QStringList{"", "", "", "", "", ""} << "";
}

void TestColumnRules::geneticsColumnsWithImportNamesFillThemselves() {
    QFETCH(QStringList, columns);
    QFETCH(QStringList, expected);
    QFETCH(QString, loci);
    DatabaseSettings settings;
    DatabaseScreenState state;
    for (int i = 0; i < columns.size(); ++i) {
        // Each entry holds exactly one colon, so the split gives a name and a type.
        const QStringList nameType = columns[i].split(u':');
        state.geneticsColumns.append({nameType[0], i, nameType[1]});
    }
    ScriptedPrompter prompter;
    ColumnRules rules(settings, state, prompter);
    rules.fillGeneticsColumnsByName();

    for (int c = 0; c < expected.size(); ++c) {
        // Choices are read by GeneticsChoice number through the rules, so expected must follow
        // that enum's order for values 0 to 5.
        const ColumnRef& ref = rules.geneticsColumn(GeneticsChoice(c));
        QCOMPARE(ref.name, expected[c]);
        if (!expected[c].isEmpty())
            QCOMPARE(columns[ref.position].section(u':', 0, 0), expected[c]);
    }
    QCOMPARE(settings.lociCount, loci);
    // The population and cohort switches must be on exactly when their column was filled.
    QCOMPARE(settings.usePopulation, !expected[4].isEmpty());
    QCOMPARE(settings.useCohort, !expected[5].isEmpty());
    QVERIFY(prompter.shown().isEmpty());
}

QTEST_GUILESS_MAIN(TestColumnRules)
#include "tst_columnrules.moc"
