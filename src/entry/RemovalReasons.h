#pragma once

#include <QString>
#include <QStringList>

class DatabaseSettings;
class MatingDatabase;
class Prompter;

// The reasons an individual was taken out of the mating pool, kept in its comment in the
// genetics table: the list of earlier reasons and the appending of a new one.
class RemovalReasons {
public:
    RemovalReasons(MatingDatabase& db, const DatabaseSettings& settings, Prompter& prompter);

    // The distinct comments of the genetics table, ascending (letter case ignored). Throws
    // DatabaseError.
    QStringList fillReasons() const;

    // Appends `reason` to the comment of the individual `id` (letter case ignored): the reason
    // alone when the comment is Null, otherwise the comment, ", " and the reason. An ID without
    // a record gets the "ID Not Found" message and nothing is written; false then. The append
    // is one statement, so a comment is never half-written. Throws DatabaseError.
    bool addReason(const QString& id, const QString& reason);

private:
    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    Prompter& m_prompter;
};
