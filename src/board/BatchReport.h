#pragma once

#include "board/ReportDocument.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct DatabaseSettingsFields;
class MatingDatabase;

// One recorded batch as the Batch Report lists it.
struct BatchSummary {
    qint64 batch = 0;
    QDateTime recorded; // the date and time of its first record; invalid when not stored
    int pairs = 0;

    friend bool operator==(const BatchSummary&, const BatchSummary&) = default;
};

// The page per batch that the hatchery's records keep: the batch's records as the matings table
// holds them, their average relatedness and the average of the same batch's pairs as they came
// (matings_nonopt). Every query throws DatabaseError.
namespace BatchReport {

// The batches of the matings table, newest (largest number) first.
QList<BatchSummary> batches(const MatingDatabase& db, const DatabaseSettingsFields& settings);

// "Batch 3 - 05/01/2024 14:05:09 - 4 pairs", as the batch list shows it.
QString summaryText(const BatchSummary& summary);

// The report of one batch; none when the matings table holds no record of it.
std::optional<ReportDocument> build(const MatingDatabase& db,
                                    const DatabaseSettingsFields& settings, qint64 batch);

} // namespace BatchReport
