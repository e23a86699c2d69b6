#pragma once

#include "entry/ProceedInput.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class IdTemplates;
class MatingBoard;
class MatingDesign;
class NoticeSink;
class Prompter;
class SettingsFolder;

// One of the ten female positions. A female occupies a block of k positions (k males per
// female); only the first position of a block shows her ID, every position in use its own
// family ID.
struct FemalePosition {
    QString id;       // femaleIdEdit: upper case or empty
    QString familyId; // familyIdEdit
    QString population;
    qint32 cohort = 0; // 0 when the individual has no cohort or the position was never filled

    bool inUse = false;    // number label and family ID box shown
    bool idShown = false;  // ID box and Clear button shown (the first position of a block)
    bool locked = false;   // its pair on the board is mated: number label and family ID disabled
    bool idLocked = false; // ID box and Clear button disabled (all of the female's pairs mated)
};

// One of the eleven male slots.
struct MaleSlot {
    QString id;      // maleIdEdit: upper case or empty
    bool use = true; // useMaleCheck
    QString population;
    qint32 cohort = 0;

    bool inUse = false;     // Use box, number label, ID box and Clear button shown
    bool useEnabled = true; // the Use box is enabled; false while the male is mated on the board

    // Number label, ID box and Clear button are enabled exactly when the Use box is enabled and
    // ticked; a slot that is not is left out of the pairing.
    bool enabled() const { return useEnabled && use; }
};

// What Add Current ID did.
enum class AddOutcome {
    TemplateMismatch, // "ID Error": nothing placed, the display stays
    BadCohort,        // the Cohort box holds no usable number: nothing placed, the display stays
    Declined,         // No to a "Duplicate Tag" question: nothing changed
    Placed,           // placed into a slot; the display is emptied
    Full,             // "Input Error": no open slot; the display is emptied
    NoSex,            // the individual has no sex: nothing placed, the display is emptied
};

// The candidates of the Individual Input screen: ten female positions with family IDs and
// eleven male slots with Use marks, their shown and locked states, and the actions that fill
// and empty them. The screen shows it; Proceed reads it.
class CandidateSlots {
public:
    static constexpr int femaleCount = 10;
    static constexpr int maleCount = 11;

    const FemalePosition& female(int i) const { return m_females.at(size_t(i)); }
    const MaleSlot& male(int i) const { return m_males.at(size_t(i)); }

    // The numbers the slots were last prepared for.
    int malesPerFemale() const { return m_k; }
    int positionsInUse() const { return m_positions; } // F = females * k

    // Prepares the slots each time the screen is about to be shown: positions 0..F-1 and slots
    // 0..M-1 in use, the others hidden; a position whose board row is mated is locked, and its
    // female's ID too once all her pairs are mated; a male mated on the board is disabled, a
    // male on an unmated row gets his Use mark ticked again. Only board rows in use count.
    void prepare(const MatingBoard& board, const MatingDesign& design, int females, int males);

    // A board that came back from its journal (after a crash) finds the slots empty: each row in
    // use gives its position the female, family ID, population and cohort, and the slot of its
    // male (the row's male number) the male, so that the remaining animals can be paired around
    // the mated ones without scanning the mated again. Only empty positions and slots are filled.
    void fillFromBoard(const MatingBoard& board, const MatingDesign& design);

    // Add Current ID for the individual shown in the current-individual area. With a template in
    // force, an ID that does not match it is refused ("ID Error").
    AddOutcome addCurrentId(const QString& id, const QString& sex, const QString& population,
                            const QString& cohortText, const IdTemplates& templates,
                            Prompter& prompter);
    // The placing step of Add Current ID, once the ID (in upper case) passed its checks: into
    // the next open position or slot, or the notice that there is none.
    AddOutcome placeId(const QString& id, bool isMale, const QString& population, int cohort,
                       NoticeSink& notices);

    // Clear of one position or slot: asks for a reason when it holds an ID (Yes calls
    // `addReason` with the ID, which shows the Add Reason dialog), then empties the ID. The family
    // ID, population, cohort and Use mark stay.
    using ReasonDialog = std::function<void(const QString& id)>;
    void clearFemale(int i, Prompter& prompter, const ReasonDialog& addReason);
    void clearMale(int i, Prompter& prompter, const ReasonDialog& addReason);

    // Clear All, after its question: empties the IDs and family IDs of the unlocked positions
    // in use and the IDs of the enabled slots in use, whose Use marks are ticked again. True
    // when the operator said Yes.
    bool clearAll(Prompter& prompter);

    void setUse(int i, bool use);
    void setFamilyId(int i, const QString& familyId);
    // A family ID box loses the focus: a family ID that another position in use already has
    // (letter case ignored) is refused with "Duplicate Family ID" and emptied. False then.
    bool leaveFamilyId(int i, Prompter& prompter);
    // For Proceed: the first position in use whose family ID repeats an earlier one, with the
    // same message; nothing when they are all different.
    std::optional<int> checkFamilyIdsUnique(Prompter& prompter) const;

    // For Proceed: a position is locked when its family ID is disabled; a male slot is
    // disabled when its ID box is.
    bool isLocked(int i) const { return female(i).locked; }
    bool isMaleDisabled(int i) const { return !male(i).enabled(); }

    // What Proceed reads of the slots in use, with the main screen's choices and the family ID
    // prefix in force (empty when none).
    ProceedInput toProceedInput(const MatingDesign& design, int females, int males, bool optimize,
                                const QString& familyIdPrefix) const;
    // The same with the metric chosen for the pairing and the metric the folder's thresholds
    // were calculated with ("metric_settings.plf"): the whole input of Proceed.
    ProceedInput toProceedInput(const MatingDesign& design, int females, int males, bool optimize,
                                const QString& familyIdPrefix, RelatednessMetric metric,
                                const SettingsFolder& folder) const;

    // Before "Add Mating Individuals" opens the screen: while rows in use are marked Mated and
    // not yet recorded, the design stays the board's (the batch records one design) and the
    // number of females may change only so far that every mated row stays in use. The text of
    // the refusal, or nothing.
    static std::optional<QString> checkBoardUnchanged(const MatingBoard& board,
                                                      const MatingDesign& design, int females);
    // The same for the relatedness metric: while mated pairs wait, the board's rows keep the
    // metric they were computed with, so that one batch and one average never mix two metrics.
    static std::optional<QString> checkMetricUnchanged(const MatingBoard& board,
                                                       const QString& metric);
    static QString boardChangedTitle();

private:
    // Index of the first other position in use whose family ID equals position i's.
    std::optional<int> duplicateOf(int i) const;
    static void informDuplicate(Prompter& prompter, const QString& familyId, int other);
    bool askDuplicate(const QString& id, bool isMale, Prompter& prompter) const;
    static bool askReason(Prompter& prompter);

    std::array<FemalePosition, femaleCount> m_females{};
    std::array<MaleSlot, maleCount> m_males{};
    int m_k = 1;
    int m_positions = 0;
    int m_malesInUse = 0;
};
