#pragma once

#include "files/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class SettingsFolder;

// One row of a threshold table: a population (empty when the database settings use no
// population column; the one row then applies to every pair) and its relatedness threshold.
struct PopulationThreshold {
    QString population;
    // The threshold as decimal text: as read from "perc_settings.plf", or formatted from a
    // computed value. Empty while not computed.
    QString threshold;

    // The threshold as a number; none when it is empty or not a number.
    std::optional<double> value() const;
    void setValue(double v) { threshold = formatThreshold(v); }

    // A threshold with at most three decimals and no trailing zeros: 0.333, 0.5, 0.
    static QString formatThreshold(double v);
    // Reads "0.333", and "0,333" as written where the comma is the decimal separator.
    static std::optional<double> parseThreshold(const QString& text);

    friend bool operator==(const PopulationThreshold&, const PopulationThreshold&) = default;
};

// An ordered table of (population, threshold), indexed from 0: `percValues` of the Warning
// Flag Settings screen and `popRelVals` of the pairing engine.
class PopulationThresholds {
public:
    QList<PopulationThreshold> rows;

    qsizetype size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    // The first row of that population, letter case ignored as in every comparison of
    // populations (thresholds are calculated per population without regard to it), or null.
    const PopulationThreshold* find(const QString& population) const;

    // "perc_settings.plf": one line a row, the population, a tab, the threshold.
    QStringList toFileLines() const;
    // False, leaving `out` untouched, for a file without lines, an empty line, a malformed quoted
    // population, a threshold that is not a finite number or a second row without a population.
    static bool fromFileLines(const QStringList& lines, PopulationThresholds* out);
    static bool fromFileBytes(const QByteArray& bytes, PopulationThresholds* out);
    Result write(const SettingsFolder& folder) const;

    friend bool operator==(const PopulationThresholds&, const PopulationThresholds&) = default;
};

// Hands a threshold table to the pairing engine: `popRelVals` becomes the first `tmpCount` + 1
// rows of `tmpArray` (never more rows than it has).
void setPopRelVals(int tmpCount, const PopulationThresholds& tmpArray,
                   PopulationThresholds& popRelVals);
