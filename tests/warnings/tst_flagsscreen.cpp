/*
 * Qt Test suite that drives the warning-flag settings dialog through real mouse clicks and key
 * presses, against a small SQLite genetics table built in a fresh temporary folder for each test.
 * init builds a five-row table and opens the dialog. makeDatabase rebuilds the settings, the
 * FlagSettings and the dialog whenever a test needs other rows or a cohort column. Messages the
 * dialog would show go to ScriptedPrompter, which records their titles and texts and hands back
 * queued answers, so no real message box blocks a test. Modal child windows are inspected through
 * onNextModal, and saved results are compared byte for byte with the files in the settings folder
 * and with the shared PopulationThresholds.
 */
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"
#include "warnings/screens/RelatednessValuesDialog.h"
#include "warnings/screens/WarningSettingsDialog.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// A file that cannot be opened yields an empty array, so a missing settings file simply compares
// unequal to any non-empty expected content.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `check` on the next modal window once it is open, then closes it.
template <typename F>
void onNextModal(F check) {
    // A zero-delay timer fires only once control reaches an event loop, and a modal dialog's exec
    // runs its own loop, so the lambda sees the modal that the following click opens. If no modal
    // is up, check receives nullptr and the close is skipped.
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        check(modal);
        if (modal)
            modal->close();
    });
}

} // namespace

// Each private slot is a test run by QTEST_MAIN. init and cleanup run around every test, and a
// slot ending in _data feeds rows to the slot of the same name.
class TestFlagsScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsStartAsTheScreenShowsThem();
    void percentileSwitchEnablesItsControls_data();
    void percentileSwitchEnablesItsControls();
    void minimumLociSwitch();
    void inputErrors_data();
    void inputErrors();
    void calculateViewAndSave();
    void calculatesWithTheChosenMetric();
    void calculateChecksThePercentileAgain();
    void overwriteQuestionAndNothingCalculated();
    void progressCancelKeepsThresholds();
    void cancelAndCloseBoxRestore();

private:
    // A genetics table with `rows` lines "Pop Cohort L1a L1b" ("-" for null).
    void makeDatabase(const QStringList& rows, bool cohort);
    // Looks the widget up by objectName among the dialog's descendants and stops the whole run
    // with qFatal if it is absent, so a renamed widget is reported by name.
    template <typename W>
    W* child(const QString& name) {
        W* w = m_screen->findChild<W*>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }
    // Replaces the whole text the way an operator would: focus, select all, backspace, then one
    // key click per character, so the box's checks see each keystroke. Typing "" leaves only the
    // backspace, which empties the box.
    void type(const QString& box, const QString& text) {
        auto* edit = child<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Uses a left-button click at the widget's centre, except for check boxes, as the comment
    // inside explains.
    void click(const QString& name) {
        QWidget* w = child<QWidget>(name);
        // A check box answers clicks on its box and caption only, which start at its left.
        const QPoint at =
            qobject_cast<QCheckBox*>(w) ? QPoint(6, w->height() / 2) : w->rect().center();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
    }
    bool enabled(const QString& name) { return child<QWidget>(name)->isEnabled(); }

    // Holds both the database file and the settings folder. init replaces it, which destroys the
    // previous directory and its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsFolder> m_folder;
    // Tests change fields here after the dialog is built and expect the dialog to react, as in
    // minimumLociSwitch and calculateChecksThePercentileAgain.
    DatabaseSettings m_settings;
    ScriptedPrompter m_prompter;
    // Handed to the dialog by reference; after Save, tests read the saved thresholds from here.
    PopulationThresholds m_popRelVals;
    // The dialog is built from *m_flags, so cleanup and makeDatabase always reset m_screen before
    // m_flags.
    std::unique_ptr<FlagSettings> m_flags;
    std::unique_ptr<WarningSettingsDialog> m_screen;
};

