/*
 * Keeps the warning settings the settings screen edits. FlagValues is the value-by-value form of
 * the flag file; FlagSettings holds the current values, the last saved ones (m_saved), the enabled
 * states of boxes and buttons, and a field to focus. Each setter stores the text as typed, then
 * runs a rule or check that may clear it, disable a button and tell the operator through the
 * NoticeSink. Imports and discardChanges replay values through these setters. saveFlags checks,
 * then writes the flag and threshold files together, and thresholds (m_percValues) feed
 * popRelVals.
 */
#include "warnings/FlagSettings.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"
#include "files/NumberText.h"
#include "ui/Notices.h"
#include "warnings/MetricSettings.h"

#include <limits>

namespace {

QString switchText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Reads values[*i] as a switch and moves *i on only when it succeeds. Running past the end, a
// non-integer, or any integer but 0 and 1 fails and leaves *on as it was.
bool readSwitch(const QStringList& values, qsizetype* i, bool* on) {
    int v = 0;
    if (*i >= values.size() || !LineFile::parseInt(values[*i], &v) || (v != 0 && v != 1))
        return false;
    ++*i;
    *on = v == 1;
    return true;
}

// Takes the next value as it stands, an empty one included; only running past the end fails.
bool readText(const QStringList& values, qsizetype* i, QString* text) {
    if (*i >= values.size())
        return false;
    *text = values[(*i)++];
    return true;
}

// The warning settings are numbers the operator typed, kept in the file as typed: a decimal
// comma is read whatever the locale, as in the threshold file.
std::optional<double> settingNumber(const QString& text) {
    return NumberText::parse(text, NumberText::Source::File);
}

bool emptyOrNumberIn(const QString& text, double low, double high) {
    if (text.isEmpty())
        return true;
    const auto v = settingNumber(text);
    return v && *v >= low && *v <= high;
}

const QString inputError = QStringLiteral("Input Error");
const QString missingData = QStringLiteral("Missing Data");

} // namespace

// The percentile texts are written only while that warning is on, and the minimum only while its
// warning is on, so the length varies. For example, percentile off, min loci on with "8" and the
// last three switches on give "0", "1", "8", "1", "1", "1".
QStringList FlagValues::toFileValues() const {
    QStringList values{switchText(percentileWarning)};
    if (percentileWarning)
        values << maxPerc << cohortsBack;
    values << switchText(minLociWarning);
    if (minLociWarning)
        values << minLoci;
    values << switchText(prevMating) << switchText(diffPops) << switchText(diffCohorts);
    return values;
}

// Follows the layout toFileValues writes, with each switch deciding whether its texts follow;
// values after the last switch are not looked at. *out is written only once everything has been
// read and checked, so a failure leaves it untouched.
bool FlagValues::fromFileValues(const QStringList& values, FlagValues* out) {
    FlagValues v;
    qsizetype i = 0;
    if (!readSwitch(values, &i, &v.percentileWarning))
        return false;
    if (v.percentileWarning &&
        !(readText(values, &i, &v.maxPerc) && readText(values, &i, &v.cohortsBack)))
        return false;
    if (!readSwitch(values, &i, &v.minLociWarning))
        return false;
    if (v.minLociWarning && !readText(values, &i, &v.minLoci))
        return false;
    if (!readSwitch(values, &i, &v.prevMating) || !readSwitch(values, &i, &v.diffPops) ||
        !readSwitch(values, &i, &v.diffCohorts))
        return false;
    // The minimum only has to be a number here; its fit to the database's loci count is judged by
    // checkMinLoci.
    if (!emptyOrNumberIn(v.maxPerc, 0.0, 100.0) ||
        !emptyOrNumberIn(v.cohortsBack, 0.0, double(std::numeric_limits<int>::max())) ||
        !(v.minLoci.isEmpty() || settingNumber(v.minLoci)))
        return false;
    *out = v;
    return true;
}

bool FlagValues::fromFileBytes(const QByteArray& bytes, FlagValues* out) {
    const LineFile::Lines file = LineFile::parseValues(bytes);
    return file.ok && fromFileValues(file.lines, out);
}

FlagSettings::FlagSettings(const DatabaseSettings& dbase)
    : m_dbase(dbase) {}

void FlagSettings::setPercentileWarning(bool on, NoticeSink& notices) {
    m_values.percentileWarning = on;
    applyPercentileRule(notices);
}

