/*
 * Tests the main window alone: its widgets and menu, startup readiness, design choices, the checks
 * run before the input screen opens, Current ID highlighting, reader tags, board marks, flags,
 * comments, recording, exit and the about screen. init gives each test a new temporary folder and
 * default settings. startWindow builds the window with optional startup readers and counts input
 * screen requests instead of opening a real screen. It then shows the window and runs startUp.
 * Modal dialogs are handled by queueing a zero-delay callback before the click that opens them;
 * message boxes go to the scripted prompter, whose record the tests read.
 */
#include "app/AboutDialog.h"
#include "app/MainWindow.h"
#include "board/screens/BoardStyle.h"
#include "board/screens/CommentDialog.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/MatingsTables.h"
#include "database/settings/SettingsFolder.h"
#include "pairing/MatingDesign.h"
#include "warnings/MetricSettings.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Lists the combo's entries in order, so a whole list compares in one QCOMPARE.
QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Both ends are included: numbers(2, 4) gives "2", "3", "4"; from above to gives an empty list.
QStringList numbers(int from, int to) {
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QString::number(n);
    return out;
}

// Runs `action` on the modal dialog that the next event-loop turn finds open.
void onNextModal(std::function<void(QWidget*)> action) {
    // Queued before the opening click, the callback fires inside the dialog's own event loop; if
    // nothing is modal, QVERIFY fails and action is skipped.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        action(modal);
    });
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsAndMenu();
    void startUpReadiness_data();
    void startUpReadiness();
    void startUpOpensTheSettingsScreen();
    void settingsSavedMovesToReady();
    void metricRememberedBetweenRuns();
    void designOptionSetsLists_data();
    void designOptionSetsLists();
    void designLabelSelectsOption();
    void openingChecks_data();
    void openingChecks();
    void currentIdUpperCasesAndHighlights();
    void rawTagFillsCurrentId_data();
    void rawTagFillsCurrentId();
    void untickingThePrefixNamesATemplateThatNeedsIt_data();
    void untickingThePrefixNamesATemplateThatNeedsIt();
    void matedAndReleasedMarks();
    void flagShowsWarnings();
    void commentDialog();
    void emptyBoardRecordsNothing();
    void recordingFromTheScreen();
    void exitQuestion();
    void aboutScreen();

private:
    MainWindow& startWindow(StartupReaders readers = {});
    template <typename T>
    T* find(const QString& name) const {
        T* w = m_window->findChild<T*>(name);
        if (!w)
            qWarning("no widget %s", qPrintable(name));
        return w;
    }
    void writeFile(const QString& name);

    // Held by pointer so init can swap in a new empty folder per test; the replaced folder's
    // destructor removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;
    std::unique_ptr<MainWindow> m_window;
    // Counts inputScreenRequested emissions, that is, how many times Add Mating Individuals passed
    // its checks.
    int m_inputOpened = 0;
};

void TestMainWindow::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompter.clear();
    m_settings = DatabaseSettings();
    m_inputOpened = 0;
}

void TestMainWindow::cleanup() {
    if (m_window)
        m_window->setQuitAction({});
    m_window.reset();
}

// Notes which settings screen the main screen asks for.
void recordSettingsRequests(MainWindow& window, QStringList* opened) {
    QObject::connect(&window, &MainWindow::databaseSettingsRequested,
                     [opened] { *opened << QStringLiteral("database"); });
    QObject::connect(&window, &MainWindow::flagSettingsRequested,
                     [opened] { *opened << QStringLiteral("flags"); });
}

// The counting connection is made before startUp, so any request emitted during startup is counted
// too.
MainWindow& TestMainWindow::startWindow(StartupReaders readers) {
    m_window = std::make_unique<MainWindow>(m_prompter, m_settings, SettingsFolder(m_dir->path()),
                                            std::move(readers));
    QObject::connect(m_window.get(), &MainWindow::inputScreenRequested,
                     [this] { ++m_inputOpened; });
    m_window->show();
    m_window->startUp();
    return *m_window;
}

// Only the file's existence matters, because the tests replace the readers with lambdas that never
// read it.
void TestMainWindow::writeFile(const QString& name) {
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x\r\n");
}

