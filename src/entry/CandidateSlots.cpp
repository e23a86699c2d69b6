/*
 * Holds the female positions and male slots of the candidate entry screen and keeps them
 * consistent with the mating board's mated pairs. fillFromBoard copies board rows into empty
 * places. prepare then sets which positions and slots are in use and locks those of mated rows;
 * the other methods rely on the m_k, m_positions and m_malesInUse it sets. An entered ID goes
 * through addCurrentId, which checks the template, sex, cohort and duplicates before placeId
 * stores it, and toProceedInput packs the result for pairing. Each female fills m_k consecutive
 * positions, one per male, and only the first of them shows her ID.
 */
#include "entry/CandidateSlots.h"

#include "board/MatingBoard.h"
#include "entry/Cohort.h"
#include "entry/IdTemplates.h"
#include "pairing/MatingDesign.h"
#include "ui/Prompter.h"
#include "warnings/MetricSettings.h"

using namespace Qt::StringLiterals;

namespace {

bool sameId(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A board row counts as mated only while it is in use: a hidden row's old mark means nothing.
bool rowMated(const MatingBoard& board, int r) {
    return board.row(r).inUse && board.row(r).mated;
}

} // namespace

void CandidateSlots::fillFromBoard(const MatingBoard& board, const MatingDesign& design) {
    // Only empty fields are filled, so anything already entered wins over the board.
    const int k = design.malesPerFemale();
    for (int r = 0; r < MatingBoard::rowCount && r < femaleCount; ++r) {
        const BoardRow& row = board.row(r);
        if (!row.inUse)
            continue;
        FemalePosition& position = m_females[size_t(r)];
        if (position.familyId.isEmpty())
            position.familyId = row.familyId;
        // Only the first row of each female's group carries her ID: with k = 2, that is rows 0, 2
        // and 4.
        if (r % k == 0 && position.id.isEmpty()) {
            position.id = row.shown.femaleId.toUpper();
            position.population = row.shown.femalePop;
            // Cohort text that is not a number becomes 0.
            position.cohort = row.shown.femaleCohort.toInt();
        }
        bool numbered = false;
        // The board's male number is 1-based, so "3" fills slot 2. Text that is not a number, a
        // number out of range or a slot already filled is skipped, so the first row naming a slot
        // wins.
        const int slot = row.maleNumber.toInt(&numbered) - 1;
        if (!numbered || slot < 0 || slot >= maleCount || !m_males[size_t(slot)].id.isEmpty())
            continue;
        MaleSlot& male = m_males[size_t(slot)];
        male.id = row.shown.maleId.toUpper();
        male.population = row.shown.malePop;
        male.cohort = row.shown.maleCohort.toInt();
    }
}

void CandidateSlots::prepare(const MatingBoard& board, const MatingDesign& design, int females,
                             int males) {
    m_k = design.malesPerFemale();
    // Positions are clamped to 0..femaleCount and male slots to 0..maleCount.
    m_positions = qBound(0, design.positions(females), femaleCount);
    m_malesInUse = qBound(0, males, maleCount);

    for (int r = 0; r < femaleCount; ++r) {
        FemalePosition& p = m_females[size_t(r)];
        // Positions past the design's count lose every flag, which also keeps placeId from using
        // them.
        if (r >= m_positions) {
            p.inUse = false;
            p.idShown = false;
            p.locked = false;
            p.idLocked = false;
            continue;
        }
        p.inUse = true;
        p.idShown = r % m_k == 0;
        // A position that is not the first of its group holds no ID of its own.
        if (!p.idShown)
            p.id.clear();
        if (rowMated(board, r)) {
            // Counts the mated rows among the first m_positions that carry the same female ID,
            // letter case counted. The position is locked as soon as its row is mated, but its ID
            // only once all k of the female's pairs are mated: with k = 2 and only one of her two
            // rows mated, the ID stays editable.
            int matedPairs = 0;
            for (int other = 0; other < m_positions; ++other)
                if (rowMated(board, other) &&
                    board.row(other).shown.femaleId == board.row(r).shown.femaleId)
                    ++matedPairs;
            p.locked = true;
            p.idLocked = m_k == 1 || matedPairs >= m_k;
        } else {
            p.locked = false;
            p.idLocked = false;
        }
    }

    for (int s = 0; s < m_malesInUse; ++s) {
        MaleSlot& m = m_males[size_t(s)];
        m.inUse = true;
        // A ticked slot has its Use box re-enabled; an unticked, disabled one waits for the board
        // loop below.
        if (m.use)
            m.useEnabled = true;
    }
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        const QString& boardMale = board.row(r).shown.maleId;
        // The male of a mated row keeps his Use box fixed in its current state.
        if (rowMated(board, r)) {
            for (int s = 0; s < m_malesInUse; ++s)
                if (sameId(m_males[size_t(s)].id, boardMale))
                    m_males[size_t(s)].useEnabled = false;
            continue;
        }
        bool matched = false;
        // An unmated board male found in a slot is ticked and enabled; only the first matching
        // slot changes.
        for (int s = 0; s < m_malesInUse && !matched; ++s) {
            MaleSlot& m = m_males[size_t(s)];
            if (sameId(m.id, boardMale)) {
                m.use = true;
                m.useEnabled = true;
                matched = true;
            }
        }
        if (matched)
            continue;
        // A board male found in no slot frees every disabled slot whose ID is not among the males
        // of the first m_malesInUse board rows.
        for (int s = 0; s < m_malesInUse; ++s) {
            MaleSlot& m = m_males[size_t(s)];
            if (m.useEnabled)
                continue;
            bool onBoard = false;
            for (int b = 0; b < m_malesInUse && b < MatingBoard::rowCount; ++b)
                onBoard = onBoard || sameId(m.id, board.row(b).shown.maleId);
            if (!onBoard) {
                m.use = true;
                m.useEnabled = true;
            }
        }
    }
    // Slots past those in use are taken out of use, with Use enabled.
    for (int s = m_malesInUse; s < maleCount; ++s) {
        m_males[size_t(s)].inUse = false;
        m_males[size_t(s)].useEnabled = true;
    }
}