// Turning the warning on enables Maximum Percentile, and enables Cohorts to go Back only for a
// database with a cohort column (otherwise it is left as it was). It then re-judges the calculate
// button with Reason::Enable, which reports nothing. Turning the warning off disables both boxes
// and both buttons.
void FlagSettings::applyPercentileRule(NoticeSink& notices) {
    if (m_values.percentileWarning) {
        m_maxPercEnabled = true;
        if (m_dbase.useCohort)
            m_cohortsBackEnabled = true;
        checkDistEnable(Reason::Enable, notices);
    } else {
        m_maxPercEnabled = false;
        m_cohortsBackEnabled = false;
        m_calcDistEnabled = false;
        m_viewQuartsEnabled = false;
    }
}

void FlagSettings::setMinLociWarning(bool on, NoticeSink& notices) {
    m_values.minLociWarning = on;
    applyMinLociRule(on, notices);
}

// With a known number of loci, the minimum box just follows the tick. With none, a tick is refused
// with a notice and the stored warning is turned off, and the box stays disabled either way.
void FlagSettings::applyMinLociRule(bool ticked, NoticeSink& notices) {
    if (!m_dbase.lociCount.isEmpty()) {
        m_minLociEnabled = ticked;
        return;
    }
    if (ticked) {
        notices.inform(QStringLiteral("Loci Number Not Set"),
                       QStringLiteral("Please specify the number of loci under 'Database "
                                      "Settings' to enable use of this warning"));
        m_values.minLociWarning = false;
    }
    m_minLociEnabled = false;
}

// With the loci known, this runs the ordinary setters. Because checkMinLoci reports whatever the
// reason, a saved minimum above the loci count is reported and cleared here.
void FlagSettings::restoreMinLoci(bool on, const std::optional<QString>& minimum,
                                  NoticeSink& notices) {
    if (m_dbase.lociCount.isEmpty()) {
        // The number of loci is unknown until the database settings load (a database that could
        // not be opened at start-up): the warning stays as saved rather than being switched off,
        // and is checked once they load (recheckMinLoci).
        m_values.minLociWarning = on;
        if (minimum)
            m_values.minLoci = *minimum;
        m_minLociEnabled = false;
        return;
    }
    setMinLociWarning(on, notices);
    if (minimum)
        setMinLoci(*minimum, Reason::Cancel, notices);
}

// Re-applies the rule to the warning restored as saved, then checks its minimum; for example, a
// saved "14" against 12 loci is reported and cleared.
void FlagSettings::recheckMinLoci(NoticeSink& notices) {
    if (m_dbase.lociCount.isEmpty())
        return;
    applyMinLociRule(m_values.minLociWarning, notices);
    if (m_values.minLociWarning)
        checkMinLoci(Reason::Cancel, notices);
}

void FlagSettings::setMaxPerc(const QString& text, Reason reason, NoticeSink& notices) {
    m_values.maxPerc = text;
    checkDistEnable(reason, notices);
}

void FlagSettings::setCohortsBack(const QString& text, Reason reason, NoticeSink& notices) {
    m_values.cohortsBack = text;
    checkDistEnable(reason, notices);
}

void FlagSettings::setMinLoci(const QString& text, Reason reason, NoticeSink& notices) {
    m_values.minLoci = text;
    checkMinLoci(reason, notices);
}

