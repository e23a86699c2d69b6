#pragma once

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The genetics column choices, in screen order.
enum class GeneticsChoice { UniqueId, Sex, FirstLocus, GenComments, Population, Cohort, Flag };

// A field of the database settings screen that a rule may hand the focus to. Rules name fields,
// never widgets: the screen alone knows which widget shows a field.
struct DatabaseField {
    enum class Kind {
        GeneticsTable,
        MatingsTable,
        NewMatingsTable,
        Loci,
        GeneticsColumn,
        MatingsColumn
    };
    Kind kind = Kind::GeneticsTable;
    int index = 0; // the GeneticsChoice or MatingsColumn of a column choice

    static DatabaseField of(GeneticsChoice c) { return {Kind::GeneticsColumn, int(c)}; }
    static DatabaseField of(MatingsColumn c) { return {Kind::MatingsColumn, int(c)}; }
    friend bool operator==(const DatabaseField&, const DatabaseField&) = default;
};

// What the database settings screen shows besides the DatabaseSettings it edits: the
// choice lists, which controls are enabled, and whether the screen is shown. The rules
// (ColumnRules) change this state; the screen only shows it.
struct DatabaseScreenState {
    // Type messages of the column rules appear only while the screen is shown; loading and
    // Cancel run with it hidden.
    bool visible = false;

    QStringList tableNames;            // both table choice lists, in the engine's order
    QList<ColumnInfo> geneticsColumns; // the seven genetics column lists, in field order
    QList<ColumnInfo> matingsColumns;  // the 19 matings column lists, in field order

    bool tableChoicesEnabled = false; // geneticsTableCombo, matingsTableCombo
    bool geneticsSideEnabled = false; // geneticsFrame and its controls
    bool matingsSideEnabled = false;  // matingsFrame and its 19 choices
    bool popChoiceEnabled = false;    // populationColumnCombo
    bool cohortChoiceEnabled = false; // cohortColumnCombo
    bool flagChoiceEnabled = false;   // flagColumnCombo
    bool newTableEntryShown = false;  // newMatingsTableEdit, in the mode "Create New"
    // The settings file was read while its database could not be opened (a server away): the
    // settings hold the file's names without places, the screen shows them as they are, and
    // the mapping is loaded as soon as the database opens.
    bool mappingAwaitsDatabase = false;

    // The field a rule wants focused; the screen takes and applies it.
    std::optional<DatabaseField> focusRequest;
    std::optional<DatabaseField> takeFocusRequest() {
        return std::exchange(focusRequest, std::nullopt);
    }
};
