#pragma once

#include "database/settings/LociWarningLink.h"
#include "files/Result.h"
#include "warnings/PopulationThresholds.h"
#include "warnings/RelatednessDistribution.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class DatabaseSettings;
class NoticeSink;
class SettingsFolder;

// The values of the five warnings, in the order of "flag_settings.plf".
struct FlagValues {
    bool percentileWarning = false; // relatedness above the population's percentile threshold
    QString maxPerc;                // Maximum Percentile, 0 to 100
    QString cohortsBack;            // Cohorts to go Back, 0 or more; may be empty
    bool minLociWarning = false;    // fewer scored loci than the minimum
    QString minLoci;                // Minimum Number of Loci
    bool prevMating = false;
    bool diffPops = false;
    bool diffCohorts = false;

    // The file's lines: five to eight.
    QStringList toFileValues() const;
    // False, and `out` untouched, when the values do not follow the layout: a switch other than
    // 0 or 1, a missing line, a Maximum Percentile that is not a number from 0 to 100, a Cohorts
    // to go Back that is not a number from 0 to 2147483647, a minimum that is not a number.
    static bool fromFileValues(const QStringList& values, FlagValues* out);
    static bool fromFileBytes(const QByteArray& bytes, FlagValues* out);

    friend bool operator==(const FlagValues&, const FlagValues&) = default;
};

// The two numbers a threshold calculation takes, typed on the Warning Flag Settings screen,
// read from its file or given to pairloom-cli thresholds: Maximum Percentile a number from 0 to
// 100, and while the cohort column is used Cohorts to go Back a number from 0 to 2147483647.
namespace ThresholdInputs {
enum class Field { MaxPercentile, CohortsBack };
// The first of the two that holds no usable value, or nothing when both do.
std::optional<Field> firstInvalid(const QString& maxPerc, const QString& cohortsBack,
                                  bool useCohort);
} // namespace ThresholdInputs

// A field of the Warning Flag Settings screen that a rule may hand the focus to; the screen alone
// knows which widget shows it.
enum class FlagField { MaxPercentile, CohortsBack, CalculateThresholds, MinLoci };

// The Warning Flag Settings: current and saved values, the enabled state of the screen's
// controls, the working thresholds `percValues`, and the rules that run when a value changes.
// The screen only shows this state and forwards the operator's actions.
class FlagSettings : public LociWarningLink {
public:
    // Why a check runs: the operator typing, the program setting a value (loading, Cancel), the
    // percentile switch being ticked, Save.
    enum class Reason { Change, Cancel, Enable, Save };

    explicit FlagSettings(const DatabaseSettings& dbase);

    const FlagValues& values() const { return m_values; }
    const FlagValues& saved() const { return m_saved; }

    // Setting values runs the screen's rules, as a click or a keystroke does.
    void setPercentileWarning(bool on, NoticeSink& notices);
    void setMinLociWarning(bool on, NoticeSink& notices);
    void setMaxPerc(const QString& text, Reason reason, NoticeSink& notices);
    void setCohortsBack(const QString& text, Reason reason, NoticeSink& notices);
    void setMinLoci(const QString& text, Reason reason, NoticeSink& notices);
    void setPrevMating(bool on) { m_values.prevMating = on; }
    void setDiffPops(bool on) { m_values.diffPops = on; }
    void setDiffCohorts(bool on) { m_values.diffCohorts = on; }

    // Enabled state of the controls (label and box go together).
    bool maxPercEnabled() const { return m_maxPercEnabled; }
    bool cohortsBackEnabled() const { return m_cohortsBackEnabled; }
    bool calcDistEnabled() const { return m_calcDistEnabled; }
    bool viewQuartsEnabled() const { return m_viewQuartsEnabled; }
    bool minLociEnabled() const { return m_minLociEnabled; }

    // The field a rule wants focused; the screen takes and applies it.
    std::optional<FlagField> takeFocusRequest() {
        return std::exchange(m_focusRequest, std::nullopt);
    }

    // The working thresholds; none until loaded or calculated in this run.
    const std::optional<PopulationThresholds>& percValues() const { return m_percValues; }
    void setPercValues(const PopulationThresholds& values,
                       RelatednessMetric metric = RelatednessMetric::SharedAlleles) {
        m_percValues = values;
        m_percMetric = metric;
    }
    // The relatedness metric the working thresholds were calculated with; none when the settings
    // name one this program does not know.
    const std::optional<RelatednessMetric>& percMetric() const { return m_percMetric; }
    // One line for the screen: which metric a calculation uses, and whether the working
    // thresholds were calculated with another one (and so are not used until calculated again).
    QString thresholdsMetricText(RelatednessMetric chosen) const;