// Judges the two boxes in order. Bad input is reported, cleared and focused only with
// Reason::Change; for any other reason the text stays and the button keeps its state. Each early
// return leaves View Quartiles unchanged. For example, "150" typed with Change brings a notice, an
// emptied box and a disabled button.
void FlagSettings::checkDistEnable(Reason reason, NoticeSink& notices) {
    const bool change = reason == Reason::Change;
    if (!emptyOrNumberIn(m_values.maxPerc, 0.0, 100.0)) {
        if (change) {
            notices.inform(inputError,
                           QStringLiteral("Please enter a number between 0 and 100 inclusive"));
            m_calcDistEnabled = false;
            m_values.maxPerc.clear();
            m_focusRequest = FlagField::MaxPercentile;
        }
        return;
    }
    // A calculation needs both numbers: an emptied box disables it.
    if (m_values.maxPerc.isEmpty()) {
        m_calcDistEnabled = false;
        return;
    }
    // Without a cohort column Cohorts to go Back takes no part: Maximum Percentile suffices.
    if (m_dbase.useCohort && m_values.cohortsBack.isEmpty()) {
        m_calcDistEnabled = false;
        return;
    }
    if (!emptyOrNumberIn(m_values.cohortsBack, 0.0, double(std::numeric_limits<int>::max()))) {
        if (change) {
            notices.inform(inputError,
                           QStringLiteral("Please enter a number greater than or equal to 0"));
            m_calcDistEnabled = false;
            m_values.cohortsBack.clear();
            m_focusRequest = FlagField::CohortsBack;
        }
        return;
    }
    // The calculation belongs to the percentile warning: never enabled while it is off.
    if (m_values.percentileWarning && checkDbase(m_dbase, DbaseCheck::Quart)) {
        m_calcDistEnabled = true;
        m_viewQuartsEnabled = m_percValues.has_value();
    }
}

// The Reason is unused, so an unacceptable minimum is always reported and cleared, while an empty
// box is accepted. The text must give a whole number through NumberText::roundToInt between 0 and
// the parsed loci count, and is stored in that whole form. With lociCount "12", "8" stays and "15"
// is refused; a loci count that does not parse refuses every minimum.
void FlagSettings::checkMinLoci(Reason, NoticeSink& notices) {
    if (m_values.minLoci.isEmpty())
        return;
    int loci = 0;
    const bool lociSet = LineFile::parseInt(m_dbase.lociCount, &loci);
    const auto number = settingNumber(m_values.minLoci);
    const auto whole = number ? NumberText::roundToInt(*number) : std::nullopt;
    if (lociSet && whole && *whole >= 0 && *whole <= loci) {
        m_values.minLoci = QString::number(*whole);
        return;
    }
    notices.inform(inputError, QStringLiteral("Please enter an integer between 0 and ") +
                                   m_dbase.lociCount + QStringLiteral(" inclusive"));
    m_values.minLoci.clear();
    m_focusRequest = FlagField::MinLoci;
}

// The result keeps the first failure's text. Empty percentile boxes return at once, but missing
// thresholds and an empty minimum fall through, so that Save reports each and sets the focus each
// time; the last failure with a field wins the focus.
Result FlagSettings::checkFlags(Reason reason, NoticeSink& notices) {
    const bool save = reason == Reason::Save;
    Result result = Result::done();
    // The first reason is the one answered; Save shows each.
    auto fail = [&](const QString& text, std::optional<FlagField> focus) {
        if (save) {
            notices.inform(missingData, text);
            if (focus)
                m_focusRequest = focus;
        }
        if (result)
            result = Result::failed(text);
        return result;
    };
    if (m_values.percentileWarning) {
        if (m_values.maxPerc.isEmpty())
            return fail(QStringLiteral("Please enter a 'Maximum Percentile' value"),
                        FlagField::MaxPercentile);
        if (m_dbase.useCohort && m_values.cohortsBack.isEmpty())
            return fail(QStringLiteral("Please enter a 'Years to go Back' value"),
                        FlagField::CohortsBack);
        // Under Save, a percentile warning with a maximum but no thresholds, plus a minimum
        // warning with an empty box, shows both notices, returns the thresholds text and leaves
        // the focus on MinLoci. The thresholds notice sets focus only while the calculate button
        // is enabled.
        if (!m_percValues)
            fail(QStringLiteral(
                     "Please calculate relatedness values or uncheck the genetic relatedness flag"),
                 m_calcDistEnabled ? std::optional(FlagField::CalculateThresholds) : std::nullopt);
    }
    if (m_values.minLociWarning && m_values.minLoci.isEmpty())
        fail(QStringLiteral("Please enter a 'Min Number of Loci' value"), FlagField::MinLoci);
    return result;
}

// Read and parse failures both name the path (the latter with no detail). Neither changes a
// setting, since values are applied only after the whole file has parsed.
Result FlagSettings::importFlagSettings(const SettingsFolder& folder, NoticeSink& notices) {
    const QString path = folder.filePath(SettingsFolder::flagSettingsFile);
    const LineFile::Lines file = LineFile::readValues(path);
    FlagValues read;
    if (!file.ok)
        return Result::failed(LineFile::unreadableText(path, file.error));
    if (!FlagValues::fromFileValues(file.lines, &read))
        return Result::failed(LineFile::unreadableText(path, {}));
    applyFileValues(read, notices);
    return Result::done();
}