// Clears the prompter and the thresholds so nothing recorded by the previous test carries over.
// The default table has population N with three individuals, S with two, one locus and no cohort
// column.
void TestFlagsScreen::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<SettingsFolder>(m_dir->path());
    m_settings = DatabaseSettings();
    m_prompter.clear();
    m_popRelVals = PopulationThresholds();
    makeDatabase({"N 2020 1 1", "N 2020 1 2", "N 2020 2 2", "S 2019 1 1", "S 2020 1 1"}, false);
}

void TestFlagsScreen::cleanup() {
    m_screen.reset();
    m_flags.reset();
}

// Tears down the dialog and flags first, because both are rebuilt below from the new settings.
void TestFlagsScreen::makeDatabase(const QStringList& rows, bool cohort) {
    m_screen.reset();
    m_flags.reset();
    // The row count is part of the file name, so a second call in the same test gets a new file,
    // e.g. genetics5.sqlite from init and genetics2.sqlite for two rows. A file that already holds
    // the table is reused without adding rows again.
    const QString path = m_dir->filePath(QString("genetics%1.sqlite").arg(rows.size()));
    {
        MatingDatabase db;
        db.open(path, MatingDatabase::OpenMode::CreateIfMissing);
        if (!db.hasTable("Genetics")) {
            db.createTable("Genetics", {{"ID", "Text"},
                                        {"Sex", "Text"},
                                        {"Pop", "Text"},
                                        {"Cohort", "Long Integer"},
                                        {"L1a", "Long Integer"},
                                        {"L1b", "Long Integer"},
                                        {"Comments", "Text"}});
            // All rows are committed together at t.commit().
            DatabaseTransaction t(db);
            const QStringList names{"Pop", "Cohort", "L1a", "L1b"};
            int id = 0;
            for (const QString& line : rows) {
                // IDs run I1, I2, … in row order; the pair names in later tests' comments use
                // them.
                DbValues values{{"ID", QString("I%1").arg(++id)}};
                // Cells map by position to Pop, Cohort, L1a and L1b. A "-" leaves that column out
                // of the record so it stays null; Sex and Comments are never written.
                const QStringList cells = line.split(' ');
                for (int c = 0; c < names.size(); ++c)
                    if (cells[c] != "-")
                        values.append({names[c], cells[c]});
                db.addRecord("Genetics", values);
            }
            t.commit();
        }
    }
    // Each ColumnRef pairs a column name with its position in the createTable list above.
    m_settings.databasePath = path;
    m_settings.geneticsTable = "Genetics";
    m_settings.uniqueIdColumn = {"ID", 0};
    m_settings.sexColumn = {"Sex", 1};
    m_settings.usePopulation = true;
    m_settings.populationColumn = {"Pop", 2};
    m_settings.useCohort = cohort;
    // Without a cohort column, useCohort is false and the reference is left default, which is what
    // makes cohortsBackEdit stay disabled in percentileSwitchEnablesItsControls.
    m_settings.cohortColumn = cohort ? ColumnRef{"Cohort", 3} : ColumnRef{};
    // One locus; minimumLociSwitch clears this string and inputErrors sets it to "10".
    m_settings.lociCount = "1";
    // Only the first allele column is named; L1b follows it at position 5.
    m_settings.firstLocusColumn = {"L1a", 4};
    m_settings.genCommentsColumn = {"Comments", 6};
    m_flags = std::make_unique<FlagSettings>(m_settings);
    m_screen =
        std::make_unique<WarningSettingsDialog>(*m_flags, *m_folder, m_popRelVals, m_prompter);
    // The dialog must be the active window for key clicks to reach its boxes and for the focus
    // check in inputErrors.
    m_screen->show();
    m_screen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
}