void TestMainWindow::controlsAndMenu() {
    MainWindow& w = startWindow();
    QCOMPARE(w.windowTitle(), QStringLiteral("Pairloom: Mating Optimization Software"));
    QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));

    QCOMPARE(find<QPushButton>("addMatingIndividualsButton")->text(),
             QStringLiteral("Add Mating Individuals"));
    // The add button's active button colour must be the light green 128, 255, 128.
    QCOMPARE(find<QPushButton>("addMatingIndividualsButton")
                 ->palette()
                 .color(QPalette::Active, QPalette::Button),
             QColor(128, 255, 128));
    QCOMPARE(find<QPushButton>("recordMatingsButton")->text(),
             QStringLiteral("Update Matings Table"));
    QCOMPARE(find<QPushButton>("recordMatingsButton")->toolTip(),
             QStringLiteral("Append the highlighted mated pairs to the matings table"));
    QCOMPARE(find<QPushButton>("exitButton")->toolTip(), QStringLiteral("Exit out of Pairloom"));
    QCOMPARE(find<QCheckBox>("includePrefixCheck")->text(),
             QStringLiteral("Include Prefix (PIT Tags)"));
    QVERIFY(find<QCheckBox>("includePrefixCheck")->isChecked());
    // The raw tag box stays hidden while the Current ID box shows.
    QVERIFY(!find<QLineEdit>("rawTagEdit")->isVisible());
    QVERIFY(find<QLineEdit>("currentIdEdit")->isVisible());
    QCOMPARE(items(find<QComboBox>("metricCombo")),
             (QStringList{QStringLiteral("Proportion of Shared Alleles"),
                          QStringLiteral("Queller and Goodnight (1989)"),
                          QStringLiteral("Lynch and Ritland (1999)"), QStringLiteral("Wang (2002)"),
                          QStringLiteral("Ritland (1996)")}));
    QVERIFY(find<QLabel>("logoButton"));
    for (int i = 0; i < 5; ++i)
        QVERIFY(find<QRadioButton>(QStringLiteral("designOption_%1").arg(i)));
    QCOMPARE(find<QRadioButton>("designOption_4")->toolTip(),
             QStringLiteral("3 females to 3 males mating design"));
    QCOMPARE(find<QLabel>("designOptionLabel_2")->text(), QStringLiteral("2 to 2"));

    // Board: ten rows, all out of use at start; the average hidden until the first Proceed.
    for (int r = 0; r < 10; ++r) {
        QVERIFY(!find<QLineEdit>(QStringLiteral("femaleEdit_%1").arg(r))->isVisible());
        QVERIFY(find<QCheckBox>(QStringLiteral("matedCheck_%1").arg(r)));
        QVERIFY(find<QToolButton>(QStringLiteral("flagButton_%1").arg(r)));
    }
    QVERIFY(!find<QLineEdit>("averageRelatednessEdit")->isVisible());
    QVERIFY(!find<QLabel>("averageRelatednessLabel")->isVisible());
    // An empty board says how to begin, and only while it is empty.
    QVERIFY(find<QLabel>("emptyBoardLabel")->isVisible());
    QVERIFY(find<QLabel>("emptyBoardLabel")->text().contains("Add Mating Individuals"));
    // Two filled rows hide the empty-board hint, and clearAfterRecording brings it back.
    fillTestBoard(m_window->board(), 2);
    QVERIFY(!find<QLabel>("emptyBoardLabel")->isVisible());
    m_window->board().clearAfterRecording();
    QVERIFY(find<QLabel>("emptyBoardLabel")->isVisible());

    // Each menu entry's expected object name, text, shortcut and enabled state. Both settings
    // entries start disabled and are enabled only by setSettingsMenuEnabled.
    struct Entry {
        const char* name;
        const char* text;
        QKeySequence shortcut;
        bool enabled;
    };
    const Entry entries[] = {
        {"databaseSettings", "&Database Settings", QKeySequence(Qt::CTRL | Qt::Key_D), false},
        {"flagSettings", "&Warning Flag Settings", QKeySequence(Qt::CTRL | Qt::Key_F), false},
        {"about", "&About", {}, true},
        {"exit", "E&xit", {}, true},
    };
    for (const Entry& e : entries) {
        auto* action = find<QAction>(QString::fromLatin1(e.name));
        QVERIFY2(action, e.name);
        QCOMPARE(action->text(), QString::fromLatin1(e.text));
        QCOMPARE(action->shortcut(), e.shortcut);
        QCOMPARE(action->isEnabled(), e.enabled);
    }
    QVERIFY(find<QAction>("aboutSeparator")->isSeparator());
    QVERIFY(find<QAction>("exitSeparator")->isSeparator());
    QCOMPARE(find<QAction>("file")->text(), QStringLiteral("&Options"));

    // Connecting the settings screens enables their entries.
    w.setSettingsMenuEnabled(true, true);
    QVERIFY(find<QAction>("databaseSettings")->isEnabled());
    QVERIFY(find<QAction>("flagSettings")->isEnabled());
}

// Columns: settings files present, whether the database reader succeeds, whether the percentile
// warning is on, and the expected status line, where an empty one means Ready. The first missing
// piece wins. No files, or an unreadable database file, asks for Database Settings. A database
// file alone asks for Flag Settings. Database and flag files with the percentile warning on but no
// thresholds file ask for relatedness values; with it off, or with all three files, the window is
// ready.
void TestMainWindow::startUpReadiness_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("dbaseReads");
    QTest::addColumn<bool>("percentileOn");
    QTest::addColumn<QString>("status");

    const QString dbase = SettingsFolder::dbaseSettingsFile;
    const QString flags = SettingsFolder::flagSettingsFile;
    const QString perc = SettingsFolder::percSettingsFile;
    QTest::newRow("first run") << QStringList{} << true << false
                               << "Specify 'Database Settings' under the 'Options' menu";
    QTest::newRow("database file unreadable")
        << QStringList{dbase, flags, perc} << false << false
        << "Specify 'Database Settings' under the 'Options' menu";
    QTest::newRow("no flag file") << QStringList{dbase} << true << false
                                  << "Specify 'Flag Settings' under the 'Options' menu";
    QTest::newRow("percentile on, no thresholds")
        << QStringList{dbase, flags} << true << true
        << "Calculate relatedness values by opening 'Flag Settings' under the 'Options' menu";
    QTest::newRow("percentile off, no thresholds")
        << QStringList{dbase, flags} << true << false << QString();
    QTest::newRow("everything") << QStringList{dbase, flags, perc} << true << true << QString();
}

