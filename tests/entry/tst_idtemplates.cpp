/*
 * Exercises IdTemplates and its two TypedEntryList members, templates and prefixes, without any
 * widgets. The tests cover matching an ID against a pattern, how leaving the edit box adds entries
 * and moves the current index, and clearing through a ScriptedPrompter whose answer is queued
 * beforehand. They also cover writing and reading the list files in a SettingsFolder. Every slot
 * builds its own objects, and the file tests write into a QTemporaryDir, so no state passes from
 * one slot to the next. As the byte tests show, a list file holds a switch line, a line with the
 * last entry index, the entries and then the saved current text, each line ended by CRLF.
 */
#include "database/settings/SettingsFolder.h"
#include "entry/IdTemplates.h"

#include "ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is a Qt Test function, and a slot with a _data twin runs once per row that the
// twin adds.
class TestIdTemplates : public QObject {
    Q_OBJECT

private slots:
    void checkTemplate_data();
    void checkTemplate();
    void noSelectionMatchesEverything();
    void leavingTheBox();
    void clearAsksAndEmpties_data();
    void clearAsksAndEmpties();
    void filesRoundTrip_data();
    void filesRoundTrip();
    void emptyTickedListIsThreeLines();
    void readsOlderPaddedFile();
    void emptySavedTextSelectsNoEmptyEntry();
    void missingOrDamagedFileResets_data();
    void missingOrDamagedFileResets();
    void clearWithoutSaveKeepsFile();
    void prefixInUse();
};

// The rows fix the matching rules: lengths must be equal, literal characters must match exactly
// and case-sensitively, and '#' takes letters as well as digits.
void TestIdTemplates::checkTemplate_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("matches");
    // The 15-character ID is one longer than the 14-character template, and that alone makes it
    // fail, because the same text without its last digit matches.
    QTest::newRow("pit tag") << "###.##########"
                             << "985.1200001234A" << false; // 15 chars
    // The final 'A' sits on a '#' and still matches, so '#' is not limited to digits.
    QTest::newRow("pit tag exact") << "###.##########"
                                   << "985.120000123A" << true;
    QTest::newRow("wrong separator") << "###.##########"
                                     << "985-120000123A" << false;
    QTest::newRow("too short") << "###.##########"
                               << "985.12" << false;
    QTest::newRow("literal letters") << "AB##"
                                     << "AB12" << true;
    // Literal letters are compared by case: 'ab' in the template never accepts 'AB' in the ID.
    QTest::newRow("lower case never matches upper id") << "ab##"
                                                       << "AB12" << false;
    QTest::newRow("empty template, empty id") << ""
                                              << "" << true;
}

// Checks the static matcher and also the instance check after the pattern is put in force the way
// a user would enter it, by typing it and leaving the box. The two results must agree.
void TestIdTemplates::checkTemplate() {
    QFETCH(QString, pattern);
    QFETCH(QString, id);
    QFETCH(bool, matches);
    IdTemplates t;
    t.templates().setOn(true);
    t.templates().setCurrentText(pattern);
    t.templates().leaveBox();
    // An empty pattern is not added when the box is left, so no template is in force and the
    // instance check is skipped for that row.
    if (!pattern.isEmpty())
        QVERIFY(t.templateInForce());
    QCOMPARE(IdTemplates::matchesTemplate(id, pattern), matches);
    if (!pattern.isEmpty())
        QCOMPARE(t.checkTemplate(id), matches);
}

// With the switch on but no entry selected, nothing is in force, and checkTemplate then accepts
// any ID.
void TestIdTemplates::noSelectionMatchesEverything() {
    IdTemplates t;
    t.templates().setOn(true);
    QVERIFY(!t.templateInForce());
    QVERIFY(t.checkTemplate("ANYTHING"));
}

