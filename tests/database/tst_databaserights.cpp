#include "database/DatabaseRights.h"
#include "database/DatabaseScreenState.h"
#include "database/DatabaseSettings.h"
#include "database/DatabaseSettingsFile.h"
#include "database/MatingDatabase.h"
#include "database/MatingsTables.h"
#include "database/SettingsFolder.h"

#include "ScriptedPrompter.h"
#include "TestDatabases.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// A mapped genetics table "genetics" (population switched on) and the created matings tables
// "matings" and "matings_nonopt", as a workstation's settings name them; and a login role that
// holds only the grants a test gives it ("%1" stands for the role).
struct Fixture {
    Fixture()
        : scratch(QStringLiteral("postgres"))
        , role(QStringLiteral("pairloom_rights_%1").arg(QCoreApplication::applicationPid())) {
        db.open(scratch.location());
        db.createTable(QStringLiteral("genetics"), {{"ID", "Text"},
                                                    {"Sex", "Text"},
                                                    {"Population", "Text"},
                                                    {"Comments", "Text"},
                                                    {"L1a", "Long Integer"},
                                                    {"L1b", "Long Integer"}});
        settings.databasePath = scratch.location();
        settings.geneticsTable = QStringLiteral("genetics");
        settings.uniqueIdColumn = {QStringLiteral("ID"), 0};
        settings.sexColumn = {QStringLiteral("Sex"), 1};
        settings.usePopulation = true;
        settings.populationColumn = {QStringLiteral("Population"), 2};
        settings.genCommentsColumn = {QStringLiteral("Comments"), 3};
        settings.firstLocusColumn = {QStringLiteral("L1a"), 4};
        settings.lociCount = QStringLiteral("1");
        settings.newMatingsTableName = QStringLiteral("matings");
        settings.matingsTableMode = MatingsTableMode::CreateNew;
        if (MatingsTables::makeMatTable(db, settings, prompter).code == Outcome::NotDone)
            qFatal("cannot create the matings table");
        MatingsTables::makeMatNonoptTable(db, settings);
        prompter.clear();
        db.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(db.quoteName(role)));
    }
    ~Fixture() {
        station.close();
        db.execute(QStringLiteral("DROP OWNED BY %1").arg(db.quoteName(role)));
        db.execute(QStringLiteral("DROP ROLE %1").arg(db.quoteName(role)));
    }

    void grantAndConnect(const QStringList& grants) {
        for (const QString& grant : grants)
            db.execute(grant.arg(db.quoteName(role)));
        QUrl url(scratch.location());
        url.setUserName(role);
        station.open(url.toString());
    }

    ScratchDatabase scratch;
    QString role;
    MatingDatabase db;
    MatingDatabase station;
    DatabaseSettings settings;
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
    QVERIFY2(text.contains(QStringLiteral("The database role \"%1\"").arg(f.role)),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("INSERT on table \"matings\"")), qPrintable(text));

    f.db.execute(matingsRights.arg(f.db.quoteName(f.role)));
    QCOMPARE(saveDbase(folder, f.settings, state, f.station, f.prompter, nullptr), Outcome::Done);
    QVERIFY(QFileInfo::exists(file));
}

QTEST_GUILESS_MAIN(TestDatabaseRights)
#include "tst_databaserights.moc"
