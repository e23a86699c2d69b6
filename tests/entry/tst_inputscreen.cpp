/*
 * Drives the Individual Input screen through its widgets, which are found by object name. The
 * tests check what the screen shows and, through a second database connection, what it writes.
 * Prompts come from a ScriptedPrompter that consumes queued answers and texts in order and records
 * what it showed. Modal dialogs the screen opens are handled by a zero-delay timer set just before
 * the action that opens them. Each test opens a fresh screen with openDemo or openFixture, init
 * empties the prompter and the board, and cleanup drops the screen before it closes the check
 * connection and the scratch database.
 */
#include "board/MatingBoard.h"
#include "database/settings/DemoDatabase.h"
#include "entry/TagRouter.h"
#include "entry/screens/AddIndividualDialogs.h"
#include "entry/screens/IndividualInputDialog.h"
#include "files/LineFile.h"
#include "pairing/MatingDesign.h"

#include "EntryFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Answer = Prompter::Answer;

namespace {

// Runs `action` on the modal dialog that the next event-loop turn finds open.
void onNextModal(std::function<void(QDialog*)> action) {
    // A zero-delay timer fires on the next turn of whichever event loop is running, which is the
    // modal dialog's own loop once it has opened. The lambda therefore runs while the dialog is
    // showing.
    QTimer::singleShot(0, [action] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // QVERIFY returns only from the lambda, so if no dialog is open the test is marked failed
        // and action is not called.
        QVERIFY(modal);
        action(modal);
    });
}

// Searches all descendants by object name. It warns with the name before returning null, so a
// renamed widget shows up in the log.
template <typename T>
T* child(QWidget* parent, const QString& name) {
    T* w = parent->findChild<T*>(name);
    if (!w)
        qWarning("no widget %s", qPrintable(name));
    return w;
}

// Sends a synthetic focus-out, so handlers that act on leaving a box run without moving real
// focus.
void leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

} // namespace

// The Individual Input screen on the demo database (reads) and on the small test tables of
// either engine (writes).
class TestInputScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by every screen a test opens, so init empties it before each test.
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;
    MatingBoard m_board;
    std::unique_ptr<ScratchDatabase> m_scratch;
    std::unique_ptr<IndividualInputDialog> m_screen;
    MatingDatabase m_check; // a second connection to look at what the screen wrote

    // Stores the settings in the member first and gives the screen that member rather than the
    // caller's object. Assigning m_screen destroys any screen opened earlier in the same test.
    IndividualInputDialog& openScreen(const DatabaseSettings& settings, const QString& folder) {
        m_settings = settings;
        m_screen =
            std::make_unique<IndividualInputDialog>(m_prompter, m_settings, SettingsFolder(folder));
        // A failure to attach the database is only logged, and the test goes on to the checks that
        // will then fail.
        if (const auto error = setDBase(m_screen->database(), m_settings))
            qWarning("setDBase: %s", qPrintable(error->report()));
        m_screen->prepare(m_board, MatingDesign::byIndex(0), 5, 5, true);
        m_screen->show();
        return *m_screen;
    }
    // The demo database with its settings, template in force.
    IndividualInputDialog& openDemo() {
        // m_dir lives as long as the test object, so the demo database is written once and reused
        // by later demo tests.
        const QString path = m_dir.filePath("demo.sqlite");
        if (!QFile::exists(path))
            DemoDatabase::write(path);
        const QString folder = m_dir.filePath("demo-settings");
        QDir().mkpath(folder);
        // The template file is rewritten on every open, so each demo test starts from the same
        // template settings.
        LineFile::writeValues(folder + "/template_settings.plf",
                              DemoDatabase::templateSettingsLines());
        m_check.open(path);
        return openScreen(DemoDatabase::settingsFor(path), folder);
    }
    // The test tables on `engine`, no template.
    IndividualInputDialog& openFixture(const QString& engine) {
        // Each fixture open makes a new scratch database on the given engine, replacing the one
        // before.
        m_scratch = std::make_unique<ScratchDatabase>(engine);
        m_check.open(m_scratch->location());
        // The test tables are created through the check connection before the screen connects to
        // the same location.
        EntryFixture::create(m_check);
        DatabaseSettings s = EntryFixture::settings();
        s.databasePath = m_scratch->location();
        const QString folder = m_dir.filePath("fixture-settings");
        QDir().mkpath(folder);
        return openScreen(s, folder);
    }
    // Pastes where into the query as SQL and returns the lowest matching ID, or an empty string
    // when no row matches.
    QString demoId(const QString& where) {
        const QList<DbRow> rows = m_check.query("SELECT \"ID\" FROM \"genetics\" WHERE " + where +
                                                " ORDER BY \"ID\" LIMIT 1");
        return rows.isEmpty() ? QString() : rows.first().value(0).toString();
    }
    template <typename T>
    T* find(const QString& name) {
        return child<T>(m_screen.get(), name);
    }
    // Focuses the ID box and clicks each key, so the box changes once per character as it would
    // under a user's typing.
    void type(const QString& text) {
        QLineEdit* box = find<QLineEdit>("individualIdEdit");
        box->setFocus();
        QTest::keyClicks(box, text);
    }