void TestMainWindow::startUpReadiness() {
    QFETCH(QStringList, files);
    QFETCH(bool, dbaseReads);
    QFETCH(bool, percentileOn);
    QFETCH(QString, status);

    for (const QString& f : files)
        writeFile(f);
    QStringList called;
    StartupReaders readers;
    // Each reader logs a word, so both the order and the count of calls can be compared.
    readers.importDbaseSettings = [&] {
        called << "dbase";
        return dbaseReads;
    };
    readers.importFlagSettings = [&] {
        called << "flag";
        return true;
    };
    readers.importPercSettings = [&] {
        called << "perc";
        return true;
    };
    readers.percentileWarningOn = [&] { return percentileOn; };
    startWindow(readers);

    // Readers run only for files that exist, in order, under the busy pointer.
    QStringList expected;
    // This matches only if each settings file name starts with its reader's logged word and an
    // underscore. In the unreadable-database row all three files exist, so the flag and percentile
    // readers still run after the database reader fails.
    for (const QString& f : files)
        expected << f.section('_', 0, 0);
    QCOMPARE(called, expected);
    // Every busy pointer pushed during startup was popped again, and no message box appeared.
    QCOMPARE(m_prompter.busyDepth(), 0);
    QVERIFY(m_prompter.shown().isEmpty());

    const bool ready = status.isEmpty();
    QCOMPARE(find<QPushButton>("addMatingIndividualsButton")->isEnabled(), ready);
    QCOMPARE(find<QLabel>("databaseConnectionLabel")->isVisible(), !ready);
    if (!ready)
        QCOMPARE(find<QLabel>("databaseConnectionLabel")->text(), status);
    // Whatever the readiness, the defaults hold: optimizing on, 5 females, 5 males and design 0.
    QCOMPARE(m_window->optimizeMatings(), true);
    QCOMPARE(find<QComboBox>("femaleCountCombo")->currentText(), QStringLiteral("5"));
    QCOMPARE(find<QComboBox>("maleCountCombo")->currentText(), QStringLiteral("5"));
    QVERIFY(find<QRadioButton>("designOption_0")->isChecked());
}

// With the database file read but no flag file, startup requests the flag settings screen and
// nothing else.
void TestMainWindow::startUpOpensTheSettingsScreen() {
    writeFile(SettingsFolder::dbaseSettingsFile);
    StartupReaders readers;
    readers.importDbaseSettings = [] { return true; };
    m_window = std::make_unique<MainWindow>(m_prompter, m_settings, SettingsFolder(m_dir->path()),
                                            readers);
    QStringList opened;
    recordSettingsRequests(*m_window, &opened);
    m_window->show();
    m_window->startUp();
    QCOMPARE(opened, QStringList{"flags"});
}

// On a first run no settings files exist. Saving database settings moves readiness to
// FlagSettingsMissing and requests the flag screen; once a database file exists, a flag save
// reaches Ready.
void TestMainWindow::settingsSavedMovesToReady() {
    MainWindow& w = startWindow();
    QStringList opened;
    recordSettingsRequests(w, &opened);
    // Saving the database settings on a first run asks for the flag settings next.
    w.databaseSettingsSaved();
    QCOMPARE(w.readiness(), Readiness::FlagSettingsMissing);
    QCOMPARE(opened, QStringList{"flags"});
    writeFile(SettingsFolder::dbaseSettingsFile);
    w.flagSettingsSaved();
    QCOMPARE(w.readiness(), Readiness::Ready);
    QVERIFY(find<QPushButton>("addMatingIndividualsButton")->isEnabled());
    QVERIFY(!find<QLabel>("databaseConnectionLabel")->isVisible());
}

// Choosing a metric is written to the settings folder at once: index 3 is "Wang (2002)". A new
// window reads it back without raising any message box.
void TestMainWindow::metricRememberedBetweenRuns() {
    startWindow();
    auto* metric = find<QComboBox>("metricCombo");
    QCOMPARE(metric->currentIndex(), 0);
    metric->setCurrentIndex(3);
    QCOMPARE(m_window->relatednessMetric(), QStringLiteral("Wang (2002)"));
    // The thresholds' metric in the file is kept.
    const MetricSettings saved = MetricSettings::read(SettingsFolder(m_dir->path()));
    QCOMPARE(saved.chosen, RelatednessMetric::Wang);
    QCOMPARE(saved.thresholdsMetric, std::optional(RelatednessMetric::SharedAlleles));

    m_window.reset();
    startWindow();
    QCOMPARE(find<QComboBox>("metricCombo")->currentText(), QStringLiteral("Wang (2002)"));
    QCOMPARE(m_window->chosenMetric(), RelatednessMetric::Wang);
    QCOMPARE(m_prompter.titles(), QStringList());
}

