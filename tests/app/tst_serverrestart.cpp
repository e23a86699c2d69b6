// The shared PostgreSQL server stops or restarts while workstations are connected, as an
// administrator does it ("pg_ctl stop -m fast": every session is ended). Runs alone (RUN_SERIAL),
// since it takes the test cluster away from every other test.

#include "board/MatingBoard.h"
#include "board/MatingsRecorder.h"
#include "database/engine/MatingDatabase.h"
#include "database/screens/DatabaseSettingsDialog.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/MatingsTables.h"
#include "database/settings/SettingsFolder.h"
#include "entry/CurrentIdLookup.h"
#include "entry/IdTemplates.h"

#include "ui/QtPrompter.h"

#include "../entry/EntryFixture.h"
#include "BoardFixture.h"
#include "ModalWaiter.h"
#include "ScriptedChooser.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"
#include "WorkstationTables.h"

#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

bool serverStopped = false;

// PAIRLOOM_TEST_PG_CTL stop|start|restart, which scripts/test.sh provides.
bool serverControl(const QString& action) {
    QProcess ctl;
    ctl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ctl.start(qEnvironmentVariable("PAIRLOOM_TEST_PG_CTL"), {action});
    const bool ok = ctl.waitForFinished(60000) && ctl.exitStatus() == QProcess::NormalExit &&
                    ctl.exitCode() == 0;
    if (ok)
        serverStopped = action == QLatin1String("stop");
    return ok;
}

// The server runs again however a test ends: the scratch databases are dropped through it.
auto serverStartedAtEnd() {
    return qScopeGuard([] {
        if (serverStopped)
            serverControl(QStringLiteral("start"));
    });
}

const QDateTime fixedNow(QDate(2024, 5, 1), QTime(14, 5, 9));

// Two workstation connections to one database, as the Individual Input screen and the main
// screen hold them: the entry fixture's genetics table for the lookup, and the created matings
// tables "Matings" and "matings_nonopt" for recording. The connection notices reach the scripted
// prompter, as they reach the screens' prompters in the program.
struct Workstation {
    Workstation()
        : scratch(QStringLiteral("postgres")) {
        owner.open(scratch.location());
        EntryFixture::create(owner);
        recordSettings.newMatingsTableName = QStringLiteral("Matings");
        recordSettings.matingsTableMode = MatingsTableMode::CreateNew;
        if (MatingsTables::makeMatTable(owner, recordSettings, prompter).code == Outcome::NotDone)
            qFatal("cannot create the matings table");
        MatingsTables::makeMatNonoptTable(owner, recordSettings);
        owner.close();
        for (MatingDatabase* db : {&inputDb, &mainDb}) {
            db->open(scratch.location());
            db->setConnectionNotice([this](const QString& text) {
                prompter.inform(QStringLiteral("Database Connection"), text);
            });
        }
        lookup = std::make_unique<CurrentIdLookup>(inputDb, lookupSettings, prompter, templates);
        lookup->setAddDialog([](CurrentIdLookup::AddKind, const QString&) {
            return std::optional<IndividualDisplay>();
        });
        fillTestBoard(board, 2);
        board.setMated(0, true);
        board.setMated(1, true);
        prompter.clear();
    }

    MatingsRecorder::Recording record() {
        MatingsRecorder recorder(mainDb, recordSettings, prompter, [] { return fixedNow; });
        return recorder.record(board);
    }

    int count(const QString& table) {
        owner.open(scratch.location());
        const int n = owner.query(QStringLiteral("SELECT count(*) FROM ") + owner.quoteName(table))
                          .first()
                          .first()
                          .toInt();
        owner.close();
        return n;
    }

    ScratchDatabase scratch;
    MatingDatabase owner;
    MatingDatabase inputDb;
    MatingDatabase mainDb;
    ScriptedPrompter prompter;
    IdTemplates templates;
    DatabaseSettings lookupSettings = EntryFixture::settings();
    DatabaseSettings recordSettings;
    std::unique_ptr<CurrentIdLookup> lookup;
    MatingBoard board;
};

const QString matings = QStringLiteral("Matings");
const QString nonopt = QStringLiteral("matings_nonopt");

// Update Matings Table on a connection the server has ended: the operator is told that it was
// restored, then that the matings were added, and each of the board's two pairs is stored once.
void recordsOnceOnNewConnection(Workstation& w) {
    QCOMPARE(w.record(), MatingsRecorder::Recording::Recorded);
    QCOMPARE(w.prompter.titles(), (QStringList{QStringLiteral("Database Connection"),
                                               QStringLiteral("Update Complete")}));
    QCOMPARE(w.count(matings), 2);
    QCOMPARE(w.count(nonopt), 2);
}

} // namespace

class TestServerRestart : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty() ||
            qEnvironmentVariable("PAIRLOOM_TEST_PG_CTL").isEmpty())
            QSKIP("PAIRLOOM_TEST_PG_URI and PAIRLOOM_TEST_PG_CTL are not set");
    }

    void lookupAndRecordingGoOnAfterRestart();
    void serverAwayThenBack();
    void mappingWaitsForTheServer();
    void restoredMessageOnScreen();
};