// id must already be in upper case; each held ID is upper-cased before the comparison. Every match
// asks separately, defaulting to Yes, and the first No refuses: "AB1" held in male slot 3 asks
// about male number 3.
bool CandidateSlots::askDuplicate(const QString& id, bool isMale, Prompter& prompter) const {
    const int count = isMale ? m_malesInUse : m_positions;
    for (int i = 0; i < count; ++i) {
        const QString& held = isMale ? m_males[size_t(i)].id : m_females[size_t(i)].id;
        if (held.isEmpty() || held.toUpper() != id)
            continue;
        const QString text = u"This tag number is already present in %1 number %2.\nDo you wish "
                             u"to add it again?"_s.arg(isMale ? u"male"_s : u"female"_s)
                                 .arg(i + 1);
        if (!prompter.askYesNo(u"Duplicate Tag"_s, text, Prompter::Answer::Yes,
                               Prompter::Icon::Information))
            return false;
    }
    return true;
}

AddOutcome CandidateSlots::addCurrentId(const QString& id, const QString& sex,
                                        const QString& population, const QString& cohortText,
                                        const IdTemplates& templates, Prompter& prompter) {
    // The checks run in this order and the first failure returns: the template (only when
    // templates are on), the sex, the cohort, then duplicates. A sex other than male or female
    // returns NoSex without a message.
    if (templates.templates().isOn() && !templates.checkTemplate(id)) {
        prompter.inform(u"ID Error"_s, u"The current ID does not match the input template, "
                                       u"please finish entering the ID or change the template."_s);
        return AddOutcome::TemplateMismatch;
    }
    const QString upperSex = sex.toUpper();
    const bool isMale = upperSex == u"MALE"_s;
    if (!isMale && upperSex != u"FEMALE"_s)
        return AddOutcome::NoSex;
    const auto cohort = Cohort::forSlot(cohortText);
    if (!cohort) {
        prompter.inform(Cohort::invalidTitle(), Cohort::invalidText());
        return AddOutcome::BadCohort;
    }
    const QString upperId = id.toUpper();
    if (!askDuplicate(upperId, isMale, prompter))
        return AddOutcome::Declined;
    return placeId(upperId, isMale, population, *cohort, prompter);
}

