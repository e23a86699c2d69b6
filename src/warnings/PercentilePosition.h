#pragma once

#include <QString>

#include <optional>

// The 0-based position of the value at `percentile` percent among m sorted values:
// percentile x m / 100 worked out exactly from the decimal text and rounded half to even,
// at most m - 1. None when the text is not a number from 0 to 100.
std::optional<quint64> percentilePosition(const QString& percentile, quint64 m);
