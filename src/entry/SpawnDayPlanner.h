#pragma once

#include "board/MatingBoard.h"
#include "entry/ProceedAction.h"
#include "pairing/DayPlanner.h"
#include "pairing/RelatednessMetric.h"
#include "warnings/PairWarnings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseSettings;
class FlagSettings;
class MatingDatabase;
class MatingDesign;
class PopulationThresholds;

// The board warnings a day's plan may be told to avoid: a pair that would carry one is not
// planned, whatever the warning settings say.
struct PlanAvoidance {
    bool earlierMates = false;
    bool threshold = false;
    bool population = false;
    bool cohort = false;

    bool any() const { return earlierMates || threshold || population || cohort; }
    // The words of --avoid: "earlier-mates", "threshold", "population", "cohort", separated by
    // commas. The problem with the text, or nothing.
    static std::optional<QString> parse(const QString& text, PlanAvoidance* out);
};

// What the day is planned from: the ripe animals (IDs in upper case, none twice), the design and
// the metric, as the board takes them.
struct SpawnDayRequest {
    QStringList females;
    QStringList males;
    const MatingDesign* design = nullptr;
    RelatednessMetric metric = RelatednessMetrics::defaultMetric;
    // The metric the population thresholds were calculated with; they are used only for `metric`.
    std::optional<RelatednessMetric> thresholdsMetric;
    PlanAvoidance avoid;
    DayPlanLimits limits;
};

// One planned pair as the board would show it.
struct PlannedPair {
    int group = 0; // 1-based
    BoardPair pair;
    QStringList warnings;
};

struct UnplacedAnimal {
    QString id;
    bool female = true;
    QString reason;
};

// The day's plan, ready to print or show.
struct SpawnDayPlan {
    QString design;
    QString metric; // display name
    QList<PlannedPair> pairs;
    QList<UnplacedAnimal> unplaced;
    QString objective;       // the sum of the pairs' distances, "0.000"
    QString meanRelatedness; // "0.000" or "NA", over the pairs whose animals are both scored
    bool provenOptimal = true;
    QString gap; // "0.000" when not proven optimal
    // Said once: warnings that could not be tested or avoided, and why.
    QStringList notices;

    // The next pairs for the board: whole groups, at most ten rows.
    int pairsForBoard() const;
};

// A request the planner refuses: one line.
struct SpawnDayRefusal {
    QString message;
};

// Plans a whole spawn day on the configured database: reads every animal's record and genotype
// as Proceed does, scores every pair with the board's metric and distances, forbids the pairs
// that would carry the warnings to avoid, plans the day (planSpawnDay) and gives each planned pair
// the board's warnings.
class SpawnDayPlanner {
public:
    SpawnDayPlanner(MatingDatabase& db, const DatabaseSettings& settings, const FlagSettings& flags,
                    const PopulationThresholds& popRelVals,
                    PairWarnings::Style style = PairWarnings::Style::Operator);

    // The refusals: too few males or numbers the design cannot use (Proceed's check), IDs not in
    // the genetics table (named), a cohort the screens would refuse. Throws DatabaseError.
    std::optional<SpawnDayRefusal> check(const SpawnDayRequest& request) const;
    // The plan of a request that passed check(). Throws DatabaseError.
    SpawnDayPlan plan(const SpawnDayRequest& request) const;

    // The plan's next pairs (pairsForBoard) as Proceed would write them to the board: family
    // IDs 1, 2, ..., the average over them, the design and the metric; for ProceedAction::apply.
    static ProceedProposal boardProposal(const SpawnDayPlan& plan);
    // Takes the pairs sent to the board out of the plan, and the mean with them.
    static void removeSentPairs(SpawnDayPlan* plan, int sent);

private:
    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    const FlagSettings& m_flags;
    const PopulationThresholds& m_popRelVals;
    PairWarnings::Style m_style;
};
