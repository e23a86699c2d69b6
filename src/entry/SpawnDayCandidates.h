#pragma once

#include "board/ReportDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

class DatabaseSettings;
class MatingDatabase;
struct SpawnDayPlan;

// An animal of the genetics table that may be ripe on the day, as the plan screen lists it.
struct SpawnDayCandidate {
    QString id;
    QString sex; // "Female", "Male" or empty, as the Individual Input screen shows it
    QString population;
    QString cohort;
    QString flag;
};

// What the plan screen's list is narrowed to; an empty text matches everything.
struct SpawnDayFilter {
    QString sex;
    QString population;
    QString cohort;
    bool withoutFlag = false;

    // Populations compare without regard to letter case, as everywhere.
    bool matches(const SpawnDayCandidate& candidate) const;
};

// Every animal of the genetics table, each ID once (its first record in the table's order).
// Throws DatabaseError.
QList<SpawnDayCandidate> readSpawnDayCandidates(const MatingDatabase& db,
                                                const DatabaseSettings& settings);

// Which list of ripe animals a scanned ID joins: the animal's sex in the genetics table decides.
enum class ScannedSide { Females, Males, NotInTable, SexUnknown };
ScannedSide scannedSide(const QList<SpawnDayCandidate>& candidates, const QString& id);

// The day's plan as a printed sheet, like the board's: one row a pair with a box to tick when
// mated, then the mean, the objective and the animals left out.
namespace DayPlanSheet {

ReportDocument build(const SpawnDayPlan& plan, const QString& databaseName,
                     const QDateTime& printedAt);

} // namespace DayPlanSheet
