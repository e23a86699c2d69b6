#include "app/MainWindow.h"
#include "app/MainWindowFactory.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/SettingsFolder.h"
#include "entry/TagReader.h"
#include "entry/TagRouter.h"

#include "PtyPair.h"
#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Tags from a reader on a pseudo-terminal reaching the main screen.
class TestTagReading : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tagsReachTheCurrentId_data();
    void tagsReachTheCurrentId();
    void statusLineFollowsTheReader();

private:
    QString text(const char* name) const {
        auto* box = m_window->findChild<QLineEdit*>(QString::fromLatin1(name));
        return box ? box->text() : u"<no %1>"_s.arg(QString::fromLatin1(name));
    }
    QString status() const {
        auto* label = m_window->findChild<QLabel*>(u"tagReaderLabel"_s);
        return label ? label->text() : u"<no tagReaderLabel>"_s;
    }

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    DatabaseSettings m_settings;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<TagRouter> m_router;
    std::unique_ptr<TagReader> m_reader;
    std::unique_ptr<MainWindow> m_window;
};

void TestTagReading::init() {
    m_pty = std::make_unique<PtyPair>();
    QVERIFY(m_pty->isReady());
    m_router = std::make_unique<TagRouter>();
    m_reader = std::make_unique<TagReader>();
    QVERIFY(m_reader->openForProgram(m_pty->portPath()));
    m_reader->keepLooking(true);
    m_window = std::make_unique<MainWindow>(m_prompter, m_settings, SettingsFolder(m_dir.path()),
                                            StartupReaders{});
    connectTagReader(*m_reader, *m_router, *m_window);
    m_window->show();
}

void TestTagReading::cleanup() {
    m_window.reset();
    m_reader.reset();
    m_router.reset();
    m_pty.reset();
}

void TestTagReading::tagsReachTheCurrentId_data() {
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("current");
    QTest::newRow("with prefix") << true << u"3D9.00000A1B2C"_s;
    QTest::newRow("without prefix") << false << u"00000A1B2C"_s;
}

void TestTagReading::tagsReachTheCurrentId() {
    QFETCH(bool, prefix);
    QFETCH(QString, current);
    m_window->findChild<QCheckBox*>(u"includePrefixCheck"_s)->setChecked(prefix);

    // A reader's status text and the tag in pieces, lower case as some readers send it.
    QVERIFY(m_pty->send(" LOOKING\r\n3d9.0000"));
    QVERIFY(m_pty->send("0a1b2c\r\n"));
    QTRY_COMPARE(text("rawTagEdit"), u"3d9.00000a1b2c"_s);
    QCOMPARE(text("currentIdEdit"), current);

    // The same tag again is no change: an ID typed over in between stays.
    m_window->findChild<QLineEdit*>(u"currentIdEdit"_s)->setText(u"TYPED"_s);
    QVERIFY(m_pty->send("3d9.00000a1b2c\r\n"));
    QTest::qWait(200);
    QCOMPARE(text("currentIdEdit"), u"TYPED"_s);

    // Another tag replaces it.
    QVERIFY(m_pty->send("985.1234567890\r\n"));
    QTRY_COMPARE(text("rawTagEdit"), u"985.1234567890"_s);
    QCOMPARE(text("currentIdEdit"), prefix ? u"985.1234567890"_s : u"1234567890"_s);
}

void TestTagReading::statusLineFollowsTheReader() {
    QCOMPARE(status(), u"Tag reader in use on "_s + m_pty->portPath());
    // Unplugged: said in the status line, with no box in the way; typed IDs go on working.
    m_pty->stop();
    QTRY_COMPARE_WITH_TIMEOUT(
        status(),
        u"Tag reader on %1 lost, trying again: type the IDs meanwhile"_s.arg(m_pty->portPath()),
        20000);
    QCOMPARE(m_prompter.shown().size(), 0);
    m_window->findChild<QLineEdit*>(u"currentIdEdit"_s)->setText(u"f001"_s);
    QCOMPARE(text("currentIdEdit"), u"F001"_s);

    // Plugged in again: back in use, and its tags reach the screen without a restart.
    QVERIFY(m_pty->start());
    QTRY_COMPARE_WITH_TIMEOUT(status(), u"Tag reader in use on "_s + m_pty->portPath(), 20000);
    QVERIFY(m_pty->send("985.1234567890\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(text("rawTagEdit"), u"985.1234567890"_s, 20000);
    QCOMPARE(m_prompter.shown().size(), 0);
}

QTEST_MAIN(TestTagReading)
#include "tst_tagreading.moc"