// Starting state: the five warning switches plus Cancel and Save are enabled, while the percentile
// and minimum-loci inputs and both value buttons start disabled.
void TestFlagsScreen::controlsStartAsTheScreenShowsThem() {
    QCOMPARE(m_screen->windowTitle(), QString("Warning Flag Settings"));
    const QStringList on{"percentileWarningCheck",
                         "minimumLociWarningCheck",
                         "previousMatingWarningCheck",
                         "differentPopulationsWarningCheck",
                         "differentCohortsWarningCheck",
                         "cancelButton",
                         "saveButton"};
    const QStringList off{"maxPercentileLabel", "maxPercentileEdit",     "cohortsBackLabel",
                          "cohortsBackEdit",    "calculateValuesButton", "viewValuesButton",
                          "minimumLociLabel",   "minimumLociEdit"};
    for (const QString& name : on)
        QVERIFY2(enabled(name), qPrintable(name));
    for (const QString& name : off)
        QVERIFY2(!enabled(name), qPrintable(name));
    QCOMPARE(child<QPushButton>("calculateValuesButton")->text(),
             QString("Calculate Relatedness Values"));
    QCOMPARE(child<QPushButton>("viewValuesButton")->toolTip(),
             QString("Click to view relatedness values corresponding to the 'Maximum "
                     "Percentile' for each population"));
    QCOMPARE(child<QLineEdit>("maxPercentileEdit")->alignment(), Qt::AlignCenter);
}

// The percentile test runs twice, so the cohorts-back box is checked both with and without a
// cohort column.
void TestFlagsScreen::percentileSwitchEnablesItsControls_data() {
    QTest::addColumn<bool>("cohort");
    QTest::newRow("with a cohort column") << true;
    QTest::newRow("without a cohort column") << false;
}

void TestFlagsScreen::percentileSwitchEnablesItsControls() {
    QFETCH(bool, cohort);
    makeDatabase({"N 2020 1 1", "N 2020 1 2"}, cohort);
    click("percentileWarningCheck");
    QVERIFY(enabled("maxPercentileEdit") && enabled("maxPercentileLabel"));
    QCOMPARE(enabled("cohortsBackEdit"), cohort);
    QCOMPARE(enabled("cohortsBackLabel"), cohort);
    // Calculate stays off until a percentile has been typed.
    QVERIFY(!enabled("calculateValuesButton"));

    type("maxPercentileEdit", "95");
    // With a cohort column the calculation also needs Cohorts to go Back.
    QCOMPARE(enabled("calculateValuesButton"), !cohort);
    if (cohort) {
        type("cohortsBackEdit", "2");
        QVERIFY(enabled("calculateValuesButton"));
    }
    // View stays off because nothing has been calculated yet.
    QVERIFY(!enabled("viewValuesButton"));
    // Emptying the percentile disables the calculation again.
    type("maxPercentileEdit", "");
    QVERIFY(!enabled("calculateValuesButton"));
    type("maxPercentileEdit", "100");
    QVERIFY(enabled("calculateValuesButton"));

    // The second click unchecks the switch, disabling every related control while keeping the
    // typed text.
    click("percentileWarningCheck");
    for (const char* name : {"maxPercentileEdit", "maxPercentileLabel", "cohortsBackEdit",
                             "cohortsBackLabel", "calculateValuesButton", "viewValuesButton"})
        QVERIFY2(!enabled(name), qPrintable(name));
    QCOMPARE(child<QLineEdit>("maxPercentileEdit")->text(),
             QString("100")); // the boxes keep their text
    // No prompt at all appears while toggling and typing.
    QVERIFY(m_prompter.shown().isEmpty());
}

void TestFlagsScreen::minimumLociSwitch() {
    click("minimumLociWarningCheck");
    QVERIFY(enabled("minimumLociEdit") && enabled("minimumLociLabel"));
    click("minimumLociWarningCheck");
    QVERIFY(!enabled("minimumLociEdit"));

    // Without a number of loci the switch explains and clears itself.
    m_settings.lociCount.clear();
    click("minimumLociWarningCheck");
    QCOMPARE(m_prompter.titles(), QStringList{"Loci Number Not Set"});
    QVERIFY(!child<QCheckBox>("minimumLociWarningCheck")->isChecked());
    QVERIFY(!enabled("minimumLociEdit"));
}