private slots:
    void init() {
        m_prompter.clear();
        m_board.clearAfterRecording();
    }
    // The screen goes first, then the check connection, then the scratch database it points at.
    void cleanup() {
        m_screen.reset();
        m_check.close();
        m_scratch.reset();
    }

    void controls() {
        IndividualInputDialog& s = openDemo();
        QCOMPARE(s.windowTitle(), QString("Individual Input"));
        QCOMPARE(find<QLabel>("designCaptionLabel")->text(), QString("1 to 1 Mating Design"));
        QCOMPARE(find<QPushButton>("proceedButton")->text(), QString("Proceed"));
        QCOMPARE(find<QCheckBox>("matingOptimizationCheck")->text(), QString("Optimize Matings"));
        QCOMPARE(find<QPushButton>("addCurrentIdButton")->toolTip(),
                 QString("Add the current ID to the first open female or male slot"));
        QCOMPARE(find<QLineEdit>("individualIdEdit")->toolTip(),
                 QString("Most recently scanned/entered individual ID"));
        QVERIFY(find<QLineEdit>("scannedTagEdit")->isHidden());
        // Both controls must exist, which shows the slot widgets are numbered at least up to these
        // suffixes.
        QVERIFY(find<QLineEdit>("femaleIdEdit_9") && find<QCheckBox>("useMaleCheck_10"));
        // The demo's settings put the PIT-tag template in force.
        QVERIFY(find<QCheckBox>("useTemplateCheck")->isChecked());
        QCOMPARE(find<QComboBox>("templateCombo")->currentText(), QString("###.##########"));
        QVERIFY(s.idTemplates().templateInForce());
        QVERIFY(!find<QComboBox>("familyIdPrefixCombo")->isEnabled());
    }

    // The query picks an unflagged female that appears as Dam in the matings table, and the second
    // and third queries read her record and count her matings as either parent.
    void knownIdTypedInLowerCase() {
        openDemo();
        const QString dam = m_check
                                .query("SELECT \"Dam\" FROM \"matings\" m JOIN \"genetics\" g ON "
                                       "g.\"ID\" = m.\"Dam\" WHERE g.\"Flag\" IS NULL AND "
                                       "upper(g.\"Sex\") IN ('F', 'FEMALE') LIMIT 1")
                                .first()
                                .value(0)
                                .toString();
        const DbRow record = m_check
                                 .query("SELECT \"Population\", \"Cohort\" FROM \"genetics\" "
                                        "WHERE \"ID\" = ?",
                                        {dam})
                                 .first();
        const int matings = m_check
                                .query("SELECT count(*) FROM \"matings\" WHERE \"Dam\" = ? OR "
                                       "\"Sire\" = ?",
                                       {dam, dam})
                                .first()
                                .value(0)
                                .toInt();
        QVERIFY(matings > 0);
        // Typed key by key: the template holds the lookup back until the ID is complete.
        type(dam.toLower());
        // No prompt was shown, so none of the partial IDs typed on the way was looked up as
        // missing.
        QCOMPARE(m_prompter.titles(), QStringList());
        // The box upper-cases what was typed.
        QCOMPARE(find<QLineEdit>("individualIdEdit")->text(), dam.toUpper());
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString("Female"));
        QCOMPARE(find<QLineEdit>("populationEdit")->text(), record.value(0).toString());
        QCOMPARE(find<QLineEdit>("cohortEdit")->text(), record.value(1).toString());
        QListWidget* prior = find<QListWidget>("priorMatingsList");
        QCOMPARE(prior->count(), matings);
        // Each prior-mating line is a dd/dd/dddd date, two spaces, then a single token with no
        // spaces.
        const QRegularExpression line("^\\d\\d/\\d\\d/\\d{4}  \\S+$");
        QVERIFY2(line.match(prior->item(0)->text()).hasMatch(), qPrintable(prior->item(0)->text()));
        // A partial ID empties the display again.
        QTest::keyClick(find<QLineEdit>("individualIdEdit"), Qt::Key_Backspace);
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString());
        QCOMPARE(prior->count(), 0);
    }

    void flagAndMissingSex() {
        openDemo();
        const QString flagged = demoId("\"Flag\" <> '' AND upper(\"Sex\") IN ('M', 'F')");
        // setText changes the box in one step, so the lookup runs once on the full ID.
        find<QLineEdit>("individualIdEdit")->setText(flagged);
        QCOMPARE(m_prompter.titles(), QStringList{"Flag Present"});
        QCOMPARE(m_prompter.last().icon, Prompter::Icon::Exclamation);

        const QString unsexed = demoId("\"Sex\" = 'U' AND \"Flag\" IS NULL");
        QVERIFY(!unsexed.isEmpty());
        m_prompter.clear();
        // The first text "x" is refused with "Invalid Gender" and the question is asked again. The
        // second text "m" is accepted, shown as "Male" and written as "M".
        m_prompter.queueText("x");
        m_prompter.queueText("m");
        find<QLineEdit>("individualIdEdit")->setText(unsexed);
        QCOMPARE(m_prompter.titles(),
                 (QStringList{"Gender Identification", "Invalid Gender", "Gender Identification"}));
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString("Male"));
        QCOMPARE(m_check.query("SELECT \"Sex\" FROM \"genetics\" WHERE \"ID\" = ?", {unsexed})
                     .first()
                     .value(0)
                     .toString(),
                 QString("M"));
    }

    // addEngineColumn gives one row per database engine, so the same steps run on each.
    void fullDialogAddsTheIndividual_data() { addEngineColumn(); }
    void fullDialogAddsTheIndividual() {
        QFETCH(QString, engine);
        openFixture(engine);
        // Quotes, brackets and semicolons in the ID and population check that the values reach the
        // table exactly as given.
        const QString id = "new'[x];";
        const QString pop = "p'[;";
        bool sawDialog = false;
        // The handler is set before setText, because the Add Individual dialog opens from inside
        // that call.
        onNextModal([&](QDialog* d) {
            sawDialog = true;
            QCOMPARE(d->objectName(), QString("addIndividualDialog"));
            QCOMPARE(d->windowTitle(), QString("Add Individual"));
            QCOMPARE(child<QLineEdit>(d, "newIdEdit")->text(), id.toUpper());
            QComboBox* pops = child<QComboBox>(d, "newPopulationCombo");
            QCOMPARE(pops->count(), 2); // North Fork, South Fork
            // Add without a sex is refused; the dialog stays open.
            QTest::mouseClick(child<QPushButton>(d, "addIndividualButton"), Qt::LeftButton);
            QCOMPARE(m_prompter.last().title, QString("Missing Gender"));
            QVERIFY(d->isVisible());
            // Index 0 of the sex combo gives Female, as the final row check confirms with "F".
            child<QComboBox>(d, "newSexCombo")->setCurrentIndex(0);
            pops->setEditText(pop);
            // A cohort with a decimal part is refused, while the whole number set next is stored
            // as an integer.
            child<QLineEdit>(d, "newCohortEdit")->setText("2019.5");
            QTest::mouseClick(child<QPushButton>(d, "addIndividualButton"), Qt::LeftButton);
            QCOMPARE(m_prompter.last().title, QString("Invalid Cohort"));
            child<QLineEdit>(d, "newCohortEdit")->setText("20190101");
            child<QLineEdit>(d, "commentEdit")->setText("from the wild");
            QTest::mouseClick(child<QPushButton>(d, "addIndividualButton"), Qt::LeftButton);
        });
        // Yes answers the "ID Not Present" question, which leads to the full dialog.
        m_prompter.queueAnswer(Answer::Yes);
        find<QLineEdit>("individualIdEdit")->setText(id);
        // setText returns only after the modal dialog has closed, so the handler has already run.
        QVERIFY(sawDialog);
        QCOMPARE(m_prompter.titles().first(), QString("ID Not Present"));
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString("Female"));
        QCOMPARE(find<QLineEdit>("populationEdit")->text(), pop);
        QCOMPARE(find<QLineEdit>("cohortEdit")->text(), QString("20190101"));
        const DbRow row = m_check
                              .query("SELECT \"Sex\", \"Population\", \"Cohort\", \"Comments\" "
                                     "FROM \"genetics\" WHERE \"ID\" = ?",
                                     {id.toUpper()})
                              .value(0);
        // The row is found under the upper-cased ID, with the sex stored as "F" and the cohort as
        // a 64-bit integer.
        QCOMPARE(row, (DbRow{"F", pop, qlonglong(20190101), "from the wild"}));
    }

    // A tag scanned while the Add Individual dialog of another ID is open waits until the
    // dialog has closed: the new record is the first ID's alone, and the second ID is then
    // looked up with its own data.
    void tagScannedDuringAddDialogWaits() {
        openFixture("sqlite");
        TagRouter router;
        // The first callback tells the router whether the screen can take a tag now, and the
        // second hands the tag to the screen.
        router.setReceiver(
            TagRouter::Screen::Input, [this] { return m_screen->isVisible(); },
            [this](const QString& tag) { m_screen->receiveTag(tag); });
        m_screen->setTagRouter(&router);
        const QString absent = "NEW.0000000042";
        bool sawDialog = false;
        bool taken = false;
        QString shownDuringDialog;
        onNextModal([&](QDialog* d) {
            sawDialog = true;
            // The router accepts the tag even though the screen is busy with the dialog.
            taken = router.route(EntryFixture::f1);
            // Turns of the dialog's own event loop do not hand the tag over.
            QTest::qWait(50);
            // The box still shows the first ID while the dialog is open.
            shownDuringDialog = find<QLineEdit>("individualIdEdit")->text();
            // Index 1 of the sex combo gives Male, stored as "M".
            child<QComboBox>(d, "newSexCombo")->setCurrentIndex(1);
            child<QComboBox>(d, "newPopulationCombo")->setEditText("East");
            child<QLineEdit>(d, "newCohortEdit")->setText("2022");
            QTest::mouseClick(child<QPushButton>(d, "addIndividualButton"), Qt::LeftButton);
        });
        m_prompter.queueAnswer(Answer::Yes); // "ID Not Present": add it
        m_screen->receiveTag(absent);
        QVERIFY(sawDialog);
        QVERIFY(taken);
        QCOMPARE(shownDuringDialog, absent);
        QCOMPARE(EntryFixture::cell(m_check, absent, "Sex").toString(), QString("M"));
        QCOMPARE(EntryFixture::cell(m_check, absent, "Population").toString(), QString("East"));
        QCOMPARE(EntryFixture::cell(m_check, EntryFixture::f1, "Population").toString(),
                 QString("North Fork"));
        // The held tag is delivered on a later event-loop turn after the dialog closes, so the
        // check retries until the box shows it.
        QTRY_COMPARE(find<QLineEdit>("individualIdEdit")->text(), EntryFixture::f1);
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString("Female"));
        QCOMPARE(find<QLineEdit>("populationEdit")->text(), QString("North Fork"));
        QCOMPARE(find<QLineEdit>("cohortEdit")->text(), QString("2019"));
        QCOMPARE(m_prompter.titles(), QStringList{"ID Not Present"});
        // Detaches the router before it goes out of scope at the end of the test.
        m_screen->setTagRouter(nullptr);
    }

    // No to "ID Not Present" and Yes to "ID Fate" open the partial dialog, which shows the ID's
    // data without adding a record.
    void partialDialogWritesNothing() {
        openFixture("sqlite");
        onNextModal([&](QDialog* d) {
            QCOMPARE(d->objectName(), QString("partialAddIndividualDialog"));
            QVERIFY(!d->findChild<QLineEdit*>("commentEdit"));
            QCOMPARE(child<QPushButton>(d, "addIndividualButton")->text(), QString("Add"));
            child<QComboBox>(d, "newSexCombo")->setCurrentIndex(1);
            child<QComboBox>(d, "newPopulationCombo")->setEditText("East");
            child<QLineEdit>(d, "newCohortEdit")->setText("2022");
            QTest::mouseClick(child<QPushButton>(d, "addIndividualButton"), Qt::LeftButton);
        });
        m_prompter.queueAnswer(Answer::No);
        m_prompter.queueAnswer(Answer::Yes);
        find<QLineEdit>("individualIdEdit")->setText("VISITOR");
        QCOMPARE(m_prompter.titles(), (QStringList{"ID Not Present", "ID Fate"}));
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString("Male"));
        QCOMPARE(find<QLineEdit>("populationEdit")->text(), QString("East"));
        // The table still holds the three rows it had before.
        QCOMPARE(EntryFixture::count(m_check), 3);
        // Looked up again later, the ID is still absent.
        find<QLineEdit>("individualIdEdit")->clear();
        m_prompter.clear();
        m_prompter.queueAnswer(Answer::No);
        // Two Noes lead to a third question, "Enter Different Individual".
        m_prompter.queueAnswer(Answer::No);
        find<QLineEdit>("individualIdEdit")->setText("VISITOR");
        QCOMPARE(m_prompter.titles(),
                 (QStringList{"ID Not Present", "ID Fate", "Enter Different Individual"}));
    }

    void lookupOncePerDistinctValue() {
        openFixture("sqlite");
        // Without a template every partial ID is looked up, each exactly once, although the
        // upper-casing changes the box a second time.
        for (int i = 0; i < 2; ++i) {
            m_prompter.queueAnswer(Answer::No);
            m_prompter.queueAnswer(Answer::No);
        }
        type("ab");
        QCOMPARE(m_prompter.titles(),
                 (QStringList{"ID Not Present", "ID Fate", "Enter Different Individual",
                              "ID Not Present", "ID Fate", "Enter Different Individual"}));
        // The fourth prompt, index 3, belongs to the second lookup and names the upper-cased "AB".
        QCOMPARE(m_prompter.shown().at(3).text.left(14), QString("The ID 'AB' is"));
    }

    void updateButtons_data() { addEngineColumn(); }
    // The three queued texts are consumed in button order: sex, then population, then cohort.
    void updateButtons() {
        QFETCH(QString, engine);
        openFixture(engine);
        find<QLineEdit>("individualIdEdit")->setText(EntryFixture::f1);
        m_prompter.clear();
        m_prompter.queueText("m");
        m_prompter.queueText("Lake [Upper]");
        m_prompter.queueText("2018");
        QTest::mouseClick(find<QPushButton>("updateSexButton"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>("updatePopulationButton"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>("updateCohortButton"), Qt::LeftButton);
        QCOMPARE(m_prompter.titles(),
                 (QStringList{"Gender Update", "Population Update", "Cohort Update"}));
        const DbRow row = m_check
                              .query("SELECT \"Sex\", \"Population\", \"Cohort\" FROM "
                                     "\"genetics\" WHERE \"ID\" = ?",
                                     {EntryFixture::f1})
                              .value(0);
        // The sex is stored as "M", the bracketed population verbatim, and the cohort as an
        // integer.
        QCOMPARE(row, (DbRow{"M", "Lake [Upper]", qlonglong(2018)}));
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString("Male"));
        QCOMPARE(find<QLineEdit>("populationEdit")->text(), QString("Lake [Upper]"));
        QCOMPARE(find<QLineEdit>("cohortEdit")->text(), QString("2018"));
    }

    void addCurrentIdThenClearWithReason() {
        openFixture("sqlite");
        find<QLineEdit>("individualIdEdit")->setText(EntryFixture::f1);
        QTest::mouseClick(find<QPushButton>("addCurrentIdButton"), Qt::LeftButton);
        // The female ID goes to the first female slot, and the slot keeps the cohort 2019 from her
        // record.
        QCOMPARE(find<QLineEdit>("femaleIdEdit_0")->text(), EntryFixture::f1);
        QCOMPARE(m_screen->candidateSlots().female(0).cohort, 2019);
        // Adding empties the ID box and the whole display.
        QCOMPARE(find<QLineEdit>("individualIdEdit")->text(), QString());
        QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString());
        QCOMPARE(find<QListWidget>("priorMatingsList")->count(), 0);

        // The Add Reason dialog opens after Yes to "Reason for Clearing" when slot 0 is cleared,
        // and the reason entered there goes to the ID's Comments.
        onNextModal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QString("Add Reason"));
            QCOMPARE(qobject_cast<AddReasonDialog*>(d)->individualId(), EntryFixture::f1);
            child<QComboBox>(d, "reasonCombo")->setEditText("Spent");
            QTest::mouseClick(child<QPushButton>(d, "addReasonButton"), Qt::LeftButton);
        });
        m_prompter.queueAnswer(Answer::Yes);
        QTest::mouseClick(find<QPushButton>("clearFemaleButton_0"), Qt::LeftButton);
        QCOMPARE(m_prompter.last().title, QString("Reason for Clearing"));
        QCOMPARE(find<QLineEdit>("femaleIdEdit_0")->text(), QString());
        QCOMPARE(EntryFixture::cell(m_check, EntryFixture::f1, "Comments").toString(),
                 QString("Spent"));
    }

    void templateListLeftOnAnEntryChangesNothing() {
        IndividualInputDialog& s = openDemo();
        QComboBox* box = find<QComboBox>("templateCombo");
        // A new text left in the box is appended to the list and put in force.
        box->setEditText("AB#");
        leave(box->lineEdit());
        QCOMPARE(s.idTemplates().templates().entries(), (QStringList{"###.##########", "AB#"}));
        QCOMPARE(s.idTemplates().selectedTemplate(), QString("AB#"));
        // Typing an entry's text and leaving does not put that entry in force...
        box->setEditText("###.##########");
        leave(box->lineEdit());
        QCOMPARE(s.idTemplates().templates().entries().size(), 2);
        QVERIFY(!s.idTemplates().templateInForce());
        // ...picking it does.
        box->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt emits only on a user's pick, so the
        // signal is sent by hand to stand for picking the entry.
        emit box->activated(0);
        QCOMPARE(s.idTemplates().selectedTemplate(), QString("###.##########"));
    }

    void readerTag() {
        IndividualInputDialog& s = openDemo();
        // With the prefix excluded, a tag that fits "###.##########" loses the part up to and
        // including the dot: "999.0000012345" becomes "0000012345".
        s.setIncludePrefix([] { return false; });
        s.receiveTag("999.0000012345");
        QCOMPARE(find<QLineEdit>("individualIdEdit")->text(), QString("0000012345"));
        // A tag that starts with a blank empties the box instead of being shown.
        s.receiveTag(" LOOKING");
        QCOMPARE(find<QLineEdit>("individualIdEdit")->text(), QString());
    }

    // A scanned tag that the template in force never takes shows, with a line that says so
    // and names the template, until the box changes.
    void scanThatFitsNoTemplateIsSaid() {
        IndividualInputDialog& s = openDemo();
        QLabel* line = find<QLabel>("templateFitLabel");
        // "12345" is 5 characters against a 14-character template, so it is shown but not looked
        // up.
        s.receiveTag("12345");
        QCOMPARE(find<QLineEdit>("individualIdEdit")->text(), QString("12345"));
        QVERIFY(line->isVisibleTo(&s));
        QCOMPARE(line->text(), QString("This ID does not fit the ID template \"###.##########\" "
                                       "in force, so it is not looked up."));
        // A fitting ID hides the line again.
        s.receiveTag(demoId("\"Sex\" = 'F'"));
        QVERIFY(!line->isVisibleTo(&s));
        s.receiveTag("12345");
        // Typing after a non-fitting scan changes the box, which also hides the line.
        type("6");
        QVERIFY(!line->isVisibleTo(&s));
        // No prompts appeared in the whole test, so the non-fitting scans never asked about a
        // missing ID.
        QCOMPARE(m_prompter.titles(), QStringList());
    }

    // A damaged template file, set aside by its loader, is said once as the screen opens; the
    // next screen finds no file and says nothing.
    void damagedListSaidOnce() {
        const QString folder = m_dir.filePath("damaged-list");
        QDir().mkpath(folder);
        QFile file(folder + "/template_settings.plf");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The explicit length keeps the embedded NUL in the bytes written.
        file.write(QByteArray("1\r\n###\0\r\n", 10));
        file.close();
        DatabaseSettings settings = EntryFixture::settings();
        openScreen(settings, folder);
        QCOMPARE(m_prompter.titles(), QStringList{"List Not Read"});
        QVERIFY2(m_prompter.last().text.contains("template_settings.plf.damaged"),
                 qPrintable(m_prompter.last().text));
        m_prompter.clear();
        // The second open uses the same folder, where the damaged file has already been set aside.
        openScreen(settings, folder);
        QCOMPARE(m_prompter.titles(), QStringList());
    }

    // A list that cannot be written at Proceed is said, with its file; the other is saved.
    void listNotSavedIsSaid() {
        const QString folder = m_dir.filePath("unwritable-list");
        openScreen(EntryFixture::settings(), folder);
        // A directory where the prefix file should be makes that file unwritable.
        QDir().mkpath(folder + "/prefix_settings.plf"); // a folder where the file should be
        m_prompter.clear();
        // saveLists is the save done at Proceed.
        m_screen->saveLists();
        QCOMPARE(m_prompter.titles(), QStringList{"Settings Not Saved"});
        QVERIFY2(m_prompter.last().text.contains("prefix_settings.plf"),
                 qPrintable(m_prompter.last().text));
        // The template list is still written even though the prefix list failed.
        QVERIFY(QFileInfo(folder + "/template_settings.plf").isFile());
    }

    // The same tag scanned again after Clear or Cancel is looked up again.
    void sameTagAgainAfterClearOrCancel() {
        IndividualInputDialog& s = openFixture("sqlite");
        // The loop variable hides the leave helper within the loop.
        for (const char* leave : {"clearIdButton", "cancelButton"}) {
            s.receiveTag(EntryFixture::f1);
            QCOMPARE(find<QLineEdit>("sexEdit")->text(), QString("Female"));
            QTest::mouseClick(find<QPushButton>(QString::fromLatin1(leave)), Qt::LeftButton);
            QCOMPARE(find<QLineEdit>("individualIdEdit")->text(), QString());
            // Cancel may hide the screen, so it is shown again before the next scan.
            s.show();
            s.receiveTag(EntryFixture::f1);
            QCOMPARE(find<QLineEdit>("individualIdEdit")->text(), EntryFixture::f1);
            QCOMPARE(find<QLineEdit>("populationEdit")->text(), QString("North Fork"));
            QTest::mouseClick(find<QPushButton>("clearIdButton"), Qt::LeftButton);
        }
        // No prompts appeared in either round, so each lookup found the ID.
        QCOMPARE(m_prompter.titles(), QStringList());
    }
};

// The widgets need a full QApplication, which QTEST_MAIN provides.
QTEST_MAIN(TestInputScreen)
#include "tst_inputscreen.moc"