// Columns per design index: both count lists, their default choices and the caption. For "2 to 2"
// females may be 2 or 4 and males 2 to 10, with both defaulting to 4.
void TestMainWindow::designOptionSetsLists_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("females");
    QTest::addColumn<QStringList>("males");
    QTest::addColumn<QString>("defaultFemales");
    QTest::addColumn<QString>("defaultMales");
    QTest::addColumn<QString>("caption");

    QTest::newRow("1 to 1") << 0 << numbers(1, 10) << numbers(1, 10) << "5"
                            << "5"
                            << "1 to 1 Mating Design";
    QTest::newRow("1 to 2") << 1 << numbers(1, 5) << numbers(1, 10) << "5"
                            << "10"
                            << "1 to 2 Mating Design";
    QTest::newRow("2 to 2") << 2 << QStringList{"2", "4"} << numbers(2, 10) << "4"
                            << "4"
                            << "2 to 2 Mating Design";
    QTest::newRow("1 to 3") << 3 << numbers(1, 3) << numbers(3, 10) << "3"
                            << "9"
                            << "1 to 3 Mating Design";
    QTest::newRow("3 to 3") << 4 << QStringList{"3"} << numbers(3, 10) << "3"
                            << "3"
                            << "3 to 3 Mating Design";
}

void TestMainWindow::designOptionSetsLists() {
    QFETCH(int, index);
    QFETCH(QStringList, females);
    QFETCH(QStringList, males);
    QFETCH(QString, defaultFemales);
    QFETCH(QString, defaultMales);
    QFETCH(QString, caption);

    MainWindow& w = startWindow();
    fillTestBoard(w.board(), 3);
    const BoardRow before = w.board().row(0);
    // Start from another design so that every row changes the selection.
    QTest::mouseClick(find<QRadioButton>(QStringLiteral("designOption_%1").arg((index + 1) % 5)),
                      Qt::LeftButton);
    QTest::mouseClick(find<QRadioButton>(QStringLiteral("designOption_%1").arg(index)),
                      Qt::LeftButton);
    QCOMPARE(items(find<QComboBox>("femaleCountCombo")), females);
    QCOMPARE(items(find<QComboBox>("maleCountCombo")), males);
    QCOMPARE(find<QComboBox>("femaleCountCombo")->currentText(), defaultFemales);
    QCOMPARE(find<QComboBox>("maleCountCombo")->currentText(), defaultMales);
    QCOMPARE(w.designCaption(), caption);
    QCOMPARE(w.design().index(), index);
    QCOMPARE(w.board().row(0), before); // the board is not changed by a design choice
}

// A label click selects its option. "1 to 3" allows 1 to 3 females and defaults to 9 males.
void TestMainWindow::designLabelSelectsOption() {
    MainWindow& w = startWindow();
    QTest::mouseClick(find<QLabel>("designOptionLabel_3"), Qt::LeftButton);
    QVERIFY(find<QRadioButton>("designOption_3")->isChecked());
    QVERIFY(!find<QRadioButton>("designOption_0")->isChecked());
    QCOMPARE(items(find<QComboBox>("femaleCountCombo")), numbers(1, 3));
    QCOMPARE(w.numberOfMales(), 9);

    // Clicking the label of the selected design again keeps the operator's numbers.
    find<QComboBox>("maleCountCombo")->setCurrentText(QStringLiteral("10"));
    QTest::mouseClick(find<QLabel>("designOptionLabel_3"), Qt::LeftButton);
    QCOMPARE(w.numberOfMales(), 10);
}