AddOutcome CandidateSlots::placeId(const QString& id, bool isMale, const QString& population,
                                   int cohort, NoticeSink& notices) {
    if (isMale) {
        // A male goes to the first in-use slot with no ID.
        for (MaleSlot& m : m_males) {
            if (m.inUse && m.id.isEmpty()) {
                m.id = id;
                m.population = population;
                m.cohort = cohort;
                return AddOutcome::Placed;
            }
        }
        notices.inform(u"Input Error"_s,
                       u"There are no empty spaces to add an additional MALE tag number."_s);
        return AddOutcome::Full;
    }
    for (int p = 0; p < femaleCount; ++p) {
        if (!m_females[size_t(p)].idShown || !m_females[size_t(p)].id.isEmpty())
            continue;
        m_females[size_t(p)].id = id;
        // A female takes the first group-first position with no ID; her population and cohort go
        // to all k positions of her group, stopping at femaleCount.
        for (int j = p; j < p + m_k && j < femaleCount; ++j) {
            m_females[size_t(j)].population = population;
            m_females[size_t(j)].cohort = cohort;
        }
        return AddOutcome::Placed;
    }
    notices.inform(u"Input Error"_s,
                   u"There are no empty spaces to add an additional FEMALE tag number."_s);
    return AddOutcome::Full;
}

bool CandidateSlots::askReason(Prompter& prompter) {
    return prompter.askYesNo(u"Reason for Clearing"_s,
                             u"Would you like to provide a reason for clearing this individual?"_s);
}

void CandidateSlots::clearFemale(int i, Prompter& prompter, const ReasonDialog& addReason) {
    FemalePosition& p = m_females.at(size_t(i));
    // The reason dialog opens only when the position held an ID, the operator said yes and a
    // dialog was given; the ID is cleared in every case.
    if (!p.id.isEmpty() && askReason(prompter) && addReason)
        addReason(p.id);
    p.id.clear();
}

void CandidateSlots::clearMale(int i, Prompter& prompter, const ReasonDialog& addReason) {
    MaleSlot& m = m_males.at(size_t(i));
    if (!m.id.isEmpty() && askReason(prompter) && addReason)
        addReason(m.id);
    m.id.clear();
}

ProceedInput CandidateSlots::toProceedInput(const MatingDesign& design, int females, int males,
                                            bool optimize, const QString& familyIdPrefix) const {
    // Only the positions and slots in use are passed on; a male slot whose Use box is disabled is
    // passed as locked.
    ProceedInput input;
    input.designIndex = design.index();
    input.females = females;
    input.males = males;
    input.optimize = optimize;
    input.familyIdPrefix = familyIdPrefix;
    for (int i = 0; i < m_positions; ++i) {
        const FemalePosition& f = female(i);
        input.femalePositions.append({f.id, f.familyId, isLocked(i), f.population, f.cohort});
    }
    for (int j = 0; j < m_malesInUse; ++j) {
        const MaleSlot& m = male(j);
        input.maleSlots.append({m.id, m.use, !m.useEnabled, m.population, m.cohort});
    }
    return input;
}

ProceedInput CandidateSlots::toProceedInput(const MatingDesign& design, int females, int males,
                                            bool optimize, const QString& familyIdPrefix,
                                            RelatednessMetric metric,
                                            const SettingsFolder& folder) const {
    ProceedInput input = toProceedInput(design, females, males, optimize, familyIdPrefix);
    input.metric = metric;
    // The thresholds metric is read from the metric settings file in folder on each call.
    input.thresholdsMetric = MetricSettings::read(folder).thresholdsMetric;
    return input;
}

bool CandidateSlots::clearAll(Prompter& prompter) {
    if (!prompter.askYesNo(u"Clear All Tags"_s, u"Do you want to clear all tag information?"_s,
                           Prompter::Answer::No))
        return false;
    // Positions and slots of mated pairs keep everything.
    for (int i = 0; i < m_positions; ++i) {
        FemalePosition& p = m_females[size_t(i)];
        if (p.locked)
            continue;
        p.familyId.clear();
        p.id.clear();
    }
    for (int s = 0; s < m_malesInUse; ++s) {
        MaleSlot& m = m_males[size_t(s)];
        // Slots with a disabled Use box are kept; the slots that are cleared are ticked for use
        // again.
        if (!m.useEnabled)
            continue;
        m.use = true;
        m.id.clear();
    }
    return true;
}

