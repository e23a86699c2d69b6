#pragma once

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "ui/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

class NoticeSink;
class Prompter;

// The two tables that receive recorded matings: the matings table that Pairloom may create for
// the operator, and "matings_nonopt", which always has the same 16 columns and is verified or
// created after every load and save of the database settings.
class MatingsTables {
public:
    // What makeMatTable did, and what the screen showing the settings must now show.
    struct MakeResult {
        Outcome code = Outcome::NotDone; // Confirmed: created in place of a table
        bool focusNewTableEntry = false; // the name was missing: the entry wants the focus
        bool appendToTableLists = false; // add `tableName` at the end of both table lists
        QString tableName;               // the created table
        QList<ColumnInfo> columns;       // its 19 columns, for the 19 matings column lists
    };

    // The columns of a created matings table, in order, as they are created.
    static QList<ColumnDef> matingsTableDefinition();
    // The 16 columns of "matings_nonopt", in order.
    static QList<ColumnDef> nonoptTableDefinition();
    // The type names "matings_nonopt" accepts at a 0-based position; empty past position 15.
    static QStringList nonoptAcceptedTypes(int position);
    // The message for a column of the wrong type at `position` of "matings_nonopt".
    static QString nonoptWrongTypeMessage(int position, const QString& columnName);

    // Creates the matings table named settings.newMatingsTableName, asking before it replaces a
    // table of that exact name. On success the settings map all 19 matings columns onto the new
    // table (matingsTable, matingsColumns), matingsTableMode becomes OpenExisting and
    // newMatingsTableName is emptied; on 7 the settings are unchanged.
    static MakeResult makeMatTable(MatingDatabase& db, DatabaseSettings& settings,
                                   Prompter& prompter);

    // Creates "matings_nonopt" (settings.matingsNonoptTable); returns 0. Throws DatabaseError.
    static void makeMatNonoptTable(MatingDatabase& db, const DatabaseSettings& settings);

    // True when the engine finds a table named settings.matingsNonoptTable (on SQLite also one
    // that differs only in letter case, which the engine takes for the same table).
    static bool checkTable(const MatingDatabase& db, const DatabaseSettings& settings);

    // What becomes of a missing "matings_nonopt": created (Save, recording, the program's own
    // start), or left for a task that only reads, which creates nothing.
    enum class WhenMissing { Create, Leave };
    // Verifies the column types of an existing "matings_nonopt" or, when missing, creates it or
    // leaves it as `whenMissing` says. Notifies the message for the first column of a wrong type,
    // or the engine's error, and returns false then.
    static bool checkMatingsNonopt(MatingDatabase& db, const DatabaseSettings& settings,
                                   NoticeSink& notices,
                                   WhenMissing whenMissing = WhenMissing::Create);
};