bool FlagSettings::importFlagBytes(const QByteArray& bytes, NoticeSink& notices) {
    FlagValues read;
    if (!FlagValues::fromFileBytes(bytes, &read))
        return false;
    applyFileValues(read, notices);
    return true;
}

// m_saved takes each read value before its setter runs, so the saved state matches the file even
// when a check then clears the current value. The percentile texts are saved only if that warning
// is on in the file, and the last three switches go through no rule.
void FlagSettings::applyFileValues(const FlagValues& read, NoticeSink& notices) {
    // In file order, each as the program setting it: the rules and checks run, and each saved
    // value takes the value read.
    m_saved.percentileWarning = read.percentileWarning;
    setPercentileWarning(read.percentileWarning, notices);
    if (read.percentileWarning) {
        m_saved.maxPerc = read.maxPerc;
        setMaxPerc(read.maxPerc, Reason::Cancel, notices);
        m_saved.cohortsBack = read.cohortsBack;
        setCohortsBack(read.cohortsBack, Reason::Cancel, notices);
    }
    m_saved.minLociWarning = read.minLociWarning;
    if (read.minLociWarning)
        m_saved.minLoci = read.minLoci;
    restoreMinLoci(read.minLociWarning,
                   read.minLociWarning ? std::optional<QString>(read.minLoci) : std::nullopt,
                   notices);
    m_saved.prevMating = m_values.prevMating = read.prevMating;
    m_saved.diffPops = m_values.diffPops = read.diffPops;
    m_saved.diffCohorts = m_values.diffCohorts = read.diffCohorts;
}

// The metric is read from the folder after the file is applied; importPercBytes leaves
// m_percMetric as it was.
Result FlagSettings::importPercSettings(const SettingsFolder& folder,
                                        PopulationThresholds& popRelVals) {
    const QString path = folder.filePath(SettingsFolder::percSettingsFile);
    const LineFile::Lines file = LineFile::read(path);
    PopulationThresholds read;
    if (!file.ok)
        return Result::failed(LineFile::unreadableText(path, file.error));
    if (!PopulationThresholds::fromFileLines(file.lines, &read))
        return Result::failed(LineFile::unreadableText(path, {}));
    applyThresholds(read, popRelVals);
    m_percMetric = MetricSettings::read(folder).thresholdsMetric;
    return Result::done();
}

bool FlagSettings::importPercBytes(const QByteArray& bytes, PopulationThresholds& popRelVals) {
    PopulationThresholds read;
    if (!PopulationThresholds::fromFileBytes(bytes, &read))
        return false;
    applyThresholds(read, popRelVals);
    return true;
}

// Replaces the held thresholds, hands them to setPopRelVals with the last row's index, and enables
// View Quartiles.
void FlagSettings::applyThresholds(const PopulationThresholds& read,
                                   PopulationThresholds& popRelVals) {
    m_percValues = read;
    setPopRelVals(int(read.size() - 1), read, popRelVals);
    m_viewQuartsEnabled = true;
}

void FlagSettings::markWritten() {
    // Only what was written becomes saved: the percentile texts stay when that warning is off.
    m_saved.percentileWarning = m_values.percentileWarning;
    if (m_values.percentileWarning) {
        m_saved.maxPerc = m_values.maxPerc;
        m_saved.cohortsBack = m_values.cohortsBack;
    }
    m_saved.minLociWarning = m_values.minLociWarning;
    if (m_values.minLociWarning)
        m_saved.minLoci = m_values.minLoci;
    m_saved.prevMating = m_values.prevMating;
    m_saved.diffPops = m_values.diffPops;
    m_saved.diffCohorts = m_values.diffCohorts;
}

// Writes the whole current state, not just the changed values; only a successful write moves it
// into m_saved.
Result FlagSettings::writeFlagFile(const SettingsFolder& folder) {
    Result written = LineFile::writeValues(folder.filePath(SettingsFolder::flagSettingsFile),
                                           m_values.toFileValues());
    if (written)
        markWritten();
    return written;
}