void CandidateSlots::setUse(int i, bool use) {
    MaleSlot& m = m_males.at(size_t(i));
    // A disabled Use box ignores the change.
    if (m.useEnabled)
        m.use = use;
}

void CandidateSlots::setFamilyId(int i, const QString& familyId) {
    m_females.at(size_t(i)).familyId = familyId;
}

std::optional<int> CandidateSlots::duplicateOf(int i) const {
    const QString& familyId = m_females.at(size_t(i)).familyId;
    // An empty family ID never counts as a duplicate. Others are compared without letter case, and
    // the first other in-use position that matches is returned.
    if (familyId.isEmpty())
        return std::nullopt;
    for (int j = 0; j < m_positions; ++j)
        if (j != i && sameId(m_females[size_t(j)].familyId, familyId))
            return j;
    return std::nullopt;
}

void CandidateSlots::informDuplicate(Prompter& prompter, const QString& familyId, int other) {
    prompter.inform(u"Duplicate Family ID"_s,
                    u"The family ID %1 is already present in female %2's family ID.\nPlease "
                    u"enter a different family ID."_s.arg(familyId, QString::number(other + 1)));
}

bool CandidateSlots::leaveFamilyId(int i, Prompter& prompter) {
    const auto other = duplicateOf(i);
    if (!other)
        return true;
    // A duplicate entry is cleared and false is returned.
    informDuplicate(prompter, m_females.at(size_t(i)).familyId, *other);
    m_females.at(size_t(i)).familyId.clear();
    return false;
}

std::optional<int> CandidateSlots::checkFamilyIdsUnique(Prompter& prompter) const {
    for (int i = 0; i < m_positions; ++i) {
        const auto other = duplicateOf(i);
        // Each pair is reported once, at its later position: family ID F7 at positions 1 and 4 is
        // found at i = 4, and 4 is returned.
        if (other && *other < i) {
            informDuplicate(prompter, m_females[size_t(i)].familyId, *other);
            return i;
        }
    }
    return std::nullopt;
}

QString CandidateSlots::boardChangedTitle() {
    return u"Record the mated pairs first"_s;
}

std::optional<QString> CandidateSlots::checkMetricUnchanged(const MatingBoard& board,
                                                            const QString& metric) {
    // Nothing blocks when no mated row is in use or the metric equals the board's exactly.
    if (board.matedRowsInUse() == 0 || board.metric() == metric)
        return std::nullopt;
    return u"Record the mated pairs first: some pairs on the mating board are marked Mated and "
           u"not yet recorded.\n\nTheir relatedness was computed with \"%1\". Keep that metric "
           u"until they are recorded with 'Update Matings Table', or untick their Mated marks."_s
               .arg(board.metric());
}

std::optional<QString> CandidateSlots::checkBoardUnchanged(const MatingBoard& board,
                                                           const MatingDesign& design,
                                                           int females) {
    if (board.matedRowsInUse() == 0)
        return std::nullopt;
    const QString waiting = u"Record the mated pairs first: some pairs on the mating board are "
                            u"marked Mated and not yet recorded.\n\n"_s;
    // The batch records one design: the mated pairs' own.
    const MatingDesign* boardDesign = MatingDesign::byName(board.matingDesign());
    // Designs are compared by index; a board design name that names no design also blocks.
    if (!boardDesign || boardDesign->index() != design.index())
        return waiting +
               u"They were paired under the %1 mating design: keep it until they are "
               u"recorded with 'Update Matings Table', or untick their Mated marks."_s.arg(
                   board.matingDesign());
    // More females, or fewer that still hold every mated row, keep every mated pair in place.
    int lastMated = -1;
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        if (board.row(r).inUse && board.row(r).mated)
            lastMated = r;
    }
    // Example: with k = 2 and the last mated row at 5, positions(females) must exceed 5; otherwise
    // 5 / 2 + 1 = 3 females is suggested.
    if (lastMated < design.positions(females))
        return std::nullopt;
    const int needed = lastMated / design.malesPerFemale() + 1;
    return waiting + u"With %1 females the mated pair of family %2 would be dropped: choose at "
                     u"least %3 females, or record the mated pairs with 'Update Matings Table' "
                     u"first."_s.arg(QString::number(females), board.row(lastMated).familyId,
                                     QString::number(needed));
}