// leaveBox appends a new, non-empty text and selects it. After "A##" and then "B##", the list
// holds both and index 1 is current.
void TestIdTemplates::leavingTheBox() {
    TypedEntryList list;
    list.setOn(true);
    list.setCurrentText("A##");
    list.leaveBox();
    list.setCurrentText("B##");
    list.leaveBox();
    QCOMPARE(list.entries(), (QStringList{"A##", "B##"}));
    QCOMPARE(list.currentIndex(), 1);
    // A text already in the list adds nothing and does not put that entry in force.
    list.setCurrentText("A##");
    // Editing the text alone drops the selection before the box is even left.
    QCOMPARE(list.currentIndex(), -1);
    list.leaveBox();
    QCOMPARE(list.entries().size(), 2);
    QCOMPARE(list.currentIndex(), -1);
    // Only an explicit select puts an existing entry back in force.
    list.select(0);
    QCOMPARE(list.currentIndex(), 0);
    // An empty box adds nothing.
    list.setCurrentText("");
    list.leaveBox();
    QCOMPARE(list.entries().size(), 2);
    // Emptying the text also leaves no entry selected.
    QCOMPARE(list.currentIndex(), -1);
}

// Runs both lists against both answers, so the prompt wording and the emptying are checked for
// templates and for prefixes.
void TestIdTemplates::clearAsksAndEmpties_data() {
    QTest::addColumn<bool>("templates");
    QTest::addColumn<bool>("yes");
    QTest::newRow("templates yes") << true << true;
    QTest::newRow("templates no") << true << false;
    QTest::newRow("prefixes yes") << false << true;
    QTest::newRow("prefixes no") << false << false;
}

void TestIdTemplates::clearAsksAndEmpties() {
    QFETCH(bool, templates);
    QFETCH(bool, yes);
    IdTemplates t;
    // Picks the list under test by reference so the same steps drive either member.
    TypedEntryList& list = templates ? t.templates() : t.prefixes();
    list.setOn(true);
    list.setCurrentText("X#");
    list.leaveBox();
    ScriptedPrompter prompter;
    // Exactly one answer is queued, which matches the single question the clear call is expected
    // to ask.
    prompter.queueAnswer(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
    // The clear call returns true only when the answer was Yes.
    QCOMPARE(templates ? t.clearTemplates(prompter) : t.clearPrefixes(prompter), yes);
    QCOMPARE(prompter.shown().size(), 1);
    const auto& asked = prompter.last();
    QCOMPARE(asked.title,
             templates ? QString("Clear Template List") : QString("Clear Family ID Prefix List"));
    QCOMPARE(asked.text, templates ? QString("Would you like to remove all of the ID templates "
                                             "from the dropdown list?")
                                   : QString("Would you like to remove all of the Family ID "
                                             "prefixes from the dropdown list?"));
    QCOMPARE(asked.icon, Prompter::Icon::Question);
    QCOMPARE(asked.buttons, Prompter::Buttons::YesNo);
    // No is the default answer, so dismissing the question keeps the list.
    QCOMPARE(asked.defaultAnswer, Prompter::Answer::No);
    QCOMPARE(list.entries().isEmpty(), yes);
    // On No the single entry stays selected at index 0, where leaveBox put it.
    QCOMPARE(list.currentIndex(), yes ? -1 : 0);
    if (templates)
        QCOMPARE(t.templateInForce(), !yes);
}

// Each row gives the switch state, the entries loaded from file values, the index to select and an
// optional text typed over the selection.
void TestIdTemplates::filesRoundTrip_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed"); // text typed after selecting, not left
    QTest::newRow("off, empty") << false << QStringList{} << -1 << "";
    QTest::newRow("on, two, second selected") << true << QStringList{"###.##", "AB#"} << 1 << "";
    // Commas, surrounding blanks, quotes, a number-like "-1", an empty entry and an embedded
    // newline are all expected back unchanged after saving and reading.
    QTest::newRow("odd values") << true
                                << QStringList{"a, b", "  blank ", "\"q\"", "-1", "", "x\ny"} << 2
                                << "";
    QTest::newRow("duplicates from file kept") << true << QStringList{"A", "A"} << 1 << "";
    QTest::newRow("typed text not in list") << true << QStringList{"A"} << 0 << "B";
}

