#pragma once

#include "database/engine/SexCoding.h"
#include "entry/AddIndividual.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

class DatabaseError;
class DatabaseSettings;
class IdTemplates;
class MatingDatabase;
class Prompter;

// What the current-individual area of the Individual Input screen shows.
struct CurrentIndividual {
    QString sex;              // sexEdit: "Male", "Female" or empty
    QString population;       // populationEdit
    QString cohort;           // cohortEdit (the operator may edit it)
    QStringList priorMatings; // priorMatingsList: "MM/DD/YYYY", two blanks, the mate's ID

    void clear() { *this = CurrentIndividual(); }
    friend bool operator==(const CurrentIndividual&, const CurrentIndividual&) = default;
};

// The first record of an ID in the genetics table's order, as the current-individual area reads
// it: the sex column, then the population, cohort and flag columns in use.
struct GeneticsRecord {
    QStringList columns;
    QVariantList cells;
    int records = 0; // how many records have the ID; 0 leaves columns and cells empty

    QVariant cell(const QString& column) const { return cells.value(columns.indexOf(column)); }
};

// Reads `id`'s record, the ID matched without regard to letter case. Throws DatabaseError.
GeneticsRecord readGeneticsRecord(const MatingDatabase& db, const DatabaseSettings& settings,
                                  const QString& id);
// What the Population and Cohort boxes show for a record: empty for a column not in use or an
// empty cell.
QString populationText(const DatabaseSettings& settings, const GeneticsRecord& record);
QString cohortText(const DatabaseSettings& settings, const GeneticsRecord& record);

// The current ID of the Individual Input screen: the lookup that runs on every change of the
// Current ID box, and the three Update buttons beside sex, population and cohort. The screen
// shows current() and forwards the box's changes; the Add Individual dialogs are opened through
// a hook the screen sets.
//
// IDs match the genetics and matings tables without regard to letter case and reach SQL as
// bound values. Of several records whose IDs differ only in letter case the first in the table's
// order (MatingDatabase::storageOrder) is shown, while a value written goes to all of them: the
// operator is asked first how many will change. A database error is shown (number, source,
// description) and ends the action.
class CurrentIdLookup {
public:
    enum class AddKind { Full, Partial };
    // Shows an Add Individual dialog for the current ID and waits for it; what it added, or
    // nothing when it was cancelled.
    using AddDialog = std::function<std::optional<IndividualDisplay>(AddKind, const QString& id)>;

    enum class IdChange {
        Unchanged,       // the same text as before: nothing happened
        Cleared,         // an empty, partial or template-refused ID: the display was emptied
        LookedUp,        // the lookup ran (found, added, or used without entering it)
        AskForAnotherId, // the operator declined: the focus goes back to the Current ID box
    };

    CurrentIdLookup(MatingDatabase& db, const DatabaseSettings& settings, Prompter& prompter,
                    const IdTemplates& templates);

    void setAddDialog(AddDialog dialog) { m_addDialog = std::move(dialog); }

    // The change of the Current ID box. `text` is what the box holds; the screen puts it into
    // upper case first (that nested change is the one that looks the ID up). A lookup runs
    // once for each distinct value the box takes.
    IdChange changed(const QString& text);

    const CurrentIndividual& current() const { return m_current; }
    // The operator edits the Cohort box.
    void setCohortText(const QString& text) { m_current.cohort = text; }
    // The display emptied after Add Current ID or Cancel (the remembered ID stays).
    void clearDisplay() { m_current.clear(); }
    const QString& rememberedId() const { return m_remembered; }
    // Genetics and matings queries run so far.
    int queriesRun() const { return m_queries; }

    // The Update buttons, for the ID `id` in the Current ID box. Each asks for the value, writes
    // it to the individual's record (or, without a record, only shows it) and sets the display.
    // When several records have the ID, the operator is asked before all of them change; No
    // changes nothing. Nothing happens for an empty ID. True when a value was taken.
    bool updateSex(const QString& id);
    bool updatePopulation(const QString& id);
    bool updateCohort(const QString& id);

private:
    IdChange lookUp(const QString& id);
    bool foundSteps(const QString& id, const GeneticsRecord& record);
    void listPriorMatings(const QString& id);
    void askForAnotherId();
    // How many records have `id`; informs "ID Not Found" when none.
    int recordsForUpdate(const QString& id);
    // Before a value is written to the `records` records of `id`: true at once for one record,
    // else the operator's answer to a question (default No) titled `title` that names how many
    // will change and, in `declined`, what No does.
    bool confirmWrite(const QString& title, const QString& id, int records,
                      const QString& declined);
    void writeColumn(const QString& id, const QString& column, const QVariant& value);
    void showError(const DatabaseError& e);

    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    Prompter& m_prompter;
    const IdTemplates& m_templates;
    AddDialog m_addDialog;
    CurrentIndividual m_current;
    QString m_remembered;
    int m_queries = 0;
};
