/*
 * Drives the main window's Add Mating Individuals button against a demo SQLite database written
 * into a temporary folder, and checks what the Individual Input screen then shows. The screen
 * opens modally, so each check is queued on a zero-delay timer before the click. The check then
 * runs inside the dialog's own event loop and ends by pressing Cancel, which hands control back to
 * the test. initTestCase writes the database and template settings once and collects unflagged
 * female and male IDs. init builds a fresh window for each test, links it to the database and the
 * input screen, and marks it ready. cleanup empties the quit action before destroying the window.
 */
#include "app/MainWindow.h"
#include "app/MainWindowFactory.h"
#include "database/settings/DemoDatabase.h"
#include "entry/screens/IndividualInputDialog.h"
#include "files/LineFile.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs `action` on the Individual Input screen once "Add Mating Individuals" has shown it
// modally, then closes it with Cancel.
void whileShown(std::function<void(IndividualInputDialog*)> action) {
    // The timer fires only when an event loop runs, which is the modal screen's loop started by
    // the click that follows this call; queued after the click, it would wait until the screen had
    // already closed.
    QTimer::singleShot(0, [action] {
        auto* input = qobject_cast<IndividualInputDialog*>(QApplication::activeModalWidget());
        // If the active modal widget is not an Individual Input screen, QVERIFY records the
        // failure and returns from the lambda before action or Cancel run.
        QVERIFY(input);
        action(input);
        // Cancel closes the modal screen, so the click that opened it returns and the test goes
        // on.
        QTest::mouseClick(input->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
}

// Looks the widget up by object name anywhere below parent; a missing one is only logged with its
// name and comes back null.
template <typename T>
T* child(QWidget* parent, const QString& name) {
    T* w = parent->findChild<T*>(name);
    if (!w)
        qWarning("no widget %s", qPrintable(name));
    return w;
}

// isHidden reports only whether the widget itself was hidden, not whether its parents are visible.
bool shown(QWidget* input, const QString& name) {
    return !child<QWidget>(input, name)->isHidden();
}

bool enabled(QWidget* input, const QString& name) {
    return child<QWidget>(input, name)->isEnabled();
}

} // namespace

// "Add Mating Individuals" on the main screen opens the Individual Input screen on the demo
// database, prepared from the board each time it is shown.
class TestInputFromMain : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Takes the place of message boxes: tests read back the titles, texts and icons shown, and
    // queue answers in advance.
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;
    // m_flags is built from m_settings, so m_settings must stay declared above it; members are
    // initialised in declaration order.
    FlagSettings m_flags{m_settings};
    PopulationThresholds m_popRelVals;
    std::unique_ptr<MainWindow> m_window;
    // Filled once in initTestCase with at most six upper-cased IDs per sex, in ID order.
    QStringList m_females, m_males; // demo animals with a sex and no flag

    // Clicking the design's label selects that design; the counts are set afterwards, because
    // choosing a design resets both lists and their defaults. choose(1, 3, 6) picks design 1, "1
    // to 2", with 3 females and 6 males.
    void choose(int design, int females, int males) {
        QTest::mouseClick(
            m_window->findChild<QLabel*>(QStringLiteral("designOptionLabel_%1").arg(design)),
            Qt::LeftButton);
        m_window->findChild<QComboBox*>("femaleCountCombo")
            ->setCurrentText(QString::number(females));
        m_window->findChild<QComboBox*>("maleCountCombo")->setCurrentText(QString::number(males));
    }
    // The check is queued first because the click blocks inside the modal screen until the check
    // presses Cancel.
    void open(std::function<void(IndividualInputDialog*)> action) {
        whileShown(std::move(action));
        QTest::mouseClick(m_window->findChild<QPushButton*>("addMatingIndividualsButton"),
                          Qt::LeftButton);
    }
    // Types the ID into the Current ID box and presses the add button, as an operator would after
    // a scan.
    static void addCurrent(IndividualInputDialog* input, const QString& id) {
        child<QLineEdit>(input, "individualIdEdit")->setText(id);
        QTest::mouseClick(child<QPushButton>(input, "addCurrentIdButton"), Qt::LeftButton);
    }

private slots:
    // Runs once for the whole class: writes the demo database and the template settings file into
    // the temporary folder, then points m_settings at that database.
    void initTestCase() {
        const QString path = m_dir.filePath("demo.sqlite");
        DemoDatabase::write(path);
        LineFile::writeValues(m_dir.filePath("template_settings.plf"),
                              DemoDatabase::templateSettingsLines());
        m_settings = DemoDatabase::settingsFor(path);
        MatingDatabase db;
        db.open(path);
        // Selects IDs of one sex with no flag, in ID order and at most six. They are upper-cased
        // so they compare equal to what the screens show.
        const auto ids = [&](const char* sex) {
            QStringList out;
            for (const DbRow& r :
                 db.query("SELECT \"ID\" FROM \"genetics\" WHERE \"Sex\" = ? AND \"Flag\" IS NULL "
                          "ORDER BY \"ID\" LIMIT 6",
                          {QString::fromLatin1(sex)}))
                out << r.value(0).toString().toUpper();
            return out;
        };
        m_females = ids("F");
        m_males = ids("M");
        // Only the female count is checked, though later tests also index m_males up to 5.
        QCOMPARE(m_females.size(), 6);
    }
    // Each test gets a new window on the shared settings. setDBase must return a false result for
    // the database to count as opened.
    void init() {
        m_prompter.clear();
        m_window = std::make_unique<MainWindow>(m_prompter, m_settings,
                                                SettingsFolder(m_dir.path()), StartupReaders{});
        QVERIFY(!setDBase(m_window->database(), m_settings));
        // Links the add button to a real Individual Input screen. startUp is followed by forcing
        // Ready, so the button works whichever settings files the folder holds.
        connectInputScreen(*m_window, m_prompter, m_settings, SettingsFolder(m_dir.path()),
                           {m_flags, m_popRelVals, nullptr});
        m_window->show();
        m_window->startUp();
        m_window->setReadiness(Readiness::Ready);
    }
    // The quit action is emptied before reset, so no callback set by a test is left on the window
    // as it goes.
    void cleanup() {
        m_window->setQuitAction({});
        m_window.reset();
    }

    // The database has gone since the settings were loaded: asking for the screen reports the
    // engine's own cause, naming the file, and the screen stays closed.
    void missingDatabaseIsReported() {
        // The scope guard restores the shared path even when a QVERIFY returns early, because
        // later tests' init reuses m_settings.
        const QString kept = m_settings.databasePath;
        const auto restore = qScopeGuard([&] { m_settings.databasePath = kept; });
        const QString gone = m_dir.filePath("moved-away.sqlite");
        m_settings.databasePath = gone;
        m_prompter.clear();
        bool screenShown = false;
        QTimer closer; // goes with this test, so it never fires in another
        closer.setSingleShot(true);
        // Unlike whileShown, this slot does nothing when no input screen is modal, so a screen
        // that never opened leaves screenShown false.
        connect(&closer, &QTimer::timeout, [&screenShown] {
            if (auto* input =
                    qobject_cast<IndividualInputDialog*>(QApplication::activeModalWidget())) {
                screenShown = true;
                QTest::mouseClick(input->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            }
        });
        closer.start(0);
        QTest::mouseClick(m_window->findChild<QPushButton*>("addMatingIndividualsButton"),
                          Qt::LeftButton);
        QVERIFY(!screenShown);
        QCOMPARE(m_prompter.titles(), QStringList{"Error"});
        QCOMPARE(m_prompter.last().icon, Prompter::Icon::Critical);
        const QString report = m_prompter.last().text;
        // The report must begin with the engine's error number and quote the missing path.
        QVERIFY2(report.startsWith("Error #") && report.contains("'" + gone + "'"),
                 qPrintable(report));
    }

    // With "1 to 2" and three females, each female takes two slots. Female boxes show only at even
    // slots 0, 2 and 4 of the first six, while all six family boxes show, so the third female,
    // m_females[2], lands in slot 4. Slot 5 shares slot 4's population, and Use marks stop after
    // slot 5.
    void oneToTwoShowsEveryOtherFemaleBox() {
        choose(1, 3, 6);
        bool ran = false;
        open([&](IndividualInputDialog* input) {
            ran = true;
            QCOMPARE(child<QLabel>(input, "designCaptionLabel")->text(),
                     QString("1 to 2 Mating Design"));
            for (const QString& id : m_females.mid(0, 3))
                addCurrent(input, id);
            for (int i = 0; i < 10; ++i) {
                QCOMPARE(shown(input, QStringLiteral("femaleIdEdit_%1").arg(i)),
                         i < 6 && i % 2 == 0);
                QCOMPARE(shown(input, QStringLiteral("familyIdEdit_%1").arg(i)), i < 6);
            }
            QCOMPARE(child<QLineEdit>(input, "femaleIdEdit_4")->text(), m_females[2]);
            QCOMPARE(input->candidateSlots().female(5).population,
                     input->candidateSlots().female(4).population);
            QCOMPARE(shown(input, "useMaleCheck_5"), true);
            QCOMPARE(shown(input, "useMaleCheck_6"), false);
        });
        QVERIFY(ran);
        // No message box may appear anywhere in the run.
        QVERIFY(m_prompter.shown().isEmpty());
    }

    // The prefix box starts ticked, so this click unticks it. The reader tag then reaches the ID
    // box as its last ten characters only.
    void readerTagsFollowTheMainScreensPrefixOption() {
        QTest::mouseClick(m_window->findChild<QCheckBox*>("includePrefixCheck"), Qt::LeftButton);
        QString shownId;
        open([&](IndividualInputDialog* input) {
            input->receiveTag(m_males[0]);
            shownId = child<QLineEdit>(input, "individualIdEdit")->text();
        });
        QCOMPARE(shownId, m_males[0].right(10));
    }

    // "1 to 1" with 5 females and 6 males: five pairs are added, and the sixth male has no
    // partner.
    void matedPairsAreLockedAndCancelKeepsTheSlots() {
        choose(0, 5, 6);
        open([&](IndividualInputDialog* input) {
            for (int r = 0; r < 5; ++r) {
                addCurrent(input, m_females[r]);
                addCurrent(input, m_males[r]);
            }
            addCurrent(input, m_males[5]);
        });
        // Proceed's stand-in: the pairs in slot order, rows 0 and 2 mated, and row 2's male the
        // last scanned (orange).
        MatingBoard& board = m_window->board();
        // Rows 0 to 4 take the pairs in slot order; hideRowsFrom(5) puts every later row out of
        // use.
        for (int r = 0; r < 5; ++r) {
            BoardRow row;
            row.shown.femaleId = m_females[r];
            row.shown.maleId = m_males[r];
            board.fillRow(r, row);
        }
        board.hideRowsFrom(5);
        board.setMatingDesign("1 to 1");
        board.setMetric("Proportion of Shared Alleles");
        board.setMated(0, true);
        board.setMated(2, true);
        board.highlightTag(m_males[2]);
        // The box holding the last scanned tag on a mated row turns orange.
        QCOMPARE(board.maleColour(2), BoxColour::Orange);

        bool ran = false;
        // On the second showing the screen is prepared from the board, so the mated rows come in
        // locked.
        open([&](IndividualInputDialog* input) {
            ran = true;
            // Cancel kept the slots.
            QCOMPARE(child<QLineEdit>(input, "femaleIdEdit_4")->text(), m_females[4]);
            for (int r = 0; r < 5; ++r) {
                // Rows 0 and 2 were marked mated, so their family, female, Use and male boxes are
                // all disabled.
                const bool mated = r == 0 || r == 2;
                QCOMPARE(enabled(input, QStringLiteral("familyIdEdit_%1").arg(r)), !mated);
                QCOMPARE(enabled(input, QStringLiteral("femaleIdEdit_%1").arg(r)), !mated);
                QCOMPARE(enabled(input, QStringLiteral("useMaleCheck_%1").arg(r)), !mated);
                QCOMPARE(enabled(input, QStringLiteral("maleIdEdit_%1").arg(r)), !mated);
            }
            // A message box or any other activation does not prepare the slots again: an
            // unticked Use mark stays unticked until the screen is shown again.
            QTest::mouseClick(child<QCheckBox>(input, "useMaleCheck_1"), Qt::LeftButton);
            m_prompter.queueAnswer(Prompter::Answer::No);
            QTest::mouseClick(child<QPushButton>(input, "clearAllButton"), Qt::LeftButton);
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(input, &activate);
            QVERIFY(!child<QCheckBox>(input, "useMaleCheck_1")->isChecked());
            QVERIFY(!enabled(input, "maleIdEdit_1"));
        });
        QVERIFY(ran);
        // A fresh showing prepares the slots again, so row 1's Use mark is ticked once more.
        open([&](IndividualInputDialog* input) {
            QVERIFY(child<QCheckBox>(input, "useMaleCheck_1")->isChecked());
        });
    }
};

// QTEST_MAIN supplies main with the application object widgets need; the moc include compiles the
// Q_OBJECT class declared in this source file.
QTEST_MAIN(TestInputFromMain)
#include "tst_inputfrommain.moc"