// Builds both lists the same way, saves both to one folder and reads them into a fresh
// IdTemplates. The switch, the enabled state, the entries and the selection must all survive.
void TestIdTemplates::filesRoundTrip() {
    QFETCH(bool, on);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QTemporaryDir dir;
    SettingsFolder folder(dir.path());
    IdTemplates out;
    for (TypedEntryList* list : {&out.templates(), &out.prefixes()}) {
        // The values take the file's shape: the switch "0", the last index (entries.size() - 1, so
        // -1 when there are none), the entries, and an empty saved text.
        QVERIFY(list->fromFileValues(QStringList{"0", QString::number(entries.size() - 1)} +
                                     entries + QStringList{""}));
        list->setOn(on);
        // In the empty row, selected is -1, which selects nothing.
        list->select(selected);
        // Typed text replaces the box text after the selection, so it is what gets saved as the
        // current text.
        if (!typed.isEmpty())
            list->setCurrentText(typed);
    }
    QVERIFY(out.saveTemplates(folder));
    QVERIFY(out.savePrefixes(folder));

    IdTemplates in;
    QVERIFY(in.importTemplates(folder));
    QVERIFY(in.importPrefixes(folder));
    for (const TypedEntryList* list : {&in.templates(), &in.prefixes()}) {
        // The enabled state of the controls follows the switch after reading.
        QCOMPARE(list->isOn(), on);
        QCOMPARE(list->controlsEnabled(), on);
        QCOMPARE(list->entries(), entries);
        // The saved text selects the first equal entry; a text in no entry selects nothing.
        const int expected = typed.isEmpty() ? int(entries.indexOf(entries.value(selected))) : -1;
        // In "duplicates from file kept", selected is 1 and entries.value(1) is "A", which indexOf
        // finds at 0, so the reloaded list selects index 0. In "typed text not in list", the saved
        // "B" is in no entry, so the result is -1.
        QCOMPARE(list->currentIndex(), selected < 0 ? -1 : expected);
    }
}