// Each row gives the box, the text typed, the expected Input Error text and what the box holds
// afterwards. A rejected entry leaves the box empty, and "2.5" in the integer box is cut to "2".
void TestFlagsScreen::inputErrors_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("after");
    QTest::newRow("percentile 101") << "maxPercentileEdit"
                                    << "101"
                                    << "Please enter a number between 0 and 100 inclusive"
                                    << "";
    QTest::newRow("percentile not a number") << "maxPercentileEdit"
                                             << "x"
                                             << "Please enter a number between 0 and 100 inclusive"
                                             << "";
    QTest::newRow("percentile 0") << "maxPercentileEdit"
                                  << "0"
                                  << ""
                                  << "0";
    QTest::newRow("percentile with fraction") << "maxPercentileEdit"
                                              << "97.5"
                                              << ""
                                              << "97.5";
    QTest::newRow("negative cohorts") << "cohortsBackEdit"
                                      << "-"
                                      << "Please enter a number greater than or equal to 0"
                                      << "";
    // Eleven is out of range because inputErrors raises lociCount to 10 before enabling this box.
    QTest::newRow("minimum above the loci") << "minimumLociEdit"
                                            << "11"
                                            << "Please enter an integer between 0 and 10 inclusive"
                                            << "";
    QTest::newRow("minimum 2.5 becomes 2") << "minimumLociEdit"
                                           << "2.5"
                                           << ""
                                           << "2";
}

void TestFlagsScreen::inputErrors() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, after);
    // Built with a cohort column so that cohortsBackEdit can be filled and Calculate enabled.
    makeDatabase({"N 2020 1 1", "N 2020 1 2"}, true);
    // Set before the minimum-loci switch is clicked, so the switch does not refuse and the box's
    // upper bound is 10.
    m_settings.lociCount = "10";
    click("percentileWarningCheck");
    click("minimumLociWarningCheck");
    type("maxPercentileEdit", "50");
    type("cohortsBackEdit", "1");
    // Calculate is on before the bad input, so the later check that it turned off proves the input
    // did it.
    QVERIFY(enabled("calculateValuesButton"));
    // Only prompts caused by the typed entry are counted.
    m_prompter.clear();
    type(box, typed);
    if (box == "minimumLociEdit") // checked when the operator leaves the box
        QTest::keyClick(child<QLineEdit>(box), Qt::Key_Return);
    QCOMPARE(child<QLineEdit>(box)->text(), after);
    if (message.isEmpty()) {
        QVERIFY(m_prompter.shown().isEmpty());
        return;
    }
    // Exactly one Input Error, with focus sent back to the offending box.
    QCOMPARE(m_prompter.shown().size(), 1);
    QCOMPARE(m_prompter.last().title, QString("Input Error"));
    QCOMPARE(m_prompter.last().text, message);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(box));
    // The button check is made only for the percentile and cohorts boxes, which the calculation
    // depends on.
    if (box != "minimumLociEdit")
        QVERIFY(!enabled("calculateValuesButton"));
}

