#include "app/MainWindow.h"
#include "app/MainWindowFactory.h"
#include "app/cli/CliCommands.h"
#include "board/BoardJournal.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "warnings/FlagSettings.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QTextStream>

#include <memory>

namespace {

// One run of the program on a settings folder: the main screen assembled as the program does,
// with scripted dialogs, the settings read at start-up and the board journal kept.
struct Run {
    explicit Run(const SettingsFolder& f)
        : folder(f) {}
    SettingsFolder folder;
    ScriptedPrompter prompter;
    DatabaseSettings settings;
    DatabaseScreenState state;
    MatingDatabase screenDb;
    FlagSettings flags{settings};
    BoardJournal journal{folder};
    std::unique_ptr<MainWindow> window;

    void start() {
        StartupReaders readers;
        readers.importDbaseSettings = [this] {
            const bool read = importDbaseSettings(folder, settings, state, screenDb, prompter).ok;
            return read && !setDBase(window->database(), settings);
        };
        readers.importFlagSettings = [this] {
            return flags.importFlagSettings(folder, prompter).ok;
        };
        window = std::make_unique<MainWindow>(prompter, settings, folder, readers);
        window->setQuitAction({});
        window->show();
        window->startUp();
        keepBoardJournal(*window, journal, prompter);
    }
    template <class T>
    T* child(const QString& name) const {
        T* w = window->findChild<T*>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }
    void click(const QString& name) const {
        QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
    }
};

} // namespace

class TestBoardRestore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsFolder> m_folder;

    QString journalPath() const { return m_folder->filePath(SettingsFolder::boardJournalFile); }

    // A run that proceeds four pairs under Wang's estimator, marks three Mated, ticks a
    // Released box and comments a row, then ends without a word (a crash, a power cut). `left`
    // gets the board it left.
    void crashWithMatedRows(MatingBoard& left) {
        Run run(*m_folder);
        run.start();
        QVERIFY(run.prompter.shown().isEmpty());
        MatingBoard& board = run.window->board();
        fillTestBoard(board, 4);
        board.setMetric(QStringLiteral("Wang (2002)"));
        for (const char* box :
             {"matedCheck_0", "matedCheck_2", "matedCheck_3", "releaseFemaleCheck_2"})
            run.click(QString::fromLatin1(box));
        board.setCommentRow(3);
        board.addComment(QStringLiteral("Eggs poor"));
        for (int r = 0; r < MatingBoard::rowCount; ++r)
            left.restoreRow(r, board.row(r), board.comment(r));
        left.setMatingDesign(board.matingDesign());
        left.setMetric(board.metric());
        left.setAverage(board.averageRelatedness());
        QVERIFY(QFile::exists(journalPath()));
    }