// Order: check, write all files at once, then mark saved and pass the thresholds on. A failed
// check returns before any file is touched. A failed write is reported with its path and leaves
// m_saved and popRelVals as they were. m_percValues is surely set where it is dereferenced,
// because checkFlags fails without thresholds while the percentile warning is on.
Result FlagSettings::saveFlags(const SettingsFolder& folder, NoticeSink& notices,
                               PopulationThresholds& popRelVals) {
    if (Result checked = checkFlags(Reason::Save, notices); !checked)
        return checked;
    // With the percentile warning on, the flag file, the threshold file and the thresholds'
    // metric are one save: a failure of any leaves all as they were.
    QList<LineFile::FileLines> files{{folder.filePath(SettingsFolder::flagSettingsFile),
                                      LineFile::encodeValues(m_values.toFileValues())}};
    if (m_values.percentileWarning)
        files += MetricSettings::thresholdFiles(folder, *m_percValues, m_percMetric);
    if (Result written = LineFile::writeLinesTogether(files); !written) {
        LineFile::reportWriteFailure(notices, written.path, written.error);
        return written;
    }
    markWritten();
    if (m_values.percentileWarning)
        setPopRelVals(int(m_percValues->size() - 1), *m_percValues, popRelVals);
    return Result::done();
}

// Replays the saved values through the setters with Reason::Cancel, so the enable rules run again.
// Bad percentile texts pass without notice, while restoreMinLoci reports a minimum that no longer
// fits. The saved minimum is passed even with its warning off.
void FlagSettings::discardChanges(NoticeSink& notices) {
    const FlagValues saved = m_saved;
    setPercentileWarning(saved.percentileWarning, notices);
    setMaxPerc(saved.maxPerc, Reason::Cancel, notices);
    setCohortsBack(saved.cohortsBack, Reason::Cancel, notices);
    restoreMinLoci(saved.minLociWarning, saved.minLoci, notices);
    m_values.prevMating = saved.prevMating;
    m_values.diffPops = saved.diffPops;
    m_values.diffCohorts = saved.diffCohorts;
}

// Sets the minimum in both current and saved values. If the flag file exists, it is rewritten from
// the whole current state, so other unsaved changes are written and marked saved too.
Result FlagSettings::lowerMinLoci(const QString& lociCount, const SettingsFolder& folder) {
    m_values.minLoci = lociCount;
    m_saved.minLoci = lociCount;
    // The file must agree, or the next start would refuse the minimum it holds.
    if (!folder.fileExists(SettingsFolder::flagSettingsFile))
        return Result::done();
    return writeFlagFile(folder);
}

// Each text must also parse, beyond the range check. Maximum Percentile is judged first, so only
// the first bad box is named; Cohorts to go Back is judged only with a cohort column.
std::optional<ThresholdInputs::Field>
ThresholdInputs::firstInvalid(const QString& maxPerc, const QString& cohortsBack, bool useCohort) {
    if (!NumberText::parse(maxPerc, NumberText::Source::File) ||
        !emptyOrNumberIn(maxPerc, 0.0, 100.0))
        return Field::MaxPercentile;
    if (useCohort && (!NumberText::parse(cohortsBack, NumberText::Source::File) ||
                      !emptyOrNumberIn(cohortsBack, 0.0, double(std::numeric_limits<int>::max()))))
        return Field::CohortsBack;
    return std::nullopt;
}

// A bad box is reported, cleared and focused, and the button is disabled. Success enables View
// Quartiles before any calculation runs.
bool FlagSettings::checkCalculationInputs(NoticeSink& notices) {
    // The boxes may have changed since the button was enabled.
    const auto invalid =
        ThresholdInputs::firstInvalid(m_values.maxPerc, m_values.cohortsBack, m_dbase.useCohort);
    if (invalid == ThresholdInputs::Field::MaxPercentile) {
        notices.inform(inputError,
                       QStringLiteral("Please enter a number between 0 and 100 inclusive"));
        m_values.maxPerc.clear();
        m_calcDistEnabled = false;
        m_focusRequest = FlagField::MaxPercentile;
        return false;
    }
    if (invalid == ThresholdInputs::Field::CohortsBack) {
        notices.inform(inputError,
                       QStringLiteral("Please enter a number greater than or equal to 0"));
        m_values.cohortsBack.clear();
        m_calcDistEnabled = false;
        m_focusRequest = FlagField::CohortsBack;
        return false;
    }
    m_viewQuartsEnabled = true;
    return true;
}

