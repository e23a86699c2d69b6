/*
 * Builds the warning messages for a proposed mating pair, and the notices that go with them, from
 * the warning flags, the population thresholds, the database settings and a matings database.
 * messages tests each switched-on condition through the same predicates that callers can use
 * directly, and queries the matings table once per pair when looksUpEarlierMatings holds.
 * earlierMates reads every mating in a single query instead, for testing many pairs. Numbers and
 * dates are written in the style chosen at construction. Flags, thresholds and settings are held
 * by reference, so any change to them shows in the next call.
 */
#include "warnings/PairWarnings.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "warnings/FlagSettings.h"
#include "warnings/PopulationThresholds.h"

#include <charconv>

using namespace Qt::StringLiterals;

PairWarnings::PairWarnings(const FlagValues& flags, const PopulationThresholds& popRelVals,
                           const DatabaseSettingsFields& settings, const MatingDatabase* db,
                           Style style)
    : m_flags(flags)
    , m_popRelVals(popRelVals)
    , m_settings(settings)
    , m_db(db)
    , m_style(style)
    , m_locale(style == Style::Portable ? QLocale::c() : QLocale()) {}

QString PairWarnings::shortestText(float value, const QLocale& locale) {
    char buf[64];
    // Fixed format without a precision gives the fewest digits that read back as the same float,
    // so 0.834f prints as "0.834" and not as the longer digits of its double widening.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QString::number(double(value));
    QString text = QString::fromLatin1(buf, end - buf);
    // Only the decimal point is localized, so a locale with a comma turns "0.5" into "0,5" and
    // adds no group separators.
    text.replace(u'.', locale.decimalPoint());
    return text;
}

QString PairWarnings::flagText(const QStringList& messages) {
    QString text;
    for (const QString& m : messages)
        text += m + u"\n\n"_s;
    return text;
}

bool PairWarnings::canLookUpEarlierMatings() const {
    // This does not look at the prevMating flag; looksUpEarlierMatings adds that.
    return m_db && !m_settings.matingsTable.isEmpty() &&
           m_settings.matingsColumn(MatingsColumn::DamId).isSet() &&
           m_settings.matingsColumn(MatingsColumn::SireId).isSet() &&
           m_settings.matingsColumn(MatingsColumn::Date).isSet();
}

bool PairWarnings::looksUpEarlierMatings() const {
    return m_flags.prevMating && canLookUpEarlierMatings();
}

QString PairWarnings::earlierMatesKey(const QString& femaleId, const QString& maleId) {
    // The newline keeps ("ab","c") and ("a","bc") apart, and lower case makes ("F1","M2") and
    // ("f1","m2") both "f1\nm2".
    return femaleId.toLower() + u'\n' + maleId.toLower();
}

QSet<QString> PairWarnings::earlierMates() const {
    QSet<QString> mates;
    // Without the table or columns the set is empty, so every lookup in it misses.
    if (!canLookUpEarlierMatings())
        return mates;
    const MatingDatabase& db = *m_db;
    const QString table = db.quoteName(m_settings.matingsTable);
    const auto column = [&](MatingsColumn c) {
        return table + u'.' + db.quoteName(m_settings.matingsColumn(c).name);
    };
    const QString sql = u"SELECT "_s + column(MatingsColumn::DamId) + u", "_s +
                        column(MatingsColumn::SireId) + u" FROM "_s + table;
    for (const DbRow& row : db.query(sql))
        mates.insert(earlierMatesKey(row.value(0).toString(), row.value(1).toString()));
    return mates;
}

QString PairWarnings::earlierMatingsOffTitle() {
    return u"Earlier Matings Not Checked"_s;
}

QString PairWarnings::earlierMatingsOffText() const {
    // Empty when the warning is off, or when it is on and can be looked up.
    if (!m_flags.prevMating || looksUpEarlierMatings())
        return {};
    QString why;
    if (m_settings.matingsTable.isEmpty()) {
        why = u"no matings table is chosen"_s;
    } else {
        const std::pair<MatingsColumn, QString> needed[] = {{MatingsColumn::DamId, u"dam ID"_s},
                                                            {MatingsColumn::SireId, u"sire ID"_s},
                                                            {MatingsColumn::Date, u"date"_s}};
        // Only the first unset column is reported, in the order dam ID, sire ID, date.
        for (const auto& [c, role] : needed) {
            if (m_settings.matingsColumn(c).isSet())
                continue;
            // A non-empty name means that a column was mapped but not found in the table; an empty
            // name means that none was chosen.
            const QString& missing = m_settings.matingsColumnsNotFound[size_t(c)];
            why = missing.isEmpty()
                      ? u"no %1 column of %2 is chosen"_s.arg(role, m_settings.matingsTable)
                      : u"column %1 not found in %2"_s.arg(missing, m_settings.matingsTable);
            break;
        }
    }
    // The table and all three columns are set, so the only remaining reason is a null database.
    if (why.isEmpty())
        why = u"no database to look them up in"_s;
    return u"Pairs were not checked for earlier matings: %1.\nChoose the matings table and its "
           u"columns in Database Settings."_s.arg(why);
}

QString PairWarnings::numberText(float value) const {
    return shortestText(value, m_locale);
}

QString PairWarnings::dateText(const QVariant& cell) const {
    const QDateTime when = MatingDatabase::toDateTime(cell);
    // A cell that cannot be read as a date is shown as its raw text.
    if (!when.isValid())
        return cell.toString();
    // Midnight counts as a date without a time, so such a mating is shown by its day alone.
    const bool withTime = when.time() != QTime(0, 0);
    if (m_style == Style::Portable)
        return when.toString(withTime ? u"yyyy-MM-dd HH:mm:ss"_s : u"yyyy-MM-dd"_s);
    return withTime ? m_locale.toString(when, QLocale::ShortFormat)
                    : m_locale.toString(when.date(), QLocale::ShortFormat);
}

