/*
 * Checks the Individual Input screen's females and males before a Proceed, then computes a
 * proposal for the mating board and applies it. run calls check, then propose under a busy guard.
 * Only if both succeed does it show the notices and call apply, so a stopped or failed Proceed
 * leaves the board as it was. propose reads the genotypes of every candidate in one query and
 * builds distance and relatedness matrices for the chosen metric, per female population when the
 * metric needs allele frequencies, which come through a process-wide cache. It pairs them with or
 * without optimization and turns each pairing position into a board row with its warnings. The
 * average then spans the new rows and the rows kept from an earlier Proceed.
 */
#include "entry/ProceedAction.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "pairing/AlleleFrequencies.h"
#include "pairing/Genotypes.h"
#include "pairing/PairingSearch.h"
#include "pairing/Relatedness.h"
#include "pairing/RelatednessEstimators.h"
#include "ui/Prompter.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"
#include "warnings/PopulationThresholds.h"

#include <QHash>
#include <QMap>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

ProceedFemalePosition femaleAt(const ProceedInput& input, int r) {
    // A row past the end of the given list reads as a default-constructed position instead of
    // going out of range; the same holds for male slots below.
    return r < input.femalePositions.size() ? input.femalePositions.at(r) : ProceedFemalePosition{};
}

ProceedMaleSlot maleAt(const ProceedInput& input, int s) {
    return s < input.maleSlots.size() ? input.maleSlots.at(s) : ProceedMaleSlot{};
}

struct PairingPosition {
    QString familyId;
    QString femaleId; // of the first position of the female's block
    int index = 0;    // female position, and board row
};

struct EnabledMale {
    QString id;
    int slot = 0;
};

int lockedPositions(const ProceedInput& input) {
    // Counted over the positions in use only; propose uses this with disabledMales to tell
    // "REOPTIMIZED" from "YES".
    const int positions = input.design().positions(input.females);
    int locked = 0;
    for (int r = 0; r < positions; ++r)
        locked += femaleAt(input, r).locked ? 1 : 0;
    return locked;
}

int disabledMales(const ProceedInput& input) {
    int disabled = 0;
    for (int s = 0; s < input.males; ++s)
        disabled += maleAt(input, s).disabled() ? 1 : 0;
    return disabled;
}

QLocale localeOf(PairWarnings::Style style) {
    // The portable style formats and parses numbers in the C locale, the other style in the
    // system's locale.
    return style == PairWarnings::Style::Portable ? QLocale::c() : QLocale();
}

// A relatedness text of a board row as a 32-bit value; rows kept from an earlier Proceed were
// written in the same locale.
float relatednessValue(const QString& text, const QLocale& locale) {
    bool ok = false;
    const float value = locale.toFloat(text, &ok);
    // A text that the locale cannot read is tried in the C locale; if that fails too, QLocale
    // gives 0.
    return ok ? value : QLocale::c().toFloat(text);
}

// Allele frequencies are read once per database, genetics table and population and kept for
// every later Proceed until the table changes.
AlleleFrequencyCache& frequencyCache() {
    // A function-local static: one cache for the whole process, built on first use.
    static AlleleFrequencyCache cache;
    return cache;
}

} // namespace

ProceedAction::ProceedAction(MatingDatabase& db, const DatabaseSettings& settings,
                             const FlagSettings& flags, const PopulationThresholds& popRelVals,
                             PairWarnings::Style style)
    : m_db(db)
    , m_settings(settings)
    , m_flags(flags)
    , m_popRelVals(popRelVals)
    , m_style(style) {}

