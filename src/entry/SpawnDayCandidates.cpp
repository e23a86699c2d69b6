/*
 * Backs the spawn-day plan screen. readSpawnDayCandidates reads each genetics-table animal once
 * into a SpawnDayCandidate, and SpawnDayFilter narrows that list. scannedSide places a scanned ID
 * in the female or male list by the sex read. DayPlanSheet lays out a SpawnDayPlan as a printable
 * ReportDocument. scannedSide searches only the list readSpawnDayCandidates returned, so that list
 * has to be read first.
 */
#include "entry/SpawnDayCandidates.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/CurrentIdLookup.h"
#include "entry/SpawnDayPlanner.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

bool SpawnDayFilter::matches(const SpawnDayCandidate& c) const {
    // A criterion narrows the list only when it is set. Sex and cohort must match exactly,
    // population ignores case, and a flag of only spaces counts as no flag.
    return (sex.isEmpty() || c.sex == sex) &&
           (population.isEmpty() || c.population.compare(population, Qt::CaseInsensitive) == 0) &&
           (cohort.isEmpty() || c.cohort == cohort) && (!withoutFlag || c.flag.trimmed().isEmpty());
}

QList<SpawnDayCandidate> readSpawnDayCandidates(const MatingDatabase& db,
                                                const DatabaseSettings& s) {
    QStringList names{s.uniqueIdColumn.name, s.sexColumn.name};
    // A column that is switched off is selected as NULL, so positions 2 to 4 stay fixed and text()
    // below turns them into empty strings.
    names << (s.usePopulation ? s.populationColumn.name : QString());
    names << (s.useCohort ? s.cohortColumn.name : QString());
    names << (s.useFlag ? s.flagColumn.name : QString());
    QStringList selected;
    for (const QString& n : names)
        selected << (n.isEmpty() ? u"NULL"_s : db.quoteName(n));
    const QList<DbRow> rows = db.query(u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(
        selected.join(u", "_s), db.quoteName(s.geneticsTable), db.storageOrder()));
    QList<SpawnDayCandidate> candidates;
    QSet<QString> seen;
    for (const DbRow& row : rows) {
        const QString id = row.value(0).toString().trimmed();
        // Blank IDs are skipped. Duplicates are found in upper case, so the first record in
        // storage order wins. The stored ID is upper case too, so scannedSide must be given an
        // upper-case ID.
        if (id.isEmpty() || seen.contains(id.toUpper()))
            continue;
        seen.insert(id.toUpper());
        const auto text = [&](int c) {
            return row.value(c).isNull() ? QString() : row.value(c).toString();
        };
        candidates.append({id.toUpper(), sexDisplay(row.value(1)), text(2), text(3), text(4)});
    }
    return candidates;
}

ScannedSide scannedSide(const QList<SpawnDayCandidate>& candidates, const QString& id) {
    const auto found =
        std::find_if(candidates.cbegin(), candidates.cend(),
                     [&](const SpawnDayCandidate& candidate) { return candidate.id == id; });
    if (found == candidates.cend())
        return ScannedSide::NotInTable;
    if (found->sex == u"Female"_s)
        return ScannedSide::Females;
    if (found->sex == u"Male"_s)
        return ScannedSide::Males;
    // Any sex text other than the two displayed words, empty included, makes the scanned animal's
    // sex unknown.
    return ScannedSide::SexUnknown;
}

ReportDocument DayPlanSheet::build(const SpawnDayPlan& plan, const QString& databaseName,
                                   const QDateTime& printedAt) {
    ReportDocument d;
    d.title = u"Spawn Day Plan"_s;
    d.header = {
        {u"Database"_s, databaseName},
        {u"Printed"_s, printedAt.toString(u"MM/dd/yyyy HH:mm:ss"_s)},
        {u"Design"_s, plan.design},
        {u"Metric"_s, plan.metric},
    };
    d.columns = {{u"Group"_s},    {u"Female"_s},     {u"F Pop"_s},    {u"F Cohort"_s},
                 {u"Male"_s},     {u"M Pop"_s},      {u"M Cohort"_s}, {u"Relatedness"_s},
                 {u"Warnings"_s}, {u"Mated"_s, true}};
    for (const PlannedPair& p : plan.pairs) {
        d.rows.append({QString::number(p.group), p.pair.femaleId, p.pair.femalePop,
                       p.pair.femaleCohort, p.pair.maleId, p.pair.malePop, p.pair.maleCohort,
                       p.pair.relatedness, p.warnings.join(u'\n'), QString()});
    }
    QStringList unplaced;
    for (const UnplacedAnimal& u : plan.unplaced)
        unplaced << u"%1 (%2)"_s.arg(u.id, u.reason);
    d.footer = {{u"Mean relatedness"_s, plan.meanRelatedness}, {u"Objective"_s, plan.objective}};
    // The gap line appears only when the plan is not proven optimal, and the unplaced line only
    // when some animal was left out. Each unplaced animal takes its own line as "ID (reason)".
    if (!plan.provenOptimal)
        d.footer.append({u"Gap"_s, plan.gap});
    if (!unplaced.isEmpty())
        d.footer.append({u"Unplaced"_s, unplaced.join(u'\n')});
    return d;
}