// A list that is switched on but empty must save as three lines and read back as on, empty and
// with nothing in force.
void TestIdTemplates::emptyTickedListIsThreeLines() {
    QTemporaryDir dir;
    SettingsFolder folder(dir.path());
    IdTemplates t;
    t.templates().setOn(true);
    QVERIFY(t.saveTemplates(folder));
    QFile file(folder.filePath("template_settings.plf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The three lines are the switch 1, the count -1 for no entries and the empty current text,
    // each ended by CRLF.
    QCOMPARE(file.readAll(), QByteArray("1\r\n-1\r\n\r\n"));
    IdTemplates back;
    QVERIFY(back.importTemplates(folder));
    QVERIFY(back.templates().isOn());
    QVERIFY(back.templates().entries().isEmpty());
    QVERIFY(!back.templateInForce());
}

void TestIdTemplates::readsOlderPaddedFile() {
    // Older files padded numbers with blanks and ended lines with LF only on some copies.
    TypedEntryList list;
    // Blanks around the numbers are accepted. The count 1 is the last index, so two entries are
    // read, and the third line "B##" is the saved text, which selects index 1.
    QVERIFY(IdTemplates::readListBytes(" 1 \n 1 \nA##\nB##\nB##\n", &list));
    QVERIFY(list.isOn());
    QCOMPARE(list.entries(), (QStringList{"A##", "B##"}));
    QCOMPARE(list.currentIndex(), 1);
}

void TestIdTemplates::emptySavedTextSelectsNoEmptyEntry() {
    // An empty entry in force would be a template no ID matches.
    TypedEntryList list;
    // The two entries are "A#" and "", followed by an empty saved text. Although that text equals
    // the second entry, no index is selected, unlike the first-equal rule seen in filesRoundTrip.
    QVERIFY(IdTemplates::readListBytes("1\r\n1\r\nA#\r\n\r\n\r\n", &list));
    QCOMPARE(list.entries(), (QStringList{"A#", ""}));
    QCOMPARE(list.currentIndex(), -1);
}

void TestIdTemplates::missingOrDamagedFileResets_data() {
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    // The count 2 asks for three entries, but only "A" and "B" follow, with no saved-text line.
    QTest::newRow("truncated") << QByteArray("1\r\n2\r\nA\r\nB\r\n");
    QTest::newRow("count not a number") << QByteArray("1\r\nx\r\nA\r\n");
    // The count is far beyond the number of lines present.
    QTest::newRow("absurd count") << QByteArray("1\r\n2147483647\r\nA\r\n\r\n");
    QTest::newRow("count below -1") << QByteArray("1\r\n-5\r\n\r\n");
    // Only 0 and 1 are accepted as the switch value.
    QTest::newRow("switch 2") << QByteArray("2\r\n-1\r\n\r\n");
    // The explicit length keeps the embedded NUL in the bytes written.
    QTest::newRow("nul") << QByteArray("1\r\n-1\r\n\0\r\n", 10);
    QTest::newRow("only switch") << QByteArray("1\r\n");
}

// Before the import, the list holds an entry "OLD" that is in force, so the checks afterwards show
// that a failed read resets the list instead of leaving the earlier state.
void TestIdTemplates::missingOrDamagedFileResets() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    SettingsFolder folder(dir.path());
    if (!bytes.isEmpty()) {
        QFile file(folder.filePath("template_settings.plf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    IdTemplates t;
    t.templates().setOn(true);
    t.templates().setCurrentText("OLD");
    t.templates().leaveBox();
    // The Result tests false on failure and carries an error text.
    const Result read = t.importTemplates(folder);
    QVERIFY(!read);
    QVERIFY(!t.templates().isOn());
    QVERIFY(!t.templates().controlsEnabled());
    QVERIFY(t.templates().entries().isEmpty());
    QVERIFY(t.templates().currentText().isEmpty());
    // With no file there is nothing to set aside, so the rest applies only to damaged files.
    if (bytes.isEmpty())
        return;

    // A damaged file is kept aside, so the next save does not overwrite it, and this is said
    // once: the next start finds no file.
    const QString aside = folder.filePath("template_settings.plf.damaged");
    // The error message names the set-aside path in the platform's native separators.
    QVERIFY2(read.error.contains(QDir::toNativeSeparators(aside)), qPrintable(read.error));
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    // Saving writes a new template_settings.plf, while the .damaged copy keeps the original bytes.
    QVERIFY(t.saveTemplates(folder));
    QVERIFY(kept.seek(0));
    QCOMPARE(kept.readAll(), bytes);
    IdTemplates next;
    // A fresh import now succeeds on the file that was just saved.
    QVERIFY(next.importTemplates(folder));
}

void TestIdTemplates::clearWithoutSaveKeepsFile() {
    QTemporaryDir dir;
    SettingsFolder folder(dir.path());
    IdTemplates t;
    t.templates().setOn(true);
    t.templates().setCurrentText("A#");
    t.templates().leaveBox();
    QVERIFY(t.saveTemplates(folder));
    ScriptedPrompter prompter;
    prompter.queueAnswer(Prompter::Answer::Yes);
    // Clearing changes only the list in memory. The file written before stays as it was until the
    // next save.
    QVERIFY(t.clearTemplates(prompter));
    // The program ends without a Proceed: the next start reads the old list.
    IdTemplates next;
    QVERIFY(next.importTemplates(folder));
    QCOMPARE(next.templates().entries(), QStringList{"A#"});
    QVERIFY(next.templateInForce());
}

// familyIdPrefix returns the box text only while the prefix switch is on, even if the text was
// never added as an entry.
void TestIdTemplates::prefixInUse() {
    IdTemplates t;
    t.prefixes().setCurrentText("PX-");
    QCOMPARE(t.familyIdPrefix(), QString()); // switch off
    t.prefixes().setOn(true);
    QCOMPARE(t.familyIdPrefix(), QString("PX-")); // typed, not yet an entry
    t.prefixes().setCurrentText("");
    // An empty box gives an empty prefix even with the switch on.
    QCOMPARE(t.familyIdPrefix(), QString());
}

// No widgets are needed, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestIdTemplates)
#include "tst_idtemplates.moc"