QStringList PairWarnings::earlierMatings(const QString& femaleId, const QString& maleId) const {
    // Only called when looksUpEarlierMatings holds, which requires a non-null m_db.
    const MatingDatabase& db = *m_db;
    const QString table = db.quoteName(m_settings.matingsTable);
    const auto column = [&](MatingsColumn c) {
        return table + u'.' + db.quoteName(m_settings.matingsColumn(c).name);
    };
    const QString sql = u"SELECT "_s + column(MatingsColumn::Date) + u" FROM "_s + table +
                        u" WHERE "_s + db.caseInsensitiveEquals(column(MatingsColumn::DamId)) +
                        u" AND "_s + db.caseInsensitiveEquals(column(MatingsColumn::SireId));
    QStringList dates;
    // The IDs are bound in the order of the conditions: female against dam, then male against
    // sire.
    for (const DbRow& row : db.query(sql, {femaleId, maleId}))
        dates << dateText(row.value(0));
    return dates;
}

QString PairWarnings::thresholdPopulation(const WarningPair& pair) const {
    // Without a population column every female's population is empty, and so is the population
    // of the one threshold row that then serves every pair.
    return m_settings.usePopulation ? pair.femalePopulation : QString();
}

bool PairWarnings::lacksThreshold(const WarningPair& pair) const {
    // Only a missing row counts here. A row without a value also gives no warning, but it is not
    // reported as missing.
    return m_flags.percentileWarning && pair.femaleLoci > 0 && pair.maleLoci > 0 &&
           !m_popRelVals.find(thresholdPopulation(pair));
}

QString PairWarnings::missingThresholdsText(const QStringList& populations) {
    QStringList named;
    for (const QString& population : populations)
        named << (population.isEmpty() ? u"without a population"_s : u'"' + population + u'"');
    // Example: ["", "A"] gives "the populations without a population, "A", so their females".
    const QString which = populations.size() == 1
                              ? u"the population %1, so its females"_s.arg(named.constFirst())
                              : u"the populations %1, so their females"_s.arg(named.join(u", "_s));
    return u"No relatedness threshold was calculated for %1 got no relatedness warning.\n"
           u"Calculate the thresholds again in Warning Flag Settings."_s.arg(which);
}

std::optional<float> PairWarnings::thresholdOf(const WarningPair& pair) const {
    if (const PopulationThreshold* row = m_popRelVals.find(thresholdPopulation(pair))) {
        if (const auto threshold = row->value())
            return static_cast<float>(*threshold);
    }
    return std::nullopt;
}

bool PairWarnings::exceedsThreshold(const WarningPair& pair) const {
    // A pair with an unscored animal is never over the threshold.
    if (pair.femaleLoci <= 0 || pair.maleLoci <= 0)
        return false;
    const auto limit = thresholdOf(pair);
    // The test is strict, so relatedness equal to the threshold gives no warning.
    return limit && pair.relatedness > *limit;
}

bool PairWarnings::differentPopulations(const WarningPair& pair) const {
    // Populations are compared without regard to case, so "north" and "North" count as the same
    // population.
    return m_settings.usePopulation &&
           pair.femalePopulation.toUpper() != pair.malePopulation.toUpper();
}

bool PairWarnings::differentCohorts(const WarningPair& pair) const {
    return m_settings.useCohort && pair.femaleCohort != pair.maleCohort;
}

QStringList PairWarnings::messages(const WarningPair& pair) const {
    QStringList out;

    if (m_flags.percentileWarning && exceedsThreshold(pair))
        out << u"The pair-wise genetic relatedness for this mating ("_s +
                   numberText(pair.relatedness) + u") exceeds the threshold value for the "_s +
                   thresholdPopulation(pair) + u" population (>"_s +
                   numberText(*thresholdOf(pair)) + u")."_s;

    if (m_flags.minLociWarning) {
        bool ok = false;
        // Surrounding spaces are ignored. Empty or non-numeric text skips both loci warnings. For
        // example, " 10 " gives 10, and a female with 8 loci is warned.
        const int minimum = m_flags.minLoci.trimmed().toInt(&ok);
        if (ok) {
            if (pair.femaleLoci < minimum)
                out << u"This female has been scored for %1 loci, less than the specified "
                       u"minimum number (%2)."_s.arg(pair.femaleLoci)
                           .arg(minimum);
            if (pair.maleLoci < minimum)
                out << u"This male has been scored for %1 loci, less than the specified minimum "
                       u"number (%2)."_s.arg(pair.maleLoci)
                           .arg(minimum);
        }
    }

    if (looksUpEarlierMatings()) {
        // Each earlier mating gives its own message, dated by dateText.
        for (const QString& date : earlierMatings(pair.femaleId, pair.maleId))
            out << u"This female and male pairing was previously mated on "_s + date;
    }

    if (m_flags.diffPops && differentPopulations(pair))
        out << u"The female ("_s + pair.femalePopulation + u") and male ("_s + pair.malePopulation +
                   u") for this mating pair come from two different populations."_s;

    if (m_flags.diffCohorts && differentCohorts(pair))
        out << u"The female (%1) and male (%2) for this mating pair are from two different "
               u"cohorts."_s.arg(pair.femaleCohort)
                   .arg(pair.maleCohort);

    return out;
}