// Columns: design index, counts, the board row marked mated on a four-row board, and the expected
// message title and text start; an empty title means the screen opens. "1 to 3" needs three males
// per female, so 3 females fail with 8 males and pass with 9. Row 3 holds family FAM4, so with 2
// females only rows 0 and 1 stay and the mated pair would be dropped. A mated row 1 survives. Row
// 5 is out of use, so its mark does not block "2 to 2".
void TestMainWindow::openingChecks_data() {
    QTest::addColumn<int>("design");
    QTest::addColumn<int>("females");
    QTest::addColumn<int>("males");
    QTest::addColumn<int>("matedRow"); // -1: none; 5: a mark on a row out of use
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("textStart");

    QTest::newRow("1 to 1 ok") << 0 << 5 << 5 << -1 << QString() << QString();
    QTest::newRow("1 to 1 too few males") << 0 << 5 << 4 << -1 << "Input Error"
                                          << "In a 1 to 1 mating design";
    QTest::newRow("1 to 2 too few males") << 1 << 3 << 5 << -1 << "Input Error"
                                          << "In a 1 to 2 mating design";
    QTest::newRow("2 to 2 males below females") << 2 << 4 << 3 << -1 << "Input Error"
                                                << "In a 2 to 2 mating design";
    QTest::newRow("1 to 3 with 8 males") << 3 << 3 << 8 << -1 << "Input Error"
                                         << "In a 1 to 3 mating design";
    QTest::newRow("1 to 3 with 9 males") << 3 << 3 << 9 << -1 << QString() << QString();
    QTest::newRow("3 to 3 ok") << 4 << 3 << 3 << -1 << QString() << QString();
    QTest::newRow("1 to 1 reoptimizes") << 0 << 4 << 5 << 0 << QString() << QString();
    // The board holds four "1 to 1" pairs; with one of them mated and not yet recorded, the
    // design stays, and the number of females may change while the mated row stays in use.
    QTest::newRow("1 to 1, more females while a pair waits")
        << 0 << 5 << 5 << 0 << QString() << QString();
    QTest::newRow("1 to 1, fewer females that keep the mated pair")
        << 0 << 2 << 5 << 1 << QString() << QString();
    QTest::newRow("1 to 1, fewer females that would drop the mated pair")
        << 0 << 2 << 5 << 3 << "Record the mated pairs first"
        << "Record the mated pairs first: some pairs on the mating board are marked Mated and not "
           "yet recorded.\n\nWith 2 females the mated pair of family FAM4 would be dropped: "
           "choose at least 4 females, or record the mated pairs with 'Update Matings Table' "
           "first.";
    QTest::newRow("1 to 2 while a 1 to 1 pair waits")
        << 1 << 2 << 4 << 3 << "Record the mated pairs first"
        << "Record the mated pairs first";
    QTest::newRow("other numbers once nothing is mated")
        << 1 << 2 << 4 << -1 << QString() << QString();
    QTest::newRow("2 to 2 after a mating")
        << 2 << 4 << 4 << 1 << "Reoptimation Not Possible"
        << "Reoptimization is not possible for a 2 to 2 or 3 to 3 mating design when some "
           "matings have already occurred.\n\nPlease record the mated pairs with 'Update "
           "Matings Table' first; the remaining individuals can then be paired under any design.";
    QTest::newRow("3 to 3 after a mating") << 4 << 3 << 5 << 2 << "Reoptimation Not Possible"
                                           << "Reoptimization is not possible";
    QTest::newRow("2 to 2, mark on a hidden row") << 2 << 4 << 4 << 5 << QString() << QString();
}

void TestMainWindow::openingChecks() {
    QFETCH(int, design);
    QFETCH(int, females);
    QFETCH(int, males);
    QFETCH(int, matedRow);
    QFETCH(QString, title);
    QFETCH(QString, textStart);

    MainWindow& w = startWindow();
    // Readiness is forced to Ready so the click meets the design checks rather than the settings
    // message.
    w.setReadiness(Readiness::Ready);
    fillTestBoard(w.board(), 4);
    // The mark is set before the design and counts are chosen.
    if (matedRow >= 0)
        w.board().setMated(matedRow, true);
    QTest::mouseClick(find<QLabel>(QStringLiteral("designOptionLabel_%1").arg(design)),
                      Qt::LeftButton);
    find<QComboBox>("femaleCountCombo")->setCurrentText(QString::number(females));
    find<QComboBox>("maleCountCombo")->setCurrentText(QString::number(males));
    // Confirms that the combos accepted the requested counts before the click.
    QCOMPARE(w.numberOfFemales(), females);
    QCOMPARE(w.numberOfMales(), males);

    QTest::mouseClick(find<QPushButton>("addMatingIndividualsButton"), Qt::LeftButton);
    // On success nothing is shown and the screen is requested once. On failure exactly one
    // Information box appears and no screen is requested.
    if (title.isEmpty()) {
        QVERIFY(m_prompter.shown().isEmpty());
        QCOMPARE(m_inputOpened, 1);
    } else {
        QCOMPARE(m_prompter.shown().size(), 1);
        QCOMPARE(m_prompter.last().title, title);
        QVERIFY2(m_prompter.last().text.startsWith(textStart), qPrintable(m_prompter.last().text));
        QCOMPARE(m_prompter.last().icon, Prompter::Icon::Information);
        QCOMPARE(m_inputOpened, 0);
    }
}

void TestMainWindow::currentIdUpperCasesAndHighlights() {
    MainWindow& w = startWindow();
    fillTestBoard(w.board(), 3);
    w.board().setMated(2, true);
    auto* current = find<QLineEdit>("currentIdEdit");
    // Reads a board box's base colour by name, such as "femaleEdit_1" for row 1's female.
    const auto colour = [this](const char* name, int r) {
        return find<QLineEdit>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(r))
            ->palette()
            .color(QPalette::Base);
    };
    const QColor window = BoardStyle::colourOf(BoxColour::Window, current);

    // A partly typed ID highlights nothing until it is whole; lower case is upper-cased.
    current->setFocus();
    // "f00" matches no whole ID yet, so nothing is highlighted. Adding "2" gives "F002", row 1's
    // female, which turns yellow, and the cursor stays at the end, position 4, after upper-casing.
    QTest::keyClicks(current, QStringLiteral("f00"));
    QCOMPARE(current->text(), QStringLiteral("F00"));
    QCOMPARE(colour("femaleEdit", 1), window);
    QTest::keyClicks(current, QStringLiteral("2"));
    QCOMPARE(current->text(), QStringLiteral("F002"));
    QCOMPARE(current->cursorPosition(), 4);
    QCOMPARE(colour("femaleEdit", 1), BoardStyle::yellow());
    QCOMPARE(colour("maleEdit", 1), window);
    QCOMPARE(colour("relatednessEdit", 1), window);

    // On a mated row the scanned box turns orange and the other stays red.
    current->setText(QStringLiteral("m003"));
    QCOMPARE(current->text(), QStringLiteral("M003"));
    QCOMPARE(colour("femaleEdit", 1), window);
    QCOMPARE(colour("maleEdit", 2), BoardStyle::orange());
    QCOMPARE(colour("femaleEdit", 2), BoardStyle::red());
    QCOMPARE(colour("relatednessEdit", 2), BoardStyle::red());

    // An ID on no row takes every highlight away.
    current->setText(QStringLiteral("X"));
    // Row 2's male box falls back to red, not the window colour, because the row stays mated.
    QCOMPARE(colour("maleEdit", 2), BoardStyle::red());
}