std::optional<ProceedStop> ProceedAction::check(const ProceedInput& input) {
    const MatingDesign& design = input.design();
    const int k = design.malesPerFemale();
    const int positions = design.positions(input.females);
    int locked = 0;
    for (int r = 0; r < positions; ++r) {
        const ProceedFemalePosition position = femaleAt(input, r);
        // Only the first position of each block of k names the female, but every position needs
        // its own family ID. With k = 2 and four positions, rows 0 and 2 need a female ID and rows
        // 0 to 3 a family ID.
        if (r % k == 0 && position.id.isEmpty())
            return ProceedStop{u"Missing Female"_s,
                               u"There is an empty space in the Female list.\nPlease either add "
                               u"a female or reselect the appropriate number of females."_s};
        if (position.familyId.isEmpty())
            return ProceedStop{u"Missing Family ID"_s,
                               u"There is an empty space in the Family ID list.\nPlease enter "
                               u"in the appropriate family identification number."_s};
        locked += position.locked ? 1 : 0;
    }
    // All positions locked leaves nothing to pair; this also stops a design that gives zero
    // positions, since 0 equals 0.
    if (locked == positions)
        return ProceedStop{u"No Females to Optimize"_s,
                           u"There are no enabled female tags to optimize.\nPlease cancel this "
                           u"form and either deselect a mating-pair, choose a greater number of "
                           u"females, or record the mated pairs with 'Update Matings Table'."_s};
    int disabled = 0;
    for (int s = 0; s < input.males; ++s) {
        const ProceedMaleSlot slot = maleAt(input, s);
        if (slot.id.isEmpty())
            return ProceedStop{u"Missing Male"_s,
                               u"There is an empty space in the Male list.\nPlease either add a "
                               u"male or reselect the appropriate number of males."_s};
        disabled += slot.disabled() ? 1 : 0;
    }
    // In a group design one male covers k positions, otherwise one. With k = 3 in a group design,
    // 2 enabled males cover 6 open positions; in another design they cover only 2.
    const int perMale = design.isGroupDesign() ? k : 1;
    if ((input.males - disabled) * perMale < positions - locked)
        return ProceedStop{u"Not Enough Enabled Males"_s,
                           u"There must be at least as many enabled males as enabled females."_s};
    // The checks run in this order, and only the first failure is reported.
    return std::nullopt;
}