void TestFlagsScreen::calculateViewAndSave() {
    // Counts flagSettingsSaved emissions, expected once on Save.
    QSignalSpy saved(m_screen.get(), &WarningSettingsDialog::flagSettingsSaved);
    click("percentileWarningCheck");
    type("maxPercentileEdit", "50");
    click("previousMatingWarningCheck");
    // The default table has no cohort column, so the percentile alone enables Calculate.
    click("calculateValuesButton");
    QCOMPARE(m_prompter.titles(), QStringList{"Quartiles Calculated"});
    QCOMPARE(m_prompter.last().text,
             QString("The new quartile values have been calculated for all drainages."));
    QVERIFY(enabled("viewValuesButton"));

    // N: I1-I2 0.5, I1-I3 0, I2-I3 0.5 -> 0.5 at 50 %; S: one pair -> 0.
    bool viewed = false;
    // Scheduled before the click that opens the modal, so the timer fires inside the modal's event
    // loop.
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<RelatednessValuesDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Relatedness Thresholds"));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>("thresholdsView")->toPlainText(),
                 QString("0.500\tN\n0.000\tS\n"));
        // One combo entry per population, N and S.
        QCOMPARE(dialog->findChild<QComboBox*>("thresholdsPopulationCombo")->count(), 2);
        // The pairs and the threshold marked at 0.5.
        const auto series = dialog->chart()->series();
        QCOMPARE(series.size(), 2);
        const auto* cut = qobject_cast<QLineSeries*>(series.at(1));
        QVERIFY(cut);
        QCOMPARE(cut->at(0).x(), 0.5);
        viewed = true;
    });
    click("viewValuesButton");
    // A failed check inside the lambda returns only from the lambda, so viewed staying false is
    // what makes such a failure show here.
    QVERIFY(viewed);

    click("saveButton");
    QCOMPARE(saved.count(), 1);
    QVERIFY(!m_screen->isVisible());
    // Save hides the dialog and writes the flag file, compared here exactly, CRLF line ends
    // included.
    QCOMPARE(fileBytes(m_folder->filePath(SettingsFolder::flagSettingsFile)),
             QByteArray("1\r\n50\r\n\r\n0\r\n1\r\n0\r\n0\r\n"));
    // Thresholds are saved as population, tab, value, without the three-decimal padding of the
    // view text.
    QCOMPARE(fileBytes(m_folder->filePath(SettingsFolder::percSettingsFile)),
             QByteArray("N\t0.5\r\nS\t0\r\n"));
    // The shared thresholds now hold both populations, N first with 0.5.
    QCOMPARE(m_popRelVals.size(), 2);
    QCOMPARE(m_popRelVals.rows[0].threshold, QString("0.5"));
}

void TestFlagsScreen::calculatesWithTheChosenMetric() {
    // The metric is set before calculating, and the label names it at once.
    m_screen->setMetric(RelatednessMetric::Ritland);
    auto* label = child<QLabel>("thresholdsMetricLabel");
    QCOMPARE(label->text(), QString("Thresholds use the relatedness metric \"Ritland (1996)\"."));
    click("percentileWarningCheck");
    // At percentile 0, N's threshold is its lowest pair value, the -2 of I1-I3 described below.
    type("maxPercentileEdit", "0");
    click("calculateValuesButton");
    QCOMPARE(m_prompter.titles(), QStringList{"Quartiles Calculated"});
    // N with p = 0.5 at its one locus: I1-I3 (1 1 and 2 2) share nothing, r = -2; S has a
    // single allele, so its one pair has no estimate.
    bool viewed = false;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<RelatednessValuesDialog*>(modal);
        QVERIFY(dialog);
        // The chart has a single horizontal axis, titled with the chosen metric.
        const auto axes = dialog->chart()->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        QCOMPARE(axes.at(0)->titleText(), QString("Relatedness (Ritland (1996))"));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>("thresholdsView")->toPlainText(),
                 QString("-2.000\tN\n0.000\tS\n\nCalculated with \"Ritland (1996)\".\n"));
        viewed = true;
    });
    click("viewValuesButton");
    QVERIFY(viewed);
    click("saveButton");
    QCOMPARE(fileBytes(m_folder->filePath(SettingsFolder::percSettingsFile)),
             QByteArray("N\t-2\r\nS\t0\r\n"));
    // Save also records the metric used for the thresholds in the metric settings.
    QCOMPARE(MetricSettings::read(*m_folder).thresholdsMetric,
             std::optional(RelatednessMetric::Ritland));

    // Another metric chosen afterwards: the screen says the thresholds need a new calculation.
    m_screen->setMetric(RelatednessMetric::Wang);
    // Only the start of the label is checked.
    QVERIFY(label->text().startsWith("These thresholds were calculated with \"Ritland (1996)\""));
}