// Columns: prefix ticked, raw reader text, expected Current ID. Without the prefix,
// "985.1234567abc" keeps its last ten characters "1234567abc", upper-cased to "1234567ABC". A
// leading blank marks a reader status, which empties Current ID.
void TestMainWindow::rawTagFillsCurrentId_data() {
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("current");

    QTest::newRow("with prefix") << true << "985.1234567890"
                                 << "985.1234567890";
    QTest::newRow("without prefix") << false << "985.1234567abc"
                                    << "1234567ABC";
    QTest::newRow("reader status") << true << " LOOKING" << QString();
    QTest::newRow("status without blank is a tag") << true << "LOOKING"
                                                   << "LOOKING";
}

void TestMainWindow::rawTagFillsCurrentId() {
    QFETCH(bool, prefix);
    QFETCH(QString, raw);
    QFETCH(QString, current);

    startWindow();
    find<QLineEdit>("currentIdEdit")->setText(QStringLiteral("OLD"));
    find<QCheckBox>("includePrefixCheck")->setChecked(prefix);
    m_window->receiveTag(raw);
    // The raw box always shows the text exactly as received, whatever the prefix setting.
    QCOMPARE(find<QLineEdit>("rawTagEdit")->text(), raw);
    QCOMPARE(find<QLineEdit>("currentIdEdit")->text(), current);
    // The same tag again is no change: a Current ID typed over in between stays.
    find<QLineEdit>("currentIdEdit")->setText(QStringLiteral("TYPED"));
    m_window->receiveTag(raw);
    QCOMPARE(find<QLineEdit>("currentIdEdit")->text(), QStringLiteral("TYPED"));
}

// Without the prefix a scan gives the tag's last ten characters, which a template of 15 can never
// fit; one of ten characters, or a template switched off, is not a concern.
void TestMainWindow::untickingThePrefixNamesATemplateThatNeedsIt_data() {
    // Column templateFile holds the template settings written to disk, empty for no file; note is
    // the expected warning text, empty for none. "999000#########" is 15 characters and
    // "00########" is 10.
    QTest::addColumn<QByteArray>("templateFile");
    QTest::addColumn<QString>("note");
    QTest::newRow("15-character template in force")
        << QByteArray("1\r\n0\r\n999000#########\r\n999000#########\r\n")
        << "Scans will no longer fit the ID template \"999000#########\" in force: without the "
           "prefix a tag gives only its last 10 characters.";
    QTest::newRow("10-character template")
        << QByteArray("1\r\n0\r\n00########\r\n00########\r\n") << QString();
    QTest::newRow("template switched off")
        << QByteArray("0\r\n0\r\n999000#########\r\n999000#########\r\n") << QString();
    QTest::newRow("no template file") << QByteArray() << QString();
}

// The file is written only when the row supplies content, so the last row runs with no template
// file at all.
void TestMainWindow::untickingThePrefixNamesATemplateThatNeedsIt() {
    QFETCH(QByteArray, templateFile);
    QFETCH(QString, note);
    if (!templateFile.isEmpty()) {
        QFile f(SettingsFolder(m_dir->path()).filePath(SettingsFolder::templateSettingsFile));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(templateFile) == templateFile.size());
    }
    startWindow();
    m_window->show();
    auto* line = find<QLabel>("prefixFitLabel");
    QVERIFY(!line->isVisible());
    find<QCheckBox>("includePrefixCheck")->setChecked(false);
    QCOMPARE(line->isVisible(), !note.isEmpty());
    QCOMPARE(line->text(), note);
    find<QCheckBox>("includePrefixCheck")->setChecked(true);
    QVERIFY(!line->isVisible());
}