private slots:
    void initTestCase() {
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(runDemoDatabaseCommand(
                     {m_dir.filePath("demo.sqlite"), "--settings-dir", m_dir.path()}, o, e),
                 0);
        m_folder = std::make_unique<SettingsFolder>(m_dir.path());
    }
    void cleanup() {
        QFile::remove(journalPath());
        QFile::remove(journalPath() + ".damaged");
    }

    // The next start offers the board back; Yes puts every mark, comment and field back on the
    // main screen, which asks before an exit would leave the mated pairs unrecorded. Recording
    // them empties the board and removes the journal.
    void yesRestoresTheBoardUntilItIsRecorded() {
        MatingBoard left;
        crashWithMatedRows(left);
        if (QTest::currentTestFailed())
            return;

        Run run(*m_folder);
        run.prompter.queueAnswer(Prompter::Answer::Yes);
        run.start();
        QCOMPARE(run.prompter.titles(), QStringList{"Restore Mating Board"});
        const ScriptedPrompter::Shown offer = run.prompter.last();
        QVERIFY(offer.text.startsWith("Restore the mating board from "));
        QVERIFY(offer.text.contains("3 mated pairs are not recorded yet."));
        QCOMPARE(offer.defaultAnswer, Prompter::Answer::Yes);

        const MatingBoard& board = run.window->board();
        for (int r = 0; r < MatingBoard::rowCount; ++r) {
            QCOMPARE(board.row(r), left.row(r));
            QCOMPARE(board.comment(r), left.comment(r));
        }
        QCOMPARE(board.comment(3), QString("Eggs poor"));
        QCOMPARE(board.metric(), left.metric());
        QCOMPARE(board.averageRelatedness(), left.averageRelatedness());
        QCOMPARE(run.child<QLineEdit>("femaleEdit_2")->text(), QString("F003"));
        QVERIFY(run.child<QCheckBox>("matedCheck_2")->isChecked());
        QVERIFY(run.child<QCheckBox>("releaseFemaleCheck_2")->isChecked());
        QVERIFY(!run.child<QCheckBox>("matedCheck_1")->isChecked());
        // The criteria follow the board, so that Add Mating Individuals works around it.
        QCOMPARE(run.child<QComboBox>("femaleCountCombo")->currentText(), QString("4"));
        QCOMPARE(run.child<QComboBox>("metricCombo")->currentText(), QString("Wang (2002)"));

        // The close box asks with the number of unrecorded pairs, No by default.
        run.prompter.clear();
        run.prompter.queueAnswer(Prompter::Answer::No);
        QVERIFY(!run.window->close());
        QCOMPARE(run.prompter.last().title, QString("Exit Software"));
        QVERIFY(run.prompter.last().text.contains("3 mated pairs are not recorded yet."));
        QCOMPARE(run.prompter.last().defaultAnswer, Prompter::Answer::No);
        QVERIFY(run.window->isVisible());

        // Record the three Mated pairs; the other is left out after Yes.
        run.prompter.clear();
        run.prompter.queueAnswer(Prompter::Answer::Yes);
        run.click("recordMatingsButton");
        QCOMPARE(run.prompter.last().title, QString("Update Complete"));
        QCOMPARE(board.rowsInUse(), 0);
        QVERIFY(!QFile::exists(journalPath()));

        run.prompter.clear();
        run.prompter.queueAnswer(Prompter::Answer::No);
        QVERIFY(!run.window->close());
        QCOMPARE(run.prompter.last().text, QString("Do you wish to exit the Pairloom software?"));
    }

    // No discards the journal: the board starts empty, and the start after asks nothing.
    void noDiscardsTheJournal() {
        MatingBoard left;
        crashWithMatedRows(left);
        if (QTest::currentTestFailed())
            return;
        {
            Run run(*m_folder);
            run.prompter.queueAnswer(Prompter::Answer::No);
            run.start();
            QCOMPARE(run.prompter.titles(), QStringList{"Restore Mating Board"});
            QCOMPARE(run.window->board().rowsInUse(), 0);
            QVERIFY(!QFile::exists(journalPath()));
        }
        Run run(*m_folder);
        run.start();
        QVERIFY(run.prompter.shown().isEmpty());
    }

    // A journal that cannot be written is reported once, not on every change, until a write
    // succeeds again.
    void failedWriteIsReportedOnce() {
        Run run(*m_folder);
        run.start();
        QVERIFY(QDir().mkdir(journalPath())); // a folder in its place refuses every write
        fillTestBoard(run.window->board(), 3);
        run.click("matedCheck_1");
        QCOMPARE(run.prompter.titles(), QStringList{"Mating Board Not Saved"});
        QVERIFY(run.prompter.last().text.contains(QDir::toNativeSeparators(journalPath())));

        QVERIFY(QDir().rmdir(journalPath()));
        run.click("matedCheck_2");
        QVERIFY(QFile::exists(journalPath()));
        QVERIFY(QFile::remove(journalPath()));
        QVERIFY(QDir().mkdir(journalPath()));
        run.click("matedCheck_0");
        run.click("releaseMaleCheck_0");
        QCOMPARE(run.prompter.titles(),
                 (QStringList{"Mating Board Not Saved", "Mating Board Not Saved"}));
        QVERIFY(QDir().rmdir(journalPath()));
    }

    // A damaged journal is set aside as ".damaged", reported once, and the start goes on.
    void damagedJournalIsSetAsideAndReportedOnce() {
        MatingBoard left;
        crashWithMatedRows(left);
        if (QTest::currentTestFailed())
            return;
        QFile file(journalPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        QVERIFY(file.resize(whole.size() / 2));
        file.close();
        {
            Run run(*m_folder);
            run.start();
            QCOMPARE(run.prompter.titles(), QStringList{"Mating Board Not Restored"});
            QCOMPARE(run.window->readiness(), Readiness::Ready);
            QCOMPARE(run.window->board().rowsInUse(), 0);
            QVERIFY(!QFile::exists(journalPath()));
            QVERIFY(QFile::exists(journalPath() + ".damaged"));
        }
        Run run(*m_folder);
        run.start();
        QVERIFY(run.prompter.shown().isEmpty());
        QVERIFY(QFile::exists(journalPath() + ".damaged"));
    }
};

QTEST_MAIN(TestBoardRestore)
#include "tst_boardrestore.moc"