void TestFlagsScreen::calculateChecksThePercentileAgain() {
    click("percentileWarningCheck");
    type("maxPercentileEdit", "50");
    // A value set behind the box's back (as a program change, which is not checked aloud).
    m_flags->setMaxPerc("150", FlagSettings::Reason::Cancel, m_prompter);
    // refresh reloads the controls from the flags; Calculate is still enabled because the box
    // showed a valid 50.
    m_screen->refresh();
    QVERIFY(enabled("calculateValuesButton"));
    // Clicking Calculate checks the percentile again, finds 150 out of range, and clears the
    // values, the box and the button.
    click("calculateValuesButton");
    QCOMPARE(m_prompter.titles(), QStringList{"Input Error"});
    QVERIFY(!m_flags->percValues());
    QVERIFY(!enabled("calculateValuesButton"));
    QCOMPARE(child<QLineEdit>("maxPercentileEdit")->text(), QString());

    // A database failure is reported and changes nothing.
    type("maxPercentileEdit", "50");
    // Changed after the dialog is built, so the calculation looks for a table named Gone and
    // fails.
    m_settings.geneticsTable = "Gone";
    m_prompter.clear();
    click("calculateValuesButton");
    QCOMPARE(m_prompter.titles(), QStringList{"Database Error"});
    QVERIFY(!m_flags->percValues());
    // A busy depth of 0 shows that each busy state begun for the calculation was ended despite the
    // error.
    QCOMPARE(m_prompter.busyDepth(), 0);
}

void TestFlagsScreen::overwriteQuestionAndNothingCalculated() {
    // A one-line thresholds file is written and imported, so thresholds already exist when
    // Calculate is clicked.
    QFile existing(m_folder->filePath(SettingsFolder::percSettingsFile));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("N\t0.9\r\n");
    existing.close();
    QVERIFY(m_flags->importPercSettings(*m_folder, m_popRelVals));
    m_screen->refresh();
    click("percentileWarningCheck");
    type("maxPercentileEdit", "50");

    // No keeps what was loaded.
    m_prompter.queueAnswer(Prompter::Answer::No);
    click("calculateValuesButton");
    QCOMPARE(m_prompter.titles(), QStringList{"Overwrite Existing Values"});
    // The overwrite question defaults to No.
    QCOMPARE(m_prompter.last().defaultAnswer, Prompter::Answer::No);
    QCOMPARE(m_flags->percValues()->rows[0].threshold, QString("0.9"));

    // Loaded thresholds are shown as text.
    m_prompter.clear();
    // With only loaded thresholds, View shows them as a text prompt rather than the chart dialog.
    click("viewValuesButton");
    QCOMPARE(m_prompter.titles(), QStringList{"Relatedness Thresholds"});
    QCOMPARE(m_prompter.last().text, QString("0.900\tN\n"));

    // Yes, on a table where no individual has allelic information: no thresholds are left, and
    // Save asks for them.
    makeDatabase({"N 2020 - -", "N 2020 - -"}, false);
    click("percentileWarningCheck");
    type("maxPercentileEdit", "50");
    m_prompter.clear();
    m_prompter.queueAnswer(Prompter::Answer::Yes);
    click("calculateValuesButton");
    // Yes discards the old thresholds, then the empty calculation reports that nothing was
    // calculated.
    QCOMPARE(m_prompter.titles(),
             (QStringList{"Overwrite Existing Values", "No Values Calculated"}));
    QVERIFY(!m_flags->percValues());
    m_prompter.clear();
    click("viewValuesButton");
    QCOMPARE(m_prompter.titles(), QStringList{"No Values Present"});
    m_prompter.clear();
    // Save refuses while the percentile switch is on without values, and the dialog stays open.
    click("saveButton");
    QCOMPARE(m_prompter.titles(), QStringList{"Missing Data"});
    QCOMPARE(
        m_prompter.last().text,
        QString("Please calculate relatedness values or uncheck the genetic relatedness flag"));
    QVERIFY(m_screen->isVisible());
}