// Current ID F001 highlights row 0's female yellow. Ticking Mated turns that box orange and the
// male box red, and unticking returns it to yellow.
void TestMainWindow::matedAndReleasedMarks() {
    MainWindow& w = startWindow();
    fillTestBoard(w.board(), 3);
    find<QLineEdit>("currentIdEdit")->setText(QStringLiteral("F001"));
    auto* mated = find<QCheckBox>("matedCheck_0");
    QTest::mouseClick(mated, Qt::LeftButton);
    QVERIFY(w.board().isMated(0));
    QCOMPARE(find<QLineEdit>("femaleEdit_0")->palette().color(QPalette::Base),
             BoardStyle::orange());
    QCOMPARE(find<QLineEdit>("maleEdit_0")->palette().color(QPalette::Base), BoardStyle::red());
    QTest::mouseClick(mated, Qt::LeftButton);
    QVERIFY(!w.board().isMated(0));
    QCOMPARE(find<QLineEdit>("femaleEdit_0")->palette().color(QPalette::Base),
             BoardStyle::yellow());

    QTest::mouseClick(find<QCheckBox>("releaseFemaleCheck_1"), Qt::LeftButton);
    QTest::mouseClick(find<QCheckBox>("releaseMaleCheck_2"), Qt::LeftButton);
    // Release marks are kept per sex and per row: row 1's female mark leaves its male unmarked.
    QVERIFY(w.board().row(1).releasedFemale);
    QVERIFY(!w.board().row(1).releasedMale);
    QVERIFY(w.board().row(2).releasedMale);

    // A mark set by the program shows on the screen too.
    w.board().setMated(2, true);
    QVERIFY(find<QCheckBox>("matedCheck_2")->isChecked());
}

// Only a row with flag text shows its flag button. Clicking it shows that text unchanged in an
// Exclamation box titled "Mating Flags".
void TestMainWindow::flagShowsWarnings() {
    MainWindow& w = startWindow();
    fillTestBoard(w.board(), 2);
    BoardRow flagged = w.board().row(1);
    flagged.flagText = QStringLiteral("Pair mated before\n\nDifferent populations\n\n");
    w.board().fillRow(1, flagged);
    QVERIFY(!find<QToolButton>("flagButton_0")->isVisible());
    QVERIFY(find<QToolButton>("flagButton_1")->isVisible());
    QTest::mouseClick(find<QToolButton>("flagButton_1"), Qt::LeftButton);
    QCOMPARE(m_prompter.last().title, QStringLiteral("Mating Flags"));
    QCOMPARE(m_prompter.last().text, flagged.flagText);
    QCOMPARE(m_prompter.last().icon, Prompter::Icon::Exclamation);
}

