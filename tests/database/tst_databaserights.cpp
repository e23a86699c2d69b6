#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseRights.h"
#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"

#include "ScriptedPrompter.h"
#include "TestDatabases.h"
#include "WorkstationTables.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The workstation's tables and a role holding only the grants a test gives it.
struct Fixture {
    Fixture()
        : scratch(QStringLiteral("postgres")) {
        db.open(scratch.location());
        settings = createWorkstationTables(db, scratch.location());
    }
    void grantAndConnect(const QStringList& grants) {
        role = std::make_unique<StationRole>(db, scratch.location(), grants);
        station.open(role->location());
    }
    ~Fixture() { station.close(); }

    ScratchDatabase scratch;
    MatingDatabase db;
    DatabaseSettings settings;
    std::unique_ptr<StationRole> role;
    MatingDatabase station;
    ScriptedPrompter prompter;
};

const QString matingsRights = QStringLiteral("GRANT SELECT, INSERT ON matings TO %1");
const QString nonoptRights = QStringLiteral("GRANT SELECT, INSERT ON matings_nonopt TO %1");
const QString geneticsRights = QStringLiteral("GRANT SELECT, INSERT, UPDATE ON genetics TO %1");

} // namespace

class TestDatabaseRights : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (qEnvironmentVariable("PAIRLOOM_TEST_PG_URI").isEmpty())
            QSKIP("PAIRLOOM_TEST_PG_URI is not set");
    }

    void missingRightsAreNamed_data();
    void missingRightsAreNamed();
    void saveRefusesRoleThatCannotRecord();
};

// The expected lists are written from the rule by hand: SELECT and INSERT on both matings
// tables; SELECT on the genetics table, INSERT on the ID, sex, population and comments columns
// (Add Individual), UPDATE on sex, population and comments (Update buttons, removal reasons).
void TestDatabaseRights::missingRightsAreNamed_data() {
    QTest::addColumn<QStringList>("grants");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("everything") << QStringList{matingsRights, nonoptRights, geneticsRights}
                                << QStringList();
    QTest::newRow("no INSERT into matings")
        << QStringList{"GRANT SELECT ON matings TO %1", nonoptRights, geneticsRights}
        << QStringList{"INSERT on table \"matings\""};
    QTest::newRow("reads only") << QStringList{"GRANT SELECT ON matings, matings_nonopt, "
                                               "genetics TO %1"}
                                << QStringList{
                                       "INSERT on table \"matings\"",
                                       "INSERT on table \"matings_nonopt\"",
                                       "INSERT of columns \"ID\", \"Sex\", \"Population\", "
                                       "\"Comments\" in table \"genetics\"",
                                       "UPDATE of columns \"Sex\", \"Population\", \"Comments\" in "
                                       "table \"genetics\"",
                                   };
    QTest::newRow("column grants where the program writes")
        << QStringList{matingsRights, nonoptRights,
                       "GRANT SELECT, INSERT (\"ID\", \"Sex\", \"Population\", \"Comments\"), "
                       "UPDATE (\"Sex\", \"Population\", \"Comments\") ON genetics TO %1"}
        << QStringList();
    QTest::newRow("comments may not change")
        << QStringList{matingsRights, nonoptRights,
                       "GRANT SELECT, INSERT, UPDATE (\"Sex\", \"Population\") ON genetics TO %1"}
        << QStringList{"UPDATE of column \"Comments\" in table \"genetics\""};
    QTest::newRow("nothing on genetics")
        << QStringList{matingsRights, nonoptRights}
        << QStringList{"SELECT on table \"genetics\"",
                       "INSERT of columns \"ID\", \"Sex\", \"Population\", \"Comments\" in table "
                       "\"genetics\"",
                       "UPDATE of columns \"Sex\", \"Population\", \"Comments\" in table "
                       "\"genetics\""};
}

void TestDatabaseRights::missingRightsAreNamed() {
    QFETCH(QStringList, grants);
    QFETCH(QStringList, missing);
    Fixture f;
    f.grantAndConnect(grants);
    QCOMPARE(DatabaseRights::missing(f.station, f.settings, DatabaseRights::Use::Workstation),
             missing);
    // Recording looks at the two matings tables only.
    QStringList recording = missing;
    recording.removeIf([](const QString& line) { return line.contains("\"genetics\""); });
    QCOMPARE(DatabaseRights::missing(f.station, f.settings, DatabaseRights::Use::Recording),
             recording);
}

// Save names what the role lacks and writes nothing; with the rights it saves.
void TestDatabaseRights::saveRefusesRoleThatCannotRecord() {
    Fixture f;
    f.grantAndConnect({"GRANT SELECT ON matings TO %1", nonoptRights, geneticsRights});
    QTemporaryDir dir;
    const SettingsFolder folder(dir.path());
    const QString file = folder.filePath(SettingsFolder::dbaseSettingsFile);
    DatabaseScreenState state;

    QCOMPARE(saveDbase(folder, f.settings, state, f.station, f.prompter, nullptr),
             Outcome::NotDone);
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(f.prompter.last().title, QStringLiteral("Missing Database Rights"));
    const QString text = f.prompter.last().text;
    QVERIFY2(text.contains(QStringLiteral("The database role \"%1\"").arg(f.role->name())),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("INSERT on table \"matings\"")), qPrintable(text));

    f.db.execute(matingsRights.arg(f.db.quoteName(f.role->name())));
    QCOMPARE(saveDbase(folder, f.settings, state, f.station, f.prompter, nullptr), Outcome::Done);
    QVERIFY(QFileInfo::exists(file));
}

QTEST_GUILESS_MAIN(TestDatabaseRights)
#include "tst_databaserights.moc"
