#pragma once

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/MatingsTables.h"

#include "ScriptedPrompter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

// A workstation's tables in the empty database `db` at `location`: a genetics table "genetics"
// (ID, Sex, Population, Comments and one locus L1a/L1b) and the created matings tables "matings"
// and "matings_nonopt"; returns the settings that map them, population switched on.
inline DatabaseSettings createWorkstationTables(MatingDatabase& db, const QString& location) {
    db.createTable(QStringLiteral("genetics"), {{"ID", "Text"},
                                                {"Sex", "Text"},
                                                {"Population", "Text"},
                                                {"Comments", "Text"},
                                                {"L1a", "Long Integer"},
                                                {"L1b", "Long Integer"}});
    DatabaseSettings s;
    s.databasePath = location;
    s.geneticsTable = QStringLiteral("genetics");
    s.uniqueIdColumn = {QStringLiteral("ID"), 0};
    s.sexColumn = {QStringLiteral("Sex"), 1};
    s.usePopulation = true;
    s.populationColumn = {QStringLiteral("Population"), 2};
    s.genCommentsColumn = {QStringLiteral("Comments"), 3};
    s.firstLocusColumn = {QStringLiteral("L1a"), 4};
    s.lociCount = QStringLiteral("1");
    s.newMatingsTableName = QStringLiteral("matings");
    s.matingsTableMode = MatingsTableMode::CreateNew;
    ScriptedPrompter prompter;
    if (MatingsTables::makeMatTable(db, s, prompter).code == Outcome::NotDone)
        qFatal("createWorkstationTables: cannot create the matings table");
    MatingsTables::makeMatNonoptTable(db, s);
    return s;
}

// A PostgreSQL login role of a workstation holding only the given grants ("%1" stands for the
// role: "GRANT SELECT ON matings TO %1"), dropped again with everything granted to it. `owner`
// is a connection to `location` that may create roles.
class StationRole {
public:
    StationRole(MatingDatabase& owner, const QString& location, const QStringList& grants)
        : m_owner(owner)
        , m_name(QStringLiteral("pairloom_station_%1").arg(QCoreApplication::applicationPid())) {
        m_owner.execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(m_owner.quoteName(m_name)));
        for (const QString& grant : grants)
            m_owner.execute(grant.arg(m_owner.quoteName(m_name)));
        QUrl url(location);
        url.setUserName(m_name);
        m_location = url.toString();
    }
    ~StationRole() {
        m_owner.execute(QStringLiteral("DROP OWNED BY %1").arg(m_owner.quoteName(m_name)));
        m_owner.execute(QStringLiteral("DROP ROLE %1").arg(m_owner.quoteName(m_name)));
    }
    StationRole(const StationRole&) = delete;
    StationRole& operator=(const StationRole&) = delete;

    QString name() const { return m_name; }
    QString location() const { return m_location; } // the database, as this role

private:
    MatingDatabase& m_owner;
    QString m_name;
    QString m_location;
};
