#pragma once

#include "database/settings/DatabaseScreenState.h"
#include "database/settings/DatabaseSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

class LociWarningLink;
class MatingDatabase;
class NoticeSink;

// The pick rules of the database settings screen, run the same way by the screen, by
// loading the settings file and by creating a matings table:
// - the accepted column types of the 19 matings choices and of the cohort choice; a refused
//   pick is cleared, with its message only while the screen is shown;
// - no two matings choices on the same column: the later pick is cleared, with its message;
// - the number of loci, checked at every change and compared with the minimum-loci warning
//   when the entry is left;
// - the switches of the population, cohort and flag choices;
// - refreshing the table and column lists when the database or a table changes.
class ColumnRules {
public:
    ColumnRules(DatabaseSettings& settings, DatabaseScreenState& state, NoticeSink& notices);

    // The type names a choice accepts, and the message when it refuses one.
    static QStringList acceptedTypes(MatingsColumn choice);
    static QString refusedMessage(MatingsColumn choice);
    static QStringList acceptedCohortTypes();

    // The position of the column of exactly that name (letter case counts), or -1.
    static int positionOf(const QList<ColumnInfo>& columns, const QString& name);

    // A pick by position in the choice's list (-1 or a position past the list clears it).
    // True when the pick stands after the rules.
    bool selectMatingsColumn(MatingsColumn choice, int position);
    bool selectGeneticsColumn(GeneticsChoice choice, int position);
    ColumnRef& geneticsColumn(GeneticsChoice choice);

    // The column type name of the column a choice shows.
    QString checkDataType(MatingsColumn control) const;
    QString checkDataTypeGen(GeneticsChoice control) const;
    // The duplicate rule for the choice just made; true when it stands.
    bool checkFieldDups(MatingsColumn tmpControl);

    // The loci entry changed to `text`: lociCount becomes the accepted text (a number rounded to
    // a whole one, halves to even, 0 or more) or empty with the integer message. Returns the
    // text the entry shows now.
    QString acceptLociText(const QString& text);
    // The loci entry lost the focus: warns when the count is below the minimum-loci warning's
    // minimum (`flags` may be null when the warning settings are not loaded).
    void warnIfFewLoci(const LociWarningLink* flags);

    void togglePop(bool checked);
    void toggleCohort(bool checked);
    void toggleFlag(bool checked);

    // Lists the database's tables in both table lists; every table and column choice is
    // cleared. Engine errors are thrown (DatabaseError).
    void listTables(const MatingDatabase& db);
    // A genetics table or matings table was picked (or cleared): refresh that side's lists.
    void listGeneticsColumns(const MatingDatabase& db);
    void listMatingsColumns(const MatingDatabase& db);
    // Picks a table by name (empty clears) and refreshes its side.
    void selectGeneticsTable(const MatingDatabase& db, const QString& name);
    void selectMatingsTable(const MatingDatabase& db, const QString& name);
    // Chooses, for every matings field still unchosen, the column of the table that has the name
    // Pairloom gives that field when it creates a matings table (letter case ignored) and an
    // accepted type; the operator confirms with Save. A table Pairloom made maps itself.
    void fillMatingsColumnsByName();
    // The same for a genetics table that Pairloom's imports made: "ID", "Sex", "Population" (its
    // switch turned on), "Comments", and the loci as the run of column pairs named "<locus>_1",
    // "<locus>_2" (the first locus and the number of loci). Only choices still unchosen are
    // filled. The cohort is left to the operator: the imports leave that column empty.
    void fillGeneticsColumnsByName();

private:
    void typeRefused(const QString& message, DatabaseField field);

    DatabaseSettings& m_settings;
    DatabaseScreenState& m_state;
    NoticeSink& m_notices;
};