    // Calculate Relatedness Values, in three steps so that the screen asks its question between
    // them. First Maximum Percentile (and Cohorts to go Back) are checked again: false, with the
    // notice and the field to focus, when one holds no usable value; View Values is enabled
    // otherwise. Then, when "perc_settings.plf" holds thresholds already, the question to ask
    // before they are replaced (No declines). Then the calculation with `metric` on its own
    // connection, `progress` being called now and then: it replaces percValues and percMetric,
    // and leaves no percValues when nothing could be calculated (the notice says why);
    // cancelling or a database failure leave them as they were. The answer is the distribution
    // when one was calculated.
    struct Question {
        QString title;
        QString text;
    };
    bool checkCalculationInputs(NoticeSink& notices);
    static std::optional<Question> replaceThresholdsQuestion(const SettingsFolder& folder);
    std::optional<RelatednessDistribution::Result>
    calculateThresholds(RelatednessMetric metric, NoticeSink& notices,
                        const RelatednessDistribution::Progress& progress = {});
    // View Values as a message: percValues one line a row, or that there is nothing to show.
    void viewPercs(NoticeSink& notices) const;
    // The lines of View Values: the threshold with three decimals (the locale's decimal
    // separator), a tab, the population.
    static QString thresholdsText(const PopulationThresholds& values,
                                  std::optional<RelatednessMetric> metric,
                                  const QLocale& locale = QLocale());

    // The checks of the screen. checkDistEnable enables Calculate Relatedness Values;
    // checkMinLoci keeps the minimum a whole number from 0 to the number of loci.
    void checkDistEnable(Reason reason, NoticeSink& notices);
    void checkMinLoci(Reason reason, NoticeSink& notices);
    // The completeness check: done when complete, else failed with the first missing value's
    // message. Messages and focus only for Save.
    Result checkFlags(Reason reason, NoticeSink& notices);

    // Reads "flag_settings.plf". Done when the whole file was read, else the reason. A missing or
    // damaged file changes nothing and gives false; a file that reads applies every value as the
    // program setting it, rules and checks included, and becomes the saved state. While the
    // number of loci is unknown (the database settings did not load) the minimum-loci warning is
    // taken as read, unchecked, until recheckMinLoci.
    Result importFlagSettings(const SettingsFolder& folder, NoticeSink& notices);
    bool importFlagBytes(const QByteArray& bytes, NoticeSink& notices);
    // Reads "perc_settings.plf" into percValues, hands it to the pairing engine (`popRelVals`)
    // and enables View Values; percMetric is the thresholds' metric of "metric_settings.plf". A
    // missing, empty or damaged file changes nothing: false.
    Result importPercSettings(const SettingsFolder& folder, PopulationThresholds& popRelVals);
    bool importPercBytes(const QByteArray& bytes, PopulationThresholds& popRelVals);

    // Save: checkFlags with Save; when it fails nothing is written. Then the flag file, and with
    // the percentile warning on the threshold file and the thresholds' metric in
    // "metric_settings.plf" together with it (all or none) and the hand-over to `popRelVals`.
    // Done when saved, else the reason (already reported through the prompter; a file that could
    // not be written leaves both files as they were).
    Result saveFlags(const SettingsFolder& folder, NoticeSink& notices,
                     PopulationThresholds& popRelVals);

    // Cancel: every value back to its saved one, the rules running as for a change by the
    // program (the minimum-loci warning as in importFlagSettings). percValues stays.
    void discardChanges(NoticeSink& notices);

    // LociWarningLink
    bool minLociWarningOn() const override { return m_values.minLociWarning; }
    QString minLoci() const override { return m_values.minLoci; }
    Result lowerMinLoci(const QString& lociCount, const SettingsFolder& folder) override;
    void recheckMinLoci(NoticeSink& notices) override;
    bool percentileWarningOn() const override { return m_values.percentileWarning; }
    void setCohortsBackEnabled(bool enabled) override { m_cohortsBackEnabled = enabled; }

private:
    void applyPercentileRule(NoticeSink& notices);
    void applyMinLociRule(bool ticked, NoticeSink& notices);
    // The minimum-loci switch and, when given, the minimum, as the program setting them.
    void restoreMinLoci(bool on, const std::optional<QString>& minimum, NoticeSink& notices);
    void applyFileValues(const FlagValues& read, NoticeSink& notices);
    void applyThresholds(const PopulationThresholds& read, PopulationThresholds& popRelVals);
    Result writeFlagFile(const SettingsFolder& folder);
    void markWritten();

    const DatabaseSettings& m_dbase;
    FlagValues m_values;
    FlagValues m_saved;
    std::optional<PopulationThresholds> m_percValues;
    std::optional<RelatednessMetric> m_percMetric = RelatednessMetric::SharedAlleles;
    bool m_maxPercEnabled = false;
    bool m_cohortsBackEnabled = false;
    bool m_calcDistEnabled = false;
    bool m_viewQuartsEnabled = false;
    bool m_minLociEnabled = false;
    std::optional<FlagField> m_focusRequest;
};
