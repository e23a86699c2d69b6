/*
 * Turns a spawn-day request into a plan and then into board rows. check refuses bad requests. plan
 * reads each animal's record and genotype and scores every female-male pair through
 * ProceedAction::metricMatricesOf. It then forbids pairs to avoid, calls planSpawnDay and gives
 * each planned pair its text and warnings. boardProposal takes whole groups that fit the board for
 * ProceedAction::apply, and removeSentPairs drops them afterwards so the next proposal starts at
 * the pairs still left. Relatedness travels as locale-formatted text, which meanOf parses back to
 * average it.
 */
#include "entry/SpawnDayPlanner.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/Cohort.h"
#include "entry/CurrentIdLookup.h"
#include "files/NumberText.h"
#include "pairing/Genotypes.h"
#include "pairing/MatingDesign.h"
#include "pairing/Relatedness.h"
#include "warnings/FlagSettings.h"
#include "warnings/MetricSettings.h"
#include "warnings/PopulationThresholds.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// What a planned animal brings: its record as the Individual Input screen reads it.
struct Animal {
    QString id;
    QString population;
    int cohort = 0;
};

// The objective and gap arrive as integer thousandths; 1234 becomes "1.234".
QString thousandthsText(std::int64_t thousandths) {
    return QString::number(static_cast<double>(thousandths) / 1000.0, 'f', 3);
}

// k is the design's males per female and is used only for the PartlyPlaced count. For example,
// placedMales 1 with k 2 reads "only 1 of 2 males".
QString reasonText(const DayPlanLeftOut& out, int k) {
    switch (out.reason) {
    case LeftOutReason::NotNeeded:
        return u"not needed: the plan is complete without this male"_s;
    case LeftOutReason::EveryMateAvoided:
        return out.female ? u"every pair with a male is avoided"_s
                          : u"every pair with a female is avoided"_s;
    case LeftOutReason::MatesTaken:
        return out.female ? u"the males she may be paired with are placed with other females"_s
                          : u"the females he may be paired with are placed with other males"_s;
    case LeftOutReason::GroupIncomplete:
        return u"no whole group can be formed with the animals left"_s;
    case LeftOutReason::PartlyPlaced:
        return u"only %1 of %2 males: the others are avoided or placed with other females"_s
            .arg(out.placedMales)
            .arg(k);
    }
    return {};
}

// The mean relatedness of pairs as the board's average takes it: the pairs whose animals are
// both scored and that have a value, summed in 32 bits in row order.
QString meanOf(const QList<PlannedPair>& pairs, qsizetype count, const QLocale& locale) {
    float sum = 0.0f;
    int counted = 0;
    for (qsizetype i = 0; i < count && i < pairs.size(); ++i) {
        const BoardPair& p = pairs.at(i).pair;
        // A pair counts only when both loci counts parse as positive and the text is not "NA".
        // count limits the mean to the first rows, which is what boardProposal needs.
        if (p.femaleLoci.toInt() > 0 && p.maleLoci.toInt() > 0 && p.relatedness != u"NA"_s) {
            bool ok = false;
            // The text was written in `locale`. If it does not parse there, the C locale is tried,
            // and a failure there too adds 0 while the pair is still counted.
            const float value = locale.toFloat(p.relatedness, &ok);
            sum += ok ? value : QLocale::c().toFloat(p.relatedness);
            ++counted;
        }
    }
    // The division happens only when at least one pair was counted; otherwise 0 is passed with the
    // flag false.
    return relatednessText(counted > 0 ? sum / static_cast<float>(counted) : 0.0f, counted > 0,
                           locale);
}

} // namespace

// Words match exactly after trimming, so case matters, and an empty part (as in "a,,b" or an empty
// text) is reported as unknown. out is written only when every word is known.
std::optional<QString> PlanAvoidance::parse(const QString& text, PlanAvoidance* out) {
    PlanAvoidance avoid;
    for (const QString& part : text.split(u',')) {
        const QString word = part.trimmed();
        if (word == u"earlier-mates"_s)
            avoid.earlierMates = true;
        else if (word == u"threshold"_s)
            avoid.threshold = true;
        else if (word == u"population"_s)
            avoid.population = true;
        else if (word == u"cohort"_s)
            avoid.cohort = true;
        else
            return u"--avoid: unknown warning \"%1\"; the warnings to avoid are earlier-mates, "
                   u"threshold, population and cohort"_s.arg(word);
    }
    *out = avoid;
    return std::nullopt;
}

