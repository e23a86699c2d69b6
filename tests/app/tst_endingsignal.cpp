#include "app/QuitOnSignal.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "ui/QtPrompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/screens/WarningSettingsDialog.h"

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Closes and names every modal window other than `expected` that shows up while it lives: a
// window that would hold the ending up.
class ModalWatch {
public:
    explicit ModalWatch(const QWidget* expected = nullptr, int intervalMs = 100)
        : m_expected(expected) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != m_expected) {
                m_seen << modal->windowTitle();
                modal->close();
            }
        });
        m_timer.start(intervalMs);
    }
    QStringList seen() const { return m_seen; }

private:
    const QWidget* m_expected;
    QTimer m_timer;
    QStringList m_seen;
};

} // namespace

class TestEndingSignal : public QObject {
    Q_OBJECT

private slots:
    void init();
    void boxesShowNothingOnceTheProgramIsEnding_data();
    void boxesShowNothingOnceTheProgramIsEnding();
    void aBoxOpenAtTheSignalCommitsToNothing();
    void aScreenOpenedAfterTheSignalClosesByItself();
    void flagScreenWithATypedMinimumEndsWithoutChecking();
};

// An ended event loop leaves Qt refusing new loops until the application's own loop has run:
// each test starts as a running program does.
void TestEndingSignal::init() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Logging out while the program is ending: a box asks nothing and gives the answer of one closed
// unanswered, whatever its default.
void TestEndingSignal::boxesShowNothingOnceTheProgramIsEnding_data() {
    QTest::addColumn<Prompter::Buttons>("buttons");
    QTest::addColumn<Prompter::Answer>("defaultAnswer");
    QTest::addColumn<Prompter::Answer>("expected");
    QTest::newRow("notice") << Prompter::Buttons::Ok << Prompter::Answer::Ok
                            << Prompter::Answer::Ok;
    QTest::newRow("yes/no, default yes")
        << Prompter::Buttons::YesNo << Prompter::Answer::Yes << Prompter::Answer::No;
    QTest::newRow("ok/cancel, default ok")
        << Prompter::Buttons::OkCancel << Prompter::Answer::Ok << Prompter::Answer::Cancel;
    QTest::newRow("yes/no/cancel, default yes")
        << Prompter::Buttons::YesNoCancel << Prompter::Answer::Yes << Prompter::Answer::Cancel;
}

void TestEndingSignal::boxesShowNothingOnceTheProgramIsEnding() {
    QFETCH(Prompter::Buttons, buttons);
    QFETCH(Prompter::Answer, defaultAnswer);
    QFETCH(Prompter::Answer, expected);
    QtPrompter prompter;
    prompter.setEnding([] { return true; });
    ModalWatch watch;
    QCOMPARE(prompter.message("Input Error", "Please enter an integer", Prompter::Icon::Critical,
                              buttons, defaultAnswer),
             expected);
    QCOMPARE(prompter.promptText("Family ID", "Enter the family ID", "F1"), QString());
    QCOMPARE(watch.seen(), QStringList());
}

// SIGTERM while a question is open closes it; the question's default (Ok here) is not taken as
// the answer.
void TestEndingSignal::aBoxOpenAtTheSignalCommitsToNothing() {
    QuitOnSignal quitOnSignal;
    QtPrompter prompter;
    prompter.setEnding(&QuitOnSignal::requested);
    QTimer::singleShot(200, [] { ::raise(SIGTERM); });
    QCOMPARE(prompter.message("Update Matings Table", "Record the batch?", Prompter::Icon::Question,
                              Prompter::Buttons::OkCancel, Prompter::Answer::Ok),
             Prompter::Answer::Cancel);
    QVERIFY(QuitOnSignal::requested());
}

// A window that code opens after the signal has ended the main loop (a screen going away that
// still has something to say) closes too, instead of waiting for an operator who has logged out.
void TestEndingSignal::aScreenOpenedAfterTheSignalClosesByItself() {
    QuitOnSignal quitOnSignal;
    QTimer::singleShot(100, [] { ::raise(SIGTERM); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(QuitOnSignal::requested());
    QDialog next;
    next.setWindowTitle("Next Screen");
    ModalWatch watch(nullptr, 2000); // much later than the program's own closing
    QCOMPARE(next.exec(), int(QDialog::Rejected));
    QCOMPARE(watch.seen(), QStringList());
}

// A value typed into Minimum Number of Loci when the session ends: the screen goes without
// checking the value on a half-destroyed screen, and no "Input Error" holds the ending up.
void TestEndingSignal::flagScreenWithATypedMinimumEndsWithoutChecking() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const QString database = dir.filePath("demo.sqlite");
    DemoDatabase::write(database);
    const DatabaseSettings settings = DemoDatabase::settingsFor(database);
    // The minimum-loci warning on with 3 loci.
    writeFile(folder.filePath(SettingsFolder::flagSettingsFile), "0\r\n1\r\n3\r\n0\r\n0\r\n0\r\n");
    ScriptedPrompter prompter;
    FlagSettings flags(settings);
    QVERIFY(flags.importFlagSettings(folder, prompter).ok);
    PopulationThresholds popRelVals;
    QuitOnSignal quitOnSignal;

    auto screen = std::make_unique<WarningSettingsDialog>(flags, folder, popRelVals, prompter);
    ModalWatch watch(screen.get());
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(screen.get());
        auto* box = screen->findChild<QLineEdit*>("minimumLociEdit");
        QVERIFY(box && box->isEnabled());
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClicks(box, "999"); // out of range: leaving the box would say "Input Error"
        QVERIFY(box->hasFocus());
        ::raise(SIGTERM);
    });
    screen->exec();
    QVERIFY(QuitOnSignal::requested());
    screen.reset();
    QCoreApplication::processEvents();
    QCOMPARE(prompter.titles(), QStringList());
    QCOMPARE(watch.seen(), QStringList());
}

QTEST_MAIN(TestEndingSignal)
#include "tst_endingsignal.moc"
