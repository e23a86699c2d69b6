/*
 * Drives the Parentage dialog on the demo database through its named widgets. initTestCase writes
 * the demo database, imports its settings into m_settings and writes six offspring of recorded
 * crosses plus one "stranger" row. File names are queued on a ScriptedChooser and answers on
 * m_prompter; the prompter's shown() list records every message the dialog raises. Because
 * m_prompter is shared by both tests, message counts are checked against a count taken beforehand.
 * The first test follows one dialog through browse, run, filtering, export and two saves, and the
 * second checks a run with no offspring file.
 */
#include "app/cli/CliCommands.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "warnings/screens/ParentageDialog.h"

#include "DemoOffspring.h"
#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// The Parentage screen on the demo database with offspring of six recorded crosses and one
// stranger whose alleles no animal carries: it shows the command's answers, filters them,
// exports them and saves them, asking before it replaces a saved run.
class TestParentageDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by every test, so shown() keeps growing across tests and checks use differences,
    // never absolute counts.
    ScriptedPrompter m_prompter;
    // Filled by importDbaseSettings; its databasePath is the demo database the dialog reads and
    // saves into.
    DatabaseSettings m_settings;
    QString m_offspring;

    // qFatal stops the whole run when no child has that object name, so a renamed widget fails at
    // once instead of crashing on a null pointer later.
    template <typename T>
    static T* child(QWidget& dialog, const char* name) {
        auto* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    // Column 9 is the status column, the same position as in the command's CSV. Each match adds 1,
    // since a bool counts as 0 or 1.
    static int statusCount(QTableWidget* table, const QString& status) {
        int n = 0;
        for (int r = 0; r < table->rowCount(); ++r)
            n += table->item(r, 9)->text() == status;
        return n;
    }
    // A fresh connection on each call reads whatever the dialog has already committed; the value
    // is the count in the first cell of the first row.
    static int savedRows(const QString& database) {
        MatingDatabase db;
        db.open(database);
        return db.query("SELECT COUNT(*) FROM parentage").value(0).value(0).toInt();
    }

private slots:
    void initTestCase() {
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(runDemoDatabaseCommand(
                     {m_dir.filePath("demo.sqlite"), "--settings-dir", m_dir.path()}, o, e),
                 0);
        DatabaseScreenState state;
        MatingDatabase db;
        // Reads the settings folder the demo command wrote into m_dir, which yields the database
        // path used below.
        QVERIFY(importDbaseSettings(SettingsFolder(m_dir.path()), m_settings, state, db, m_prompter)
                    .ok);
        m_offspring = m_dir.filePath("offspring.csv");
        QCOMPARE(writeDemoOffspring(m_settings.databasePath, m_offspring).size(), 6);
        QFile file(m_offspring);
        QVERIFY(file.open(QIODevice::Append));
        // Appends an ID followed by 24 cells of 999, a value no animal carries, so this row
        // becomes the single no-match.
        file.write("stranger" + QByteArray(",999").repeated(24) + "\n");
    }

    void runsFiltersExportsAndSaves() {
        ScriptedChooser chooser;
        ParentageDialog dialog(m_settings, m_prompter, chooser);
        // The answer must be queued before the click, because the browse button asks the chooser
        // for the file.
        chooser.answers.enqueue(m_offspring);
        QTest::mouseClick(child<QPushButton>(dialog, "browseButton"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(dialog, "offspringFileEdit")->text(), m_offspring);

        QTest::mouseClick(child<QPushButton>(dialog, "runButton"), Qt::LeftButton);
        auto* table = child<QTableWidget>(dialog, "resultsTable");
        // Six recorded offspring plus the stranger.
        QCOMPARE(table->rowCount(), 7);
        QCOMPARE(statusCount(table, "recorded"), 6);
        QCOMPARE(statusCount(table, "no-match"), 1);
        // Rows are coloured by status.
        const QTableWidgetItem* recorded = table->findItems("recorded", Qt::MatchExactly).first();
        const QTableWidgetItem* noMatch = table->findItems("no-match", Qt::MatchExactly).first();
        // Only checks that the two statuses get different backgrounds; the colours themselves are
        // not fixed.
        QVERIFY(recorded->background() != noMatch->background());
        QCOMPARE(table->item(noMatch->row(), 0)->text(), QString("stranger"));

        // The status filter and the text filter narrow the table, and together.
        auto* status = child<QComboBox>(dialog, "statusFilterCombo");
        auto* text = child<QLineEdit>(dialog, "filterEdit");
        status->setCurrentText("no-match");
        QCOMPARE(dialog.visibleRows(), 1);
        // Index 0 shows every status, since all seven rows come back.
        status->setCurrentIndex(0);
        QCOMPARE(dialog.visibleRows(), 7);
        // Matches child3 although typed in upper case, so the text filter ignores letter case.
        QTest::keyClicks(text, "CHILD3");
        QCOMPARE(dialog.visibleRows(), 1);
        status->setCurrentText("no-match");
        // child3 is recorded rather than no-match, so the two filters together hide every row.
        QCOMPARE(dialog.visibleRows(), 0);
        status->setCurrentIndex(0);
        text->clear();
        QCOMPARE(dialog.visibleRows(), 7);

        // The export is what the command prints.
        const QString csv = m_dir.filePath("parentage.csv");
        chooser.answers.enqueue(csv);
        QTest::mouseClick(child<QPushButton>(dialog, "exportButton"), Qt::LeftButton);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString out, err;
        QTextStream o(&out), e(&err);
        // Runs the command with the same offspring file and settings folder; the exported file
        // must equal its standard output exactly.
        QCOMPARE(runParentageCommand({m_offspring, "--settings-dir", m_dir.path()}, o, e), 0);
        o.flush();
        QCOMPARE(QString::fromUtf8(file.readAll()), out);

        // The first save asks nothing; a second one asks, and No keeps the saved run.
        const auto shownBefore = m_prompter.shown().size();
        QTest::mouseClick(child<QPushButton>(dialog, "saveButton"), Qt::LeftButton);
        QCOMPARE(m_prompter.shown().size(), shownBefore);
        // All seven rows are saved, the stranger included.
        QCOMPARE(savedRows(m_settings.databasePath), 7);

        QFile shorter(m_dir.filePath("six.csv"));
        QFile whole(m_offspring);
        QVERIFY(whole.open(QIODevice::ReadOnly) && shorter.open(QIODevice::WriteOnly));
        QList<QByteArray> lines = whole.readAll().split('\n');
        // Keeps the header and the first six offspring, dropping the stranger, and restores the
        // final newline that split removed.
        shorter.write(lines.mid(0, 7).join('\n') + '\n');
        shorter.close();
        child<QLineEdit>(dialog, "offspringFileEdit")->setText(shorter.fileName());
        QTest::mouseClick(child<QPushButton>(dialog, "runButton"), Qt::LeftButton);
        QCOMPARE(table->rowCount(), 6);

        // Queued before the click; the dialog asks a Yes/No question that names the "parentage"
        // table.
        m_prompter.queueAnswer(Prompter::Answer::No);
        QTest::mouseClick(child<QPushButton>(dialog, "saveButton"), Qt::LeftButton);
        QCOMPARE(m_prompter.shown().size(), shownBefore + 1);
        QCOMPARE(m_prompter.last().buttons, Prompter::Buttons::YesNo);
        QVERIFY2(m_prompter.last().text.contains("\"parentage\""),
                 qPrintable(m_prompter.last().text));
        // Still seven, so answering No left the earlier save untouched.
        QCOMPARE(savedRows(m_settings.databasePath), 7);

        m_prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(dialog, "saveButton"), Qt::LeftButton);
        QCOMPARE(m_prompter.shown().size(), shownBefore + 2);
        // Answering Yes replaces the saved run with the six rows from the shorter file.
        QCOMPARE(savedRows(m_settings.databasePath), 6);
    }

    void runWithoutOffspringSaysSo() {
        ScriptedChooser chooser;
        ParentageDialog dialog(m_settings, m_prompter, chooser);
        const auto before = m_prompter.shown().size();
        // No offspring file has been chosen, so runCheck fails with one message that mentions
        // offspring, and Save stays disabled because there are no results.
        QVERIFY(!dialog.runCheck());
        QCOMPARE(m_prompter.shown().size(), before + 1);
        QVERIFY(m_prompter.last().text.contains("offspring"));
        QVERIFY(!child<QPushButton>(dialog, "saveButton")->isEnabled());
    }
};

// The dialog needs widgets, so QTEST_MAIN sets up a QApplication.
QTEST_MAIN(TestParentageDialog)
#include "tst_parentagedialog.moc"