int SpawnDayPlan::pairsForBoard() const {
    int rows = 0;
    qsizetype i = 0;
    // Walks the pairs group by group, relying on each group's pairs sitting together. It stops
    // before the first group that would take the total past MatingBoard::rowCount, so a group is
    // never split. With groups of 4, 4 and 4 and ten rows, 8 pairs are taken.
    while (i < pairs.size()) {
        qsizetype end = i;
        while (end < pairs.size() && pairs.at(end).group == pairs.at(i).group)
            ++end;
        if (rows + (end - i) > MatingBoard::rowCount)
            break;
        rows += int(end - i);
        i = end;
    }
    return rows;
}

SpawnDayPlanner::SpawnDayPlanner(MatingDatabase& db, const DatabaseSettings& settings,
                                 const FlagSettings& flags, const PopulationThresholds& popRelVals,
                                 PairWarnings::Style style)
    : m_db(db)
    , m_settings(settings)
    , m_flags(flags)
    , m_popRelVals(popRelVals)
    , m_style(style) {}

std::optional<SpawnDayRefusal> SpawnDayPlanner::check(const SpawnDayRequest& request) const {
    const MatingDesign& design = *request.design;
    // Refusals come in a fixed order: an ID on both lists, then an empty side, then the design's
    // number check, then the database checks. The first that applies is returned.
    for (const QString& id : request.females) {
        if (request.males.contains(id))
            return SpawnDayRefusal{u"%1 is listed as a female and as a male"_s.arg(id)};
    }
    const auto females = int(request.females.size());
    const auto males = int(request.males.size());
    if (females == 0 || males == 0)
        return SpawnDayRefusal{u"a plan needs at least one female and one male"_s};
    if (const auto message = design.checkNumbers(females, males))
        return SpawnDayRefusal{*message};
    QStringList unknown;
    // Unknown IDs are gathered and named together. An invalid cohort, though, returns at once,
    // before any unknown IDs found so far are reported.
    for (const QString& id : request.females + request.males) {
        const GeneticsRecord record = readGeneticsRecord(m_db, m_settings, id);
        if (record.records == 0) {
            unknown << id;
            continue;
        }
        if (!Cohort::forSlot(cohortText(m_settings, record)))
            return SpawnDayRefusal{id + u": "_s + Cohort::invalidText()};
    }
    if (!unknown.isEmpty())
        return SpawnDayRefusal{u"not in the genetics table: "_s + unknown.join(u", "_s)};
    return std::nullopt;
}