ProceedProposal ProceedAction::propose(const ProceedInput& input, const MatingBoard& board) const {
    const MatingDesign& design = input.design();
    const int k = design.malesPerFemale();
    const int positionsInUse = design.positions(input.females);
    const QLocale locale = localeOf(m_style);

    QList<PairingPosition> positions;
    // Positions are collected block by block in increasing row order, skipping locked ones. Each
    // carries its block's first female ID and its family ID with the prefix put before it. The
    // average loop below relies on that row order.
    for (int fb = 0; fb < positionsInUse; fb += k) {
        for (int r = fb; r < fb + k && r < positionsInUse; ++r) {
            const ProceedFemalePosition position = femaleAt(input, r);
            if (!position.locked)
                positions.append(
                    {input.familyIdPrefix + position.familyId, femaleAt(input, fb).id, r});
        }
    }
    QList<EnabledMale> males;
    // Enabled males keep their slot index, so the board can show the male's number as slot + 1.
    for (int s = 0; s < input.males; ++s) {
        const ProceedMaleSlot slot = maleAt(input, s);
        if (!slot.disabled())
            males.append({slot.id, s});
    }

    // One query for every candidate: a condition per pairing position (a female with two open
    // positions is named twice), then one per enabled male.
    QStringList femaleIds;
    QStringList maleIds;
    for (const PairingPosition& p : positions)
        femaleIds << p.femaleId;
    for (const EnabledMale& m : males)
        maleIds << m.id;
    const QString table = m_db.quoteName(m_settings.geneticsTable);
    const QString condition =
        m_db.caseInsensitiveEquals(table + u'.' + m_db.quoteName(m_settings.uniqueIdColumn.name));
    QStringList conditions;
    QVariantList values;
    // One placeholder per ID, females first, in the same order as femaleIds and maleIds, so values
    // bind one to one; a female named twice simply repeats her condition.
    for (const QString& id : femaleIds + maleIds) {
        conditions << condition;
        values << id;
    }
    const QString sql = u"SELECT "_s + table + u".* FROM "_s + table + u" WHERE ("_s +
                        conditions.join(u" OR "_s) + u')';
    const QList<DbRow> rows = m_db.query(sql, values);

    // A loci count that is not a whole number gives 0 through toInt.
    const GenotypeLayout layout{m_settings.lociCount.trimmed().toInt(),
                                m_settings.firstLocusColumn.position,
                                m_settings.uniqueIdColumn.position};
    // The genotypes are read below by pairing position and by enabled male, both counted from 1.
    const CandidateGenotypes genotypes = getAlleles(rows, layout, femaleIds, maleIds);
    QStringList populations; // the reference population of each pairing position
    for (const PairingPosition& p : positions)
        populations << femaleAt(input, p.index).population;
    const MetricMatrices matrices = metricMatricesOf(input.metric, genotypes, populations, layout);
    const DistanceMatrix& distances = matrices.distances;
    PairingResult result = input.optimize ? optimizePairing(design, input.females, distances)
                                          : naturalPairing(distances, k, design.isGroupDesign());
    if (input.metric != RelatednessMetric::SharedAlleles)
        applyRelatedness(result, matrices.relatedness);
    if (result.positions() != positions.size())
        throw std::runtime_error("these numbers of females and males allow no pairing");

    QString optimized = u"NO"_s;
    if (input.optimize)
        optimized =
            lockedPositions(input) > 0 && disabledMales(input) > 0 ? u"REOPTIMIZED"_s : u"YES"_s;

    const FlagValues& flags = m_flags.values();
    // Thresholds calculated with another metric mean nothing for this one.
    const bool thresholdsFit = input.thresholdsMetric == input.metric;
    const PopulationThresholds noThresholds;
    const PairWarnings warnings(flags, thresholdsFit ? m_popRelVals : noThresholds, m_settings,
                                &m_db, m_style);
    const auto femaleLoci = [&](int p) { return genotypes.females[std::size_t(p - 1)].scoredLoci; };
    const auto maleLoci = [&](int m) { return genotypes.males[std::size_t(m - 1)].scoredLoci; };
    // The female (pairing position p) and male (enabled male m) values of a pair on the board.
    const auto pairValues = [&](int p, int m, float relatedness) {
        const PairingPosition& position = positions.at(p - 1);
        const ProceedFemalePosition female = femaleAt(input, position.index);
        const EnabledMale& male = males.at(m - 1);
        const ProceedMaleSlot slot = maleAt(input, male.slot);
        BoardPair pair;
        pair.femaleId = position.femaleId;
        pair.maleId = male.id;
        pair.relatedness =
            relatednessText(relatedness, femaleLoci(p) > 0 && maleLoci(m) > 0, locale);
        pair.femaleLoci = QString::number(femaleLoci(p));
        pair.maleLoci = QString::number(maleLoci(m));
        pair.femalePop = female.population;
        pair.malePop = slot.population;
        pair.femaleCohort = QString::number(female.cohort);
        pair.maleCohort = QString::number(slot.cohort);
        return pair;
    };

    ProceedProposal proposal;
    if (!thresholdsFit && flags.percentileWarning)
        proposal.thresholdsNotice =
            MetricSettings{input.metric, input.thresholdsMetric}.thresholdsMismatchText();
    proposal.earlierMatingsNotice = warnings.earlierMatingsOffText();
    QStringList withoutThreshold; // populations of females that had no threshold row to test
    proposal.rowsInUse = positionsInUse;
    proposal.design = design.name();
    proposal.metric = RelatednessMetrics::displayName(input.metric);
    for (int p = 1; p <= result.positions(); ++p) {
        const auto i = std::size_t(p - 1);
        // The row stays at position p's board row but shows the family ID and female of position s
        // with male c. The natural columns keep position p with its natural male n.
        const int s = result.shownPosition[i];
        const int c = result.chosenMale[i];
        const int n = result.naturalMale[i];
        ProposedRow row;
        row.row = positions.at(p - 1).index;
        row.values.familyId = positions.at(s - 1).familyId;
        row.values.maleNumber = QString::number(males.at(c - 1).slot + 1);
        row.values.shown = pairValues(s, c, result.pairRelatedness[i]);
        row.values.natural = pairValues(p, n, matrices.relatedness.at(p - 1, n - 1));
        row.values.optimized = optimized;

        const ProceedFemalePosition female = femaleAt(input, positions.at(s - 1).index);
        const ProceedMaleSlot male = maleAt(input, males.at(c - 1).slot);
        // Warnings are tested on the shown pair, with the female data of position s and the slot
        // data of male c.
        const WarningPair pair{
            row.values.shown.femaleId, row.values.shown.maleId, femaleLoci(s), maleLoci(c),
            female.population,         male.population,         female.cohort, male.cohort,
            result.pairRelatedness[i]};
        row.warnings = warnings.messages(pair);
        if (thresholdsFit && warnings.lacksThreshold(pair)) {
            const QString population = warnings.thresholdPopulation(pair);
            // Each population is listed once, whatever its letter case.
            if (!withoutThreshold.contains(population, Qt::CaseInsensitive))
                withoutThreshold << population;
        }
        row.values.flagText = PairWarnings::flagText(row.warnings);
        proposal.rows.append(row);
    }

    // withoutThreshold fills only while the thresholds fit, so this never replaces a mismatch
    // notice set above.
    if (!withoutThreshold.isEmpty())
        proposal.thresholdsNotice = PairWarnings::missingThresholdsText(withoutThreshold);

    // The average over the rows in use whose female and male are both scored, rows kept from an
    // earlier Proceed included.
    float sum = 0.0f;
    int counted = 0;
    qsizetype next = 0;
    // Rows are walked in board order. Since proposal.rows ascend by row, next moves forward as
    // matching rows are met, and every other row in use takes the pair already on the board. With
    // four rows in use and row 1 locked, rows 0, 2 and 3 come from the proposal and row 1 from the
    // board.
    for (int r = 0; r < positionsInUse && r < MatingBoard::rowCount; ++r) {
        const BoardPair* pair = &board.row(r).shown;
        if (next < proposal.rows.size() && proposal.rows.at(next).row == r)
            pair = &proposal.rows.at(next++).values.shown;
        // A pair without an estimate ("NA") has no value to average.
        if (pair->femaleLoci.toInt() > 0 && pair->maleLoci.toInt() > 0 &&
            pair->relatedness != u"NA"_s) {
            sum += relatednessValue(pair->relatedness, locale);
            ++counted;
        }
    }
    // With no counted row the average is passed as not estimated instead of dividing by zero.
    proposal.average = relatednessText(counted > 0 ? sum / static_cast<float>(counted) : 0.0f,
                                       counted > 0, locale);
    return proposal;
}

