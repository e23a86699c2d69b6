/*
 * Checks the first-start path: the welcome question turns the index of the button chosen into a
 * way into the program, and the demo set-up writes the demo database and its settings files. The
 * demo tests use a fresh temporary folder, so isFirst starts true. After a successful set-up it is
 * false, and a set-up that fails leaves it true. Running the set-up a second time must leave in
 * place what the first run wrote.
 */
#include "app/FirstStart.h"
#include "database/settings/DemoDatabase.h"
#include "database/settings/SettingsFolder.h"

#include "ScriptedPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFirstStart : public QObject {
    Q_OBJECT

private slots:
    void waysIn_data();
    void waysIn();
    void demoSetUpLeavesWhatIsThere();
    void demoInAFolderThatCannotBeMade();
};

// Each row pairs the button index the scripted prompter hands back with the way expected; -1 is
// the question closed unanswered, which leads to Settings.
void TestFirstStart::waysIn_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("way");
    QTest::newRow("open") << 0 << int(FirstStart::Way::OpenExisting);
    QTest::newRow("new") << 1 << int(FirstStart::Way::CreateNew);
    QTest::newRow("demo") << 2 << int(FirstStart::Way::Demo);
    QTest::newRow("closed") << -1 << int(FirstStart::Way::Settings);
}

void TestFirstStart::waysIn() {
    QFETCH(int, chosen);
    QFETCH(int, way);
    ScriptedPrompter prompter;
    // Queued before ask runs, so the scripted prompter has this choice to return to the welcome
    // question.
    prompter.queueChoice(chosen);
    QCOMPARE(int(FirstStart::ask(prompter)), way);
    // Exactly one question is asked, so a second prompt during ask would fail here.
    QCOMPARE(prompter.titles(), QStringList{"Welcome to Pairloom"});
    QVERIFY(prompter.last().text.contains("&Try the Demo Database"));
}

// The demo at the first start: the database and the three settings files that map it. A second
// time (the operator removed only the database settings) keeps the demo database with what was
// recorded in it, and the other settings files as they are.
void TestFirstStart::demoSetUpLeavesWhatIsThere() {
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    QVERIFY(FirstStart::isFirst(folder));
    const QString path = FirstStart::demoDatabasePath(dir.path());
    QCOMPARE(path, dir.filePath("demo.sqlite"));
    // std::nullopt means no error, so the demo database and its settings files were written.
    QCOMPARE(FirstStart::setUpDemo(path, folder), std::nullopt);
    QVERIFY(DemoDatabase::isDemoDatabase(path));
    QVERIFY(!FirstStart::isFirst(folder));
    for (const QString& name :
         {SettingsFolder::flagSettingsFile, SettingsFolder::templateSettingsFile})
        QVERIFY(QFile::exists(folder.filePath(name)));

    QFile flags(folder.filePath(SettingsFolder::flagSettingsFile));
    // Distinct contents, so reading them back after the second set-up shows that this file was not
    // rewritten.
    QVERIFY(flags.open(QIODevice::WriteOnly) && flags.write("0\r\n0\r\n0\r\n0\r\n0\r\n") > 0);
    flags.close();
    QVERIFY(QFile::remove(folder.filePath(SettingsFolder::dbaseSettingsFile)));
    // The time is taken before the second set-up, so an equal time afterwards shows the demo
    // database was not written again.
    const QDateTime written = QFileInfo(path).lastModified();
    QCOMPARE(FirstStart::setUpDemo(path, folder), std::nullopt);
    QCOMPARE(QFileInfo(path).lastModified(), written);
    QVERIFY(!FirstStart::isFirst(folder));
    QVERIFY(flags.open(QIODevice::ReadOnly));
    QCOMPARE(flags.readAll(), QByteArray("0\r\n0\r\n0\r\n0\r\n0\r\n"));
}

void TestFirstStart::demoInAFolderThatCannotBeMade() {
    QTemporaryDir dir;
    // A plain file named "file" is the parent in the demo path, so the folder for demo.sqlite
    // cannot be made.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const SettingsFolder folder(dir.path());
    const auto error = FirstStart::setUpDemo(dir.filePath("file/demo.sqlite"), folder);
    QVERIFY(error.has_value());
    // A failed set-up leaves the folder as at a first start, so the welcome question still comes
    // up next time.
    QVERIFY(FirstStart::isFirst(folder));
}

QTEST_GUILESS_MAIN(TestFirstStart)
#include "tst_firststart.moc"