SpawnDayPlan SpawnDayPlanner::plan(const SpawnDayRequest& request) const {
    const MatingDesign& design = *request.design;
    // The Portable style formats numbers in the C locale and the other style in the user's locale;
    // meanOf reads the texts back with the same locale.
    const QLocale locale = m_style == PairWarnings::Style::Portable ? QLocale::c() : QLocale();
    const auto readAnimal = [&](const QString& id) {
        const GeneticsRecord record = readGeneticsRecord(m_db, m_settings, id);
        // A cohort that does not parse becomes 0; check() has already refused such animals.
        return Animal{id, populationText(m_settings, record),
                      Cohort::forSlot(cohortText(m_settings, record)).value_or(0)};
    };
    QList<Animal> females;
    QList<Animal> males;
    for (const QString& id : request.females)
        females << readAnimal(id);
    for (const QString& id : request.males)
        males << readAnimal(id);

    // Every animal's first row in the table's order, as the lookup reads it.
    const GenotypeLayout layout{m_settings.lociCount.trimmed().toInt(),
                                m_settings.firstLocusColumn.position,
                                m_settings.uniqueIdColumn.position};
    // One scan of the whole table stands in for a query per animal. rowOf keeps, under the
    // upper-case ID, the first row that matches a wanted animal; rows too short to hold the ID
    // column are skipped.
    QHash<QString, DbRow> rowOf;
    QSet<QString> wanted;
    for (const QString& id : request.females + request.males)
        wanted.insert(id.toUpper());
    const QString table = m_db.quoteName(m_settings.geneticsTable);
    for (const DbRow& row :
         m_db.query(u"SELECT * FROM "_s + table + u" ORDER BY "_s + m_db.storageOrder())) {
        if (layout.uniqueIdColumn >= row.size())
            continue;
        const QString key = row.at(layout.uniqueIdColumn).toString().toUpper();
        if (wanted.contains(key) && !rowOf.contains(key))
            rowOf.insert(key, row);
    }
    // An animal without a row is passed an empty row list. Its genotype is taken as the first
    // female entry whatever its sex, because only the genotype is wanted.
    const auto genotypeOf = [&](const QString& id) {
        const DbRow row = rowOf.value(id.toUpper());
        QList<QVariantList> rows;
        if (!row.isEmpty())
            rows.append(row);
        return getAlleles(rows, layout, {id}, {}).females.front();
    };
    CandidateGenotypes genotypes;
    QStringList populations;
    for (const Animal& f : females) {
        genotypes.females.push_back(genotypeOf(f.id));
        populations << f.population;
    }
    for (const Animal& m : males)
        genotypes.males.push_back(genotypeOf(m.id));

    // The board's distances and relatedness, one row per female.
    const ProceedAction scoring(m_db, m_settings, m_flags, m_popRelVals, m_style);
    // Reusing ProceedAction's scoring makes the plan's distances and relatedness the same as
    // Proceed's for the same animals.
    const MetricMatrices matrices =
        scoring.metricMatricesOf(request.metric, genotypes, populations, layout);

    // Thresholds count only when they were calculated with the request's metric. An unset
    // thresholdsMetric never equals it, so the warnings are built with an empty
    // PopulationThresholds instead.
    const bool thresholdsFit = request.thresholdsMetric == request.metric;
    const PopulationThresholds noThresholds;
    const PairWarnings warnings(m_flags.values(), thresholdsFit ? m_popRelVals : noThresholds,
                                m_settings, &m_db, m_style);
    SpawnDayPlan result;
    result.design = design.name();
    result.metric = RelatednessMetrics::displayName(request.metric);
    // Gathers what PairWarnings needs for female index f and male index m; the indexes follow the
    // request's lists.
    const auto warningPair = [&](int f, int m) {
        const Genotype& fg = genotypes.females[std::size_t(f)];
        const Genotype& mg = genotypes.males[std::size_t(m)];
        return WarningPair{
            females.at(f).id,     males.at(m).id,           fg.scoredLoci,
            mg.scoredLoci,        females.at(f).population, males.at(m).population,
            females.at(f).cohort, males.at(m).cohort,       matrices.relatedness.at(f, m)};
    };

    const int nF = int(females.size());
    const int nM = int(males.size());
    // allowed stays empty when nothing is avoided. Otherwise it is a row-major nF by nM grid with
    // cell f*nM+m, so female 1 and male 2 with 3 males is cell 5.
    std::vector<bool> allowed;
    if (request.avoid.any()) {
        allowed.assign(std::size_t(nF) * std::size_t(nM), true);
        QSet<QString> earlier;
        if (request.avoid.earlierMates) {
            // When the matings table cannot be looked up, earlier stays empty, so no pair is
            // forbidden for earlier matings, and a notice says so.
            if (warnings.canLookUpEarlierMatings())
                earlier = warnings.earlierMates();
            else
                result.notices << u"Earlier mates were not avoided: the matings table and its "
                                  u"dam ID, sire ID and date columns are not all chosen."_s;
        }
        // The loop below still tests exceedsThreshold, but against the empty thresholds chosen
        // above.
        if (request.avoid.threshold && !thresholdsFit)
            result.notices << u"Pairs over the threshold were not avoided: the thresholds were "
                              u"calculated with another metric."_s;
        for (int f = 0; f < nF; ++f) {
            for (int m = 0; m < nM; ++m) {
                const WarningPair pair = warningPair(f, m);
                const bool forbidden =
                    (request.avoid.earlierMates &&
                     earlier.contains(PairWarnings::earlierMatesKey(pair.femaleId, pair.maleId))) ||
                    (request.avoid.threshold && warnings.exceedsThreshold(pair)) ||
                    (request.avoid.population && warnings.differentPopulations(pair)) ||
                    (request.avoid.cohort && warnings.differentCohorts(pair));
                if (forbidden)
                    allowed[std::size_t(f) * std::size_t(nM) + std::size_t(m)] = false;
            }
        }
    }
    // This notice is added whether or not earlier mates are avoided; simplified() folds its line
    // breaks and runs of spaces into single spaces.
    if (const QString off = warnings.earlierMatingsOffText(); !off.isEmpty())
        result.notices << off.simplified();

    // The planning uses the distance matrix. The relatedness matrix feeds only the warnings and
    // the values shown.
    const DayPlan plan = planSpawnDay(design, matrices.distances, allowed, request.limits);
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        for (const auto& [f, m] : plan.groups[g].pairs) {
            const WarningPair w = warningPair(f, m);
            PlannedPair planned;
            // Groups are numbered from 1 in the order planSpawnDay returns them, and their pairs
            // are appended in that order, which pairsForBoard relies on.
            planned.group = int(g) + 1;
            BoardPair& p = planned.pair;
            p.femaleId = w.femaleId;
            p.maleId = w.maleId;
            // Relatedness shows as a number only when both animals have scored loci; meanOf tests
            // the same loci counts.
            p.relatedness =
                relatednessText(w.relatedness, w.femaleLoci > 0 && w.maleLoci > 0, locale);
            p.femaleLoci = QString::number(w.femaleLoci);
            p.maleLoci = QString::number(w.maleLoci);
            p.femalePop = w.femalePopulation;
            p.malePop = w.malePopulation;
            p.femaleCohort = QString::number(w.femaleCohort);
            p.maleCohort = QString::number(w.maleCohort);
            planned.warnings = warnings.messages(w);
            result.pairs << planned;
        }
    }
    for (const DayPlanLeftOut& out : plan.leftOut) {
        // out.index points into the females list or the males list, as out.female says.
        result.unplaced << UnplacedAnimal{out.female ? females.at(out.index).id
                                                     : males.at(out.index).id,
                                          out.female, reasonText(out, design.malesPerFemale())};
    }
    result.objective = thousandthsText(plan.objectiveThousandths);
    // This mean covers every pair; boardProposal works out its own over the rows it sends.
    result.meanRelatedness = meanOf(result.pairs, result.pairs.size(), locale);
    result.provenOptimal = plan.provenOptimal;
    if (!plan.provenOptimal)
        result.gap = thousandthsText(plan.gapThousandths);
    return result;
}