AlleleFrequencies ProceedAction::readFrequencies(const QString& population,
                                                 const GenotypeLayout& layout) const {
    QString sql = u"SELECT * FROM "_s + m_db.quoteName(m_settings.geneticsTable);
    QVariantList values;
    // An empty population reads the whole table as the reference.
    if (!population.isEmpty()) {
        sql += u" WHERE "_s +
               m_db.caseInsensitiveEquals(m_db.quoteName(m_settings.populationColumn.name));
        values << population;
    }
    return AlleleFrequencies::fromRows(m_db.query(sql, values), layout);
}

MetricMatrices ProceedAction::metricMatricesOf(RelatednessMetric metric,
                                               const CandidateGenotypes& genotypes,
                                               const QStringList& populations,
                                               const GenotypeLayout& layout) const {
    if (!RelatednessMetrics::usesAlleleFrequencies(metric))
        return metricMatrices(metric, genotypes, nullptr);

    // The database as far as its genetics table goes, and that table's version.
    const QString database =
        QStringList{m_db.location(), m_settings.geneticsTable,
                    m_settings.usePopulation ? m_settings.populationColumn.name : QString(),
                    QString::number(layout.lociCount), QString::number(layout.firstLocusColumn)}
            .join(u'\n');
    // Any change to the settings above gives another cache key, and any change to the table gives
    // another version.
    const QString version = MatingDatabase::writeVersion(m_settings.geneticsTable) + u'/' +
                            m_db.dataVersion(m_settings.geneticsTable);

    // The positions grouped by the female's population, letter case ignored; without a
    // population column (or a female without a population) the whole table is the reference.
    QMap<QString, std::vector<int>> groups;
    QHash<QString, QString> spelling;
    for (int p = 0; p < populations.size(); ++p) {
        // Without a population column every position falls in the empty group and shares one
        // frequency set.
        const QString population = m_settings.usePopulation ? populations.at(p) : QString();
        groups[population.toCaseFolded()].push_back(p);
        // For each folded name, the spelling inserted last is the one queried, and the query
        // ignores case. "North" and "north" form one group, read as "north".
        spelling.insert(population.toCaseFolded(), population);
    }

    const int nF = static_cast<int>(genotypes.females.size());
    const int nM = static_cast<int>(genotypes.males.size());
    MetricMatrices all{DistanceMatrix(nF, nM), DistanceMatrix(nF, nM)};
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString population = spelling.value(it.key());
        const auto frequencies = frequencyCache().frequencies(
            database, population, version, [&] { return readFrequencies(population, layout); });
        CandidateGenotypes group;
        // Each group is measured against all males but only its own females, and its matrix rows
        // are copied back to the positions' original indices.
        group.males = genotypes.males;
        for (int p : it.value())
            group.females.push_back(genotypes.females[std::size_t(p)]);
        const MetricMatrices part = metricMatrices(metric, group, frequencies.get());
        for (std::size_t g = 0; g < it.value().size(); ++g) {
            for (int m = 0; m < nM; ++m) {
                all.distances.set(it.value()[g], m, part.distances.at(int(g), m));
                all.relatedness.set(it.value()[g], m, part.relatedness.at(int(g), m));
            }
        }
    }
    return all;
}

