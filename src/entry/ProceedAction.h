#pragma once

#include "board/MatingBoard.h"
#include "entry/ProceedInput.h"
#include "pairing/RelatednessEstimators.h"
#include "warnings/PairWarnings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseSettings;
class FlagSettings;
class MatingDatabase;
class PopulationThresholds;
class Prompter;

// Why Proceed stopped before touching anything: the title and text of the message it shows.
struct ProceedStop {
    QString title;
    QString text;
};

// One board row that Proceed fills, with its warnings one by one.
struct ProposedRow {
    int row = 0;
    BoardRow values;
    QStringList warnings;
};

// What Proceed writes to the board, worked out in full before the first row is written.
struct ProceedProposal {
    QList<ProposedRow> rows; // the rows of the pairing positions, in row order
    int rowsInUse = 0;       // the female positions in use; later rows are hidden
    QString average;         // "0.000" text or "NA"
    QString design;          // "1 to 1", ...
    QString metric;          // the display name of the metric the rows were computed with
    // Shown once before the board is filled: the thresholds were calculated with another metric
    // and the percentile warning was left out, or some females' populations have no threshold.
    // Empty otherwise.
    QString thresholdsNotice;
    // Shown once too: the earlier-matings warning is on but cannot be looked up, and why.
    QString earlierMatingsNotice;
};

// The Proceed button of the Individual Input screen: checks the candidate slots, reads the
// genotypes of every candidate in one query, pairs the females and males that are not already
// mated (searching for the least related pairing, or keeping them as entered), works out each
// pair's warnings and then writes the board rows, the average and the design.
class ProceedAction {
public:
    enum class Ending {
        Done,    // the board holds the new pairs; the screen hides itself
        Stopped, // an input message was shown; nothing changed
        Failed,  // the database or the search failed (reported); nothing changed
    };

    // The screen's own connection, the settings and the pairing engine's thresholds; all are
    // read at each run and must outlive this object.
    ProceedAction(MatingDatabase& db, const DatabaseSettings& settings, const FlagSettings& flags,
                  const PopulationThresholds& popRelVals,
                  PairWarnings::Style style = PairWarnings::Style::Operator);

    Ending run(const ProceedInput& input, MatingBoard& board, Prompter& prompter) const;

    // The checks on the slots in use, in their order; nothing when Proceed may go on.
    static std::optional<ProceedStop> check(const ProceedInput& input);
    // The board rows of an input that passed check(), with rows of locked positions kept from
    // `board`. Throws DatabaseError when the database fails and std::runtime_error when the
    // numbers do not allow a pairing.
    ProceedProposal propose(const ProceedInput& input, const MatingBoard& board) const;
    static void apply(const ProceedProposal& proposal, MatingBoard& board);

    // Clearing the Optimize Matings box asks first: true when the box may stay cleared, false
    // when it is to be ticked again. Ticking it asks nothing.
    static bool confirmDisableOptimization(Prompter& prompter);

    // Distances and relatedness of every pairing position (whose female's population is
    // `populations`[p]) and enabled male under `metric`; the estimators weigh alleles by their
    // frequencies in the female's population. The day's plan scores its pairs with it too.
    MetricMatrices metricMatricesOf(RelatednessMetric metric, const CandidateGenotypes& genotypes,
                                    const QStringList& populations,
                                    const GenotypeLayout& layout) const;
    // Allele frequencies of the genetics table's rows of `population` (all rows when empty).
    AlleleFrequencies readFrequencies(const QString& population,
                                      const GenotypeLayout& layout) const;

private:
    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    const FlagSettings& m_flags;
    const PopulationThresholds& m_popRelVals;
    PairWarnings::Style m_style;
};