ProceedProposal SpawnDayPlanner::boardProposal(const SpawnDayPlan& plan) {
    ProceedProposal proposal;
    // Only whole groups that fit the board are taken; the rest stay in the plan for a later call
    // after removeSentPairs.
    const int count = plan.pairsForBoard();
    QStringList males;
    for (int r = 0; r < count; ++r) {
        const PlannedPair& planned = plan.pairs.at(r);
        if (!males.contains(planned.pair.maleId))
            males << planned.pair.maleId;
        ProposedRow row;
        row.row = r;
        row.values.familyId = QString::number(r + 1);
        // Male numbers follow first appearance: males A, B, A in rows 1 to 3 get the numbers 1, 2,
        // 1.
        row.values.maleNumber = QString::number(males.indexOf(planned.pair.maleId) + 1);
        row.values.shown = planned.pair;
        row.values.natural = planned.pair;
        row.values.optimized = u"YES"_s;
        row.values.flagText = PairWarnings::flagText(planned.warnings);
        row.warnings = planned.warnings;
        proposal.rows << row;
    }
    proposal.rowsInUse = count;
    // The board's average is read with the user's locale whatever the planner's style, and covers
    // only the first count pairs.
    proposal.average = meanOf(plan.pairs, count, QLocale());
    proposal.design = plan.design;
    proposal.metric = plan.metric;
    return proposal;
}

void SpawnDayPlanner::removeSentPairs(SpawnDayPlan* plan, int sent) {
    // A sent count larger than the plan is clamped to its size. The remaining pairs keep their
    // group numbers.
    plan->pairs.remove(0, std::min<qsizetype>(sent, plan->pairs.size()));
    plan->meanRelatedness = meanOf(plan->pairs, plan->pairs.size(), QLocale());
}