void TestFlagsScreen::progressCancelKeepsThresholds() {
    QStringList rows;
    // 6000 individuals with alleles i % 9 and i % 7 (i = 10 gives "N 2020 1 3") make the
    // calculation long enough for progress to show.
    for (int i = 0; i < 6000; ++i)
        rows << QString("N 2020 %1 %2").arg(i % 9).arg(i % 7);
    makeDatabase(rows, false);
    PopulationThresholds before;
    before.rows.append(PopulationThreshold{"N", "0.7"});
    // Existing thresholds of 0.7 that a cancelled calculation must leave alone.
    m_flags->setPercValues(before);
    // A zero delay makes the progress dialog appear immediately.
    m_screen->setProgressDelay(0);
    click("percentileWarningCheck");
    type("maxPercentileEdit", "50");
    bool sawProgress = false;
    // Cancel as soon as the progress dialog is up.
    QTimer poll;
    // The 1 ms poll fires during the click only while the calculation lets events run; it cancels
    // the first visible dialog named progressDialog.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* progress = m_screen->findChild<QProgressDialog*>("progressDialog");
            progress && progress->isVisible()) {
            sawProgress = true;
            progress->cancel();
        }
    });
    poll.start(1);
    click("calculateValuesButton");
    poll.stop();
    QVERIFY(sawProgress);
    // Cancelling shows no prompt, keeps the old 0.7 and stores no distribution.
    QVERIFY(m_prompter.titles().isEmpty());
    QCOMPARE(m_flags->percValues()->rows[0].threshold, QString("0.7"));
    QVERIFY(!m_screen->lastDistribution());
}

void TestFlagsScreen::cancelAndCloseBoxRestore() {
    // First establishes a saved state: percentile 50, values calculated, population switch on.
    click("percentileWarningCheck");
    type("maxPercentileEdit", "50");
    click("calculateValuesButton");
    click("differentPopulationsWarningCheck");
    click("saveButton");
    QVERIFY(!m_screen->isVisible());
    // The flag file as written by that first Save, used as the baseline below.
    const QByteArray flagFile = fileBytes(m_folder->filePath(SettingsFolder::flagSettingsFile));

    // Dismissed once with the Cancel button and once by closing the window.
    for (const bool closeBox : {false, true}) {
        m_screen->show();
        // Changes the percentile, both population and cohort switches, and unchecks the percentile
        // switch before dismissing.
        type("maxPercentileEdit", "75");
        click("differentPopulationsWarningCheck");
        click("differentCohortsWarningCheck");
        click("percentileWarningCheck");
        if (closeBox)
            m_screen->close();
        else
            click("cancelButton");
        QVERIFY(!m_screen->isVisible());
        // Every control is back at its saved state, and Calculate is enabled again with the
        // restored 50.
        QVERIFY(child<QCheckBox>("percentileWarningCheck")->isChecked());
        QCOMPARE(child<QLineEdit>("maxPercentileEdit")->text(), QString("50"));
        QVERIFY(child<QCheckBox>("differentPopulationsWarningCheck")->isChecked());
        QVERIFY(!child<QCheckBox>("differentCohortsWarningCheck")->isChecked());
        QVERIFY(enabled("calculateValuesButton"));
    }
    // Neither way of dismissing the dialog rewrites the flag file.
    QCOMPARE(fileBytes(m_folder->filePath(SettingsFolder::flagSettingsFile)), flagFile);
}

// QTEST_MAIN creates the QApplication that the widgets and modal dialogs need.
QTEST_MAIN(TestFlagsScreen)
#include "tst_flagsscreen.moc"