// After a restart the first lookup and the first recording each find their connection ended;
// both go through on a new one, and the operator is told once per connection.
void TestServerRestart::lookupAndRecordingGoOnAfterRestart() {
    Workstation w;
    const auto started = serverStartedAtEnd();
    QVERIFY(serverControl(QStringLiteral("restart")));

    QCOMPARE(w.lookup->changed(EntryFixture::f1), CurrentIdLookup::IdChange::LookedUp);
    QCOMPARE(w.lookup->current().sex, QStringLiteral("Female"));
    QCOMPARE(w.prompter.titles(), QStringList{QStringLiteral("Database Connection")});
    QCOMPARE(w.prompter.last().text, MatingDatabase::restoredText());

    w.prompter.clear();
    recordsOnceOnNewConnection(w);
}

// While the server is away recording says so and stores nothing, and the board keeps its pairs;
// once it is back, pressing again records each pair once.
void TestServerRestart::serverAwayThenBack() {
    Workstation w;
    const auto started = serverStartedAtEnd();
    QVERIFY(serverControl(QStringLiteral("stop")));

    QCOMPARE(w.record(), MatingsRecorder::Recording::Failed);
    QCOMPARE(w.prompter.last().title, QStringLiteral("Database Connection Lost"));
    const QString text = w.prompter.last().text;
    QVERIFY2(text.contains(QStringLiteral("is still away")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Nothing was recorded.")), qPrintable(text));
    QCOMPARE(w.board.rowsInUse(), 2);

    w.lookup->changed(EntryFixture::f1);
    QVERIFY2(w.prompter.last().text.contains(QStringLiteral("is still away")),
             qPrintable(w.prompter.last().text));

    QVERIFY(serverControl(QStringLiteral("start")));
    w.prompter.clear();
    recordsOnceOnNewConnection(w);
}

// Started while the server is away: the settings screen shows the saved mapping (not blanked),
// Save writes nothing, and once the server is back reopening the screen loads the mapping.
void TestServerRestart::mappingWaitsForTheServer() {
    ScratchDatabase scratch(QStringLiteral("postgres"));
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    DatabaseSettingsFields expected;
    {
        MatingDatabase db;
        db.open(scratch.location());
        DatabaseSettings s = createWorkstationTables(db, scratch.location());
        DatabaseScreenState state;
        QVERIFY(isDone(saveDbase(folder, s, state, db, prompter, nullptr)));
        // The mapping as a load with the server up gives it.
        DatabaseSettings loaded;
        MatingDatabase screenDb;
        QVERIFY(importDbaseSettings(folder, loaded, state, screenDb, prompter).ok);
        expected = loaded.fields();
    }
    QFile file(folder.filePath(SettingsFolder::dbaseSettingsFile));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();

    const auto started = serverStartedAtEnd();
    QVERIFY(serverControl(QStringLiteral("stop")));
    DatabaseSettings settings;
    DatabaseScreenState state;
    MatingDatabase screenDb;
    QVERIFY(!importDbaseSettings(folder, settings, state, screenDb, prompter).ok);
    ScriptedChooser chooser;
    DatabaseSettingsDialog screen(settings, state, screenDb, prompter, chooser, folder);
    prompter.clear();
    screen.prepare();
    QCOMPARE(prompter.last().title, QStringLiteral("Database Not Opened"));
    const auto shown = [&screen](const char* name) {
        return screen.findChild<QComboBox*>(QString::fromLatin1(name))->currentText();
    };
    QCOMPARE(shown("geneticsTableCombo"), QStringLiteral("genetics"));
    QCOMPARE(shown("matingsTableCombo"), QStringLiteral("matings"));
    QCOMPARE(shown("sexColumnCombo"), QStringLiteral("Sex"));
    QCOMPARE(shown("damIdColumnCombo"), QStringLiteral("Dam"));

    QCOMPARE(screen.editor().save(), Outcome::NotDone);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
    file.close();

    QVERIFY(serverControl(QStringLiteral("start")));
    screen.prepare();
    QCOMPARE(settings.fields(), expected);
    QVERIFY(!state.mappingAwaitsDatabase);
    QCOMPARE(shown("sexColumnCombo"), QStringLiteral("Sex"));
    QCOMPARE(shown("damIdColumnCombo"), QStringLiteral("Dam"));
    // Closed without Save, the loaded mapping stays and the other screens connect.
    QSignalSpy loadedLate(&screen, &DatabaseSettingsDialog::loadedLate);
    screen.reject();
    QCOMPARE(loadedLate.count(), 1);
    QCOMPARE(settings.fields(), expected);

    screen.prepare();
    QVERIFY(isDone(screen.editor().save()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
}

// The message box the operator sees after a restart. With PAIRLOOM_SCREENSHOT_DIR naming a
// folder it is saved there as db-restored.png (scripts/screenshots.sh).
void TestServerRestart::restoredMessageOnScreen() {
    ScratchDatabase scratch(QStringLiteral("postgres"));
    QtPrompter prompter;
    MatingDatabase db;
    db.open(scratch.location());
    db.setConnectionNotice([&prompter](const QString& text) {
        prompter.inform(QStringLiteral("Database Connection"), text);
    });
    const auto started = serverStartedAtEnd();
    QVERIFY(serverControl(QStringLiteral("restart")));

    QString title, text;
    onNextModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        const QString folder = qEnvironmentVariable("PAIRLOOM_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            box->grab().save(folder + QStringLiteral("/db-restored.png"), "PNG");
        box->accept();
    });
    QCOMPARE(db.query(QStringLiteral("SELECT 1")).first().first().toInt(), 1);
    QCOMPARE(title, QStringLiteral("Database Connection"));
    QCOMPARE(text, MatingDatabase::restoredText());
}

QTEST_MAIN(TestServerRestart)
#include "tst_serverrestart.moc"