std::optional<FlagSettings::Question>
FlagSettings::replaceThresholdsQuestion(const SettingsFolder& folder) {
    if (!folder.fileExists(SettingsFolder::percSettingsFile))
        return std::nullopt;
    return Question{QStringLiteral("Overwrite Existing Values"),
                    QStringLiteral("Population specific relatedness threshold values already "
                                   "exist, do you want to overwrite them?")};
}

// Writes no file. A database error is reported and changes nothing; a cancel silently keeps the
// earlier thresholds. Any other outcome but Calculated discards the held thresholds and names the
// outcome. Success replaces them and records their metric, which the next save writes with them.
std::optional<RelatednessDistribution::Result>
FlagSettings::calculateThresholds(RelatednessMetric metric, NoticeSink& notices,
                                  const RelatednessDistribution::Progress& progress) {
    RelatednessDistribution::Result result;
    try {
        result = RelatednessDistribution::calculate(m_dbase, metric, m_values.maxPerc,
                                                    m_values.cohortsBack, progress);
    } catch (const DatabaseError& e) {
        notices.inform(QStringLiteral("Database Error"), e.report());
        return std::nullopt;
    }
    using Calc = RelatednessDistribution::Calculation;
    if (result.outcome == Calc::Cancelled)
        return std::nullopt;
    if (result.outcome != Calc::Calculated) {
        m_percValues.reset();
        notices.inform(QStringLiteral("No Values Calculated"),
                       QStringLiteral("No relatedness values were calculated: ") +
                           RelatednessDistribution::outcomeText(result.outcome) + QLatin1Char('.'));
        return std::nullopt;
    }
    m_percValues = result.thresholds();
    m_percMetric = metric;
    notices.inform(QStringLiteral("Quartiles Calculated"),
                   QStringLiteral("The new quartile values have been calculated for all "
                                  "drainages."));
    return result;
}

// Plain when no thresholds are held or they match the chosen metric; otherwise it names the metric
// they came from.
QString FlagSettings::thresholdsMetricText(RelatednessMetric chosen) const {
    const QString name = RelatednessMetrics::displayName(chosen);
    if (!m_percValues || m_percMetric == chosen)
        return QStringLiteral("Thresholds use the relatedness metric \"%1\".").arg(name);
    return QStringLiteral("These thresholds were calculated with %1: they are not used with "
                          "\"%2\" until they are calculated again.")
        .arg(MetricSettings::quotedMetric(m_percMetric), name);
}

// One line per row: the value with three decimals in the given locale, a tab, then the population,
// so 0.25 for North gives "0.250\tNorth" in an English locale. A row without a value shows "none"
// and adds one explanation at the end. The metric line appears only for a given metric other than
// SharedAlleles.
QString FlagSettings::thresholdsText(const PopulationThresholds& values,
                                     std::optional<RelatednessMetric> metric,
                                     const QLocale& locale) {
    QString text;
    bool anyMissing = false;
    for (const PopulationThreshold& row : values.rows) {
        if (const auto v = row.value()) {
            text += locale.toString(*v, 'f', 3);
        } else {
            text += QStringLiteral("none");
            anyMissing = true;
        }
        text += QLatin1Char('\t') + row.population + QLatin1Char('\n');
    }
    if (anyMissing)
        text += QStringLiteral("\nnone: the value at the Maximum Percentile belongs to a pair "
                               "%1, so the population has no threshold.\n")
                    .arg(RelatednessDistribution::emptyValueText(metric));
    if (metric && *metric != RelatednessMetric::SharedAlleles)
        text += QStringLiteral("\nCalculated with \"%1\".\n")
                    .arg(RelatednessMetrics::displayName(*metric));
    return text;
}

// With no thresholds, or an empty set, a notice says so; otherwise the table is shown with no
// icon, using m_percMetric for its metric line.
void FlagSettings::viewPercs(NoticeSink& notices) const {
    if (!m_percValues || m_percValues->isEmpty()) {
        notices.inform(QStringLiteral("No Values Present"),
                       QStringLiteral("There are currently no calculated values present to view"));
        return;
    }
    notices.inform(QStringLiteral("Relatedness Thresholds"),
                   thresholdsText(*m_percValues, m_percMetric), NoticeSink::Icon::None);
}
