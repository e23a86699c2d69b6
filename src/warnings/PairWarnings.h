#pragma once

#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class MatingDatabase;
struct DatabaseSettingsFields;
struct FlagValues;
class PopulationThresholds;

// The pair of a board row as the warnings see it.
struct WarningPair {
    QString femaleId;
    QString maleId;
    int femaleLoci = 0;
    int maleLoci = 0;
    QString femalePopulation;
    QString malePopulation;
    int femaleCohort = 0;
    int maleCohort = 0;
    float relatedness = 0.0f;
};

// The warnings of a proposed pair, in this order: relatedness above the female's population
// threshold, too few scored loci (female, then male), each earlier mating of the two animals,
// different populations, different cohorts. Only the warnings switched on in the warning
// settings are tested, and those about populations and cohorts only when the database settings
// use those columns.
class PairWarnings {
public:
    // How numbers and dates are written into the messages: in the operator's locale, or with a
    // decimal point and ISO dates for output that other programs read.
    enum class Style { Operator, Portable };

    // `db` is the connection that looks up earlier matings; it may be null when that warning is
    // off. The references must outlive this object.
    PairWarnings(const FlagValues& flags, const PopulationThresholds& popRelVals,
                 const DatabaseSettingsFields& settings, const MatingDatabase* db,
                 Style style = Style::Operator);

    // The messages that apply to `pair`. Throws DatabaseError when the earlier matings cannot be
    // read.
    QStringList messages(const WarningPair& pair) const;

    // True when the percentile warning would test `pair` but its female's population has no
    // threshold row at all (thresholds calculated before the population was there): the pair
    // then gets no relatedness warning, which the caller reports once.
    bool lacksThreshold(const WarningPair& pair) const;
    // The population whose threshold applies to `pair`'s female: her own, or empty without a
    // population column.
    QString thresholdPopulation(const WarningPair& pair) const;
    // The notice for the populations (as the females spell them) that lack a threshold row.
    static QString missingThresholdsText(const QStringList& populations);

    // The conditions of the warnings, tested whatever the warning settings say, for a plan that
    // avoids such pairs. Over the threshold: the pair's relatedness exceeds the value of its
    // female's population (both animals scored). Different populations and cohorts: only when
    // the database settings use those columns.
    bool exceedsThreshold(const WarningPair& pair) const;
    bool differentPopulations(const WarningPair& pair) const;
    bool differentCohorts(const WarningPair& pair) const;
    // True when the matings table and its dam ID, sire ID and date columns are mapped.
    bool canLookUpEarlierMatings() const;
    // The female and male IDs (as earlierMatesKey makes them) of every earlier mating, read in one
    // query, for testing many pairs at once. Throws DatabaseError.
    QSet<QString> earlierMates() const;
    // The IDs in lower case, as the lookup compares them, one a line.
    static QString earlierMatesKey(const QString& femaleId, const QString& maleId);

    // The flag text of a row: each message followed by a blank line; empty without messages.
    static QString flagText(const QStringList& messages);

    // The shortest decimal text that reads back as the same 32-bit value (0.5, 0.834).
    static QString shortestText(float value, const QLocale& locale);

    // True when the earlier-matings warning is on and the matings table, its dam ID, sire ID
    // and date columns are all mapped, so that it can be looked up.
    bool looksUpEarlierMatings() const;
    // When the earlier-matings warning is on but cannot be looked up, the notice that says so
    // and why ("column Dam not found in matings"); empty otherwise.
    QString earlierMatingsOffText() const;
    static QString earlierMatingsOffTitle();

private:
    QString numberText(float value) const;
    // The threshold of the pair's female's population, when it has one with a value.
    std::optional<float> thresholdOf(const WarningPair& pair) const;
    QString dateText(const QVariant& cell) const;
    QStringList earlierMatings(const QString& femaleId, const QString& maleId) const;

    const FlagValues& m_flags;
    const PopulationThresholds& m_popRelVals;
    const DatabaseSettingsFields& m_settings;
    const MatingDatabase* m_db;
    Style m_style;
    QLocale m_locale;
};