void ProceedAction::apply(const ProceedProposal& proposal, MatingBoard& board) {
    // Only proposed rows are refilled; locked rows keep what the board shows, and rows from
    // rowsInUse on are hidden.
    for (const ProposedRow& row : proposal.rows)
        board.fillRow(row.row, row.values);
    board.hideRowsFrom(proposal.rowsInUse);
    board.setAverage(proposal.average);
    board.setMatingDesign(proposal.design);
    board.setMetric(proposal.metric);
}

bool ProceedAction::confirmDisableOptimization(Prompter& prompter) {
    return prompter.askYesNo(u"Disable Optimization"_s,
                             u"Confirm that you want to disable mating optimization"_s);
}

ProceedAction::Ending ProceedAction::run(const ProceedInput& input, MatingBoard& board,
                                         Prompter& prompter) const {
    if (const auto stop = check(input)) {
        prompter.inform(stop->title, stop->text);
        return Ending::Stopped;
    }
    QString error;
    ProceedProposal proposal;
    {
        // The busy guard ends with this block, so every message below is shown after it.
        const BusyGuard busy(prompter);
        try {
            proposal = propose(input, board);
        } catch (const DatabaseError& e) {
            error = e.report();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        prompter.inform(u"Error"_s, error, Prompter::Icon::Critical);
        return Ending::Failed;
    }
    // The notices only inform; they are shown before the board changes, and the proposal is
    // applied regardless.
    if (!proposal.thresholdsNotice.isEmpty())
        prompter.inform(MetricSettings::thresholdsMismatchTitle(), proposal.thresholdsNotice);
    if (!proposal.earlierMatingsNotice.isEmpty())
        prompter.inform(PairWarnings::earlierMatingsOffTitle(), proposal.earlierMatingsNotice);
    apply(proposal, board);
    return Ending::Done;
}