void TestMainWindow::commentDialog() {
    MainWindow& w = startWindow();
    fillTestBoard(w.board(), 3);

    // Empty text: the dialog stays open with a message; then Cancel.
    bool checkedEmpty = false;
    onNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CommentDialog*>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Add Comment"));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>("commentEdit")->toPlainText(), QString());
        QTest::mouseClick(dialog->findChild<QPushButton*>("addCommentButton"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(m_prompter.last().title, QStringLiteral("No Comment"));
        QCOMPARE(m_prompter.last().text,
                 QStringLiteral("There is no comment to add.\n\nPlease either enter a comment or "
                                "cancel the form."));
        QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        checkedEmpty = true;
    });
    // Cancel on an empty comment leaves row 1 with no comment.
    QTest::mouseClick(find<QPushButton>("commentButton_1"), Qt::LeftButton);
    QVERIFY(checkedEmpty);
    QCOMPARE(w.board().comment(1), QString());

    // Add: a blank counts as a comment.
    onNextModal([](QWidget* modal) {
        modal->findChild<QPlainTextEdit*>("commentEdit")->setPlainText(QStringLiteral(" "));
        QTest::mouseClick(modal->findChild<QPushButton*>("addCommentButton"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>("commentButton_1"), Qt::LeftButton);
    QCOMPARE(w.board().comment(1), QStringLiteral(" "));
    // commentRow reports the row last given a comment.
    QCOMPARE(w.board().commentRow(), 1);

    // Reopening shows the comment; Cancel keeps it even after editing; Remove empties it.
    QString seen;
    onNextModal([&](QWidget* modal) {
        auto* text = modal->findChild<QPlainTextEdit*>("commentEdit");
        seen = text->toPlainText();
        text->setPlainText(QStringLiteral("changed"));
        QTest::mouseClick(modal->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>("commentButton_1"), Qt::LeftButton);
    QCOMPARE(seen, QStringLiteral(" "));
    QCOMPARE(w.board().comment(1), QStringLiteral(" "));
    onNextModal([](QWidget* modal) {
        QTest::mouseClick(modal->findChild<QPushButton*>("removeCommentButton"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>("commentButton_1"), Qt::LeftButton);
    QCOMPARE(w.board().comment(1), QString());
    QVERIFY(!QApplication::activeModalWidget());
}

// An empty board, and a filled board with no mated rows, both give "No Matings"; the second click
// adds a second box.
void TestMainWindow::emptyBoardRecordsNothing() {
    MainWindow& w = startWindow();
    QTest::mouseClick(find<QPushButton>("recordMatingsButton"), Qt::LeftButton);
    QCOMPARE(m_prompter.last().title, QStringLiteral("No Matings"));
    QCOMPARE(m_prompter.last().text, QStringLiteral("There are no matings selected to update."));
    fillTestBoard(w.board(), 2);
    QTest::mouseClick(find<QPushButton>("recordMatingsButton"), Qt::LeftButton);
    QCOMPARE(m_prompter.shown().size(), 2);
    QCOMPARE(m_prompter.last().title, QStringLiteral("No Matings"));
}

// The scratch SQLite database gets a newly created "Matings" table plus the non-optimized table
// before the window records anything.
void TestMainWindow::recordingFromTheScreen() {
    ScratchDatabase scratch(QStringLiteral("sqlite"));
    m_settings.databasePath = scratch.location();
    m_settings.newMatingsTableName = QStringLiteral("Matings");
    m_settings.matingsTableMode = MatingsTableMode::CreateNew;
    MainWindow& w = startWindow();
    QVERIFY(!setDBase(w.database(), m_settings));
    QCOMPARE(MatingsTables::makeMatTable(w.database(), m_settings, m_prompter).code, Outcome::Done);
    MatingsTables::makeMatNonoptTable(w.database(), m_settings);
    m_prompter.clear();
    int discarded = 0;
    // Turning optimizing off inside the matingsRecorded handler shows that a state set then
    // survives the board being emptied; the signal must fire exactly once.
    QObject::connect(&w, &MainWindow::matingsRecorded, [&] {
        w.setOptimizeMatings(false);
        ++discarded;
    });

    fillTestBoard(w.board(), 2);
    QTest::mouseClick(find<QCheckBox>("matedCheck_0"), Qt::LeftButton);
    QTest::mouseClick(find<QCheckBox>("matedCheck_1"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("recordMatingsButton"), Qt::LeftButton);

    QCOMPARE(m_prompter.last().title, QStringLiteral("Update Complete"));
    const auto count = w.database().query(QStringLiteral("SELECT COUNT(*) FROM \"Matings\""));
    // Both mated rows became rows of the matings table.
    QCOMPARE(count.first().first().toInt(), 2);
    // The board is emptied and shown so; the Optimize Matings state is remembered.
    QVERIFY(!find<QLineEdit>("femaleEdit_0")->isVisible());
    QVERIFY(!find<QCheckBox>("matedCheck_0")->isChecked());
    QCOMPARE(find<QLineEdit>("averageRelatednessEdit")->text(), QString());
    QCOMPARE(w.optimizeMatings(), false);
    QCOMPARE(discarded, 1);
    m_window.reset(); // its connection goes before the scratch database
}

void TestMainWindow::exitQuestion() {
    MainWindow& w = startWindow();
    fillTestBoard(w.board(), 2);
    w.board().setMated(0, true);
    w.board().setMated(1, true);
    const BoardRow before = w.board().row(0);
    int quits = 0;
    w.setQuitAction([&] { ++quits; });

    // No (the default) keeps everything, whichever way the closing was asked for; the question
    // names the mated pairs not recorded yet.
    QTest::mouseClick(find<QPushButton>("exitButton"), Qt::LeftButton);
    find<QAction>("exit")->trigger();
    w.close();
    QCOMPARE(m_prompter.shown().size(), 3);
    for (const auto& shown : m_prompter.shown()) {
        QCOMPARE(shown.title, QStringLiteral("Exit Software"));
        QCOMPARE(shown.text, QStringLiteral("2 mated pairs are not recorded yet.\n\nDo you wish "
                                            "to exit the Pairloom software?"));
        QCOMPARE(shown.icon, Prompter::Icon::Question);
        QCOMPARE(shown.buttons, Prompter::Buttons::YesNo);
        QCOMPARE(shown.defaultAnswer, Prompter::Answer::No);
    }
    QVERIFY(w.isVisible());
    QCOMPARE(w.board().row(0), before);
    QCOMPARE(quits, 0);

    // A queued Yes lets the exit button hide the window and run the quit action once.
    m_prompter.queueAnswer(Prompter::Answer::Yes);
    QTest::mouseClick(find<QPushButton>("exitButton"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(quits, 1);
}

void TestMainWindow::aboutScreen() {
    startWindow();
    bool seen = false;
    onNextModal([&](QWidget* modal) {
        auto* about = qobject_cast<AboutDialog*>(modal);
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("Pairloom: Mating Optimization Software"));
        QCOMPARE(about->findChild<QLabel*>("versionLabel")->text(), QStringLiteral("Version 1.0"));
        QVERIFY(about->findChild<QLabel*>("logoImage"));
        // A click anywhere, on a label too, hides it.
        QTest::mouseClick(about->findChild<QLabel*>("versionLabel"), Qt::LeftButton);
        QVERIFY(!about->isVisible());
        seen = true;
    });
    // The about screen opens from the logo label here and from the menu entry below; any click on
    // it closes it.
    QTest::mouseClick(find<QLabel>("logoButton"), Qt::LeftButton);
    QVERIFY(seen);

    seen = false;
    onNextModal([&](QWidget* modal) {
        QVERIFY(qobject_cast<AboutDialog*>(modal));
        QTest::mouseClick(modal, Qt::LeftButton);
        seen = true;
    });
    find<QAction>("about")->trigger();
    QVERIFY(seen);
}

// QTEST_MAIN supplies main with the application object; the moc include compiles the Q_OBJECT
// class declared in this source file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
