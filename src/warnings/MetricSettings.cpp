/*
 * Reads and writes the metric settings file as lines of display names through LineFile. It also
 * builds the text shown when the saved thresholds were calculated with a metric other than the
 * chosen one. read and fromFileBytes share one parser, and fileLines supplies the lines that both
 * write and thresholdFiles save.
 */
#include "warnings/MetricSettings.h"

#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"
#include "warnings/PopulationThresholds.h"

using namespace Qt::StringLiterals;

namespace {

MetricSettings fromLines(const LineFile::Lines& values) {
    MetricSettings s;
    // A file that could not be read gives the struct's defaults.
    if (!values.ok)
        return s;
    if (!values.lines.isEmpty())
        s.chosen = RelatednessMetrics::byName(values.lines.at(0))
                       .value_or(RelatednessMetrics::defaultMetric);
    if (values.lines.size() > 1)
        s.thresholdsMetric = RelatednessMetrics::byName(values.lines.at(1));
    return s;
}

} // namespace

MetricSettings MetricSettings::read(const SettingsFolder& folder) {
    return fromLines(LineFile::readValues(folder.filePath(fileName)));
}

MetricSettings MetricSettings::fromFileBytes(const QByteArray& bytes) {
    return fromLines(LineFile::parseValues(bytes));
}

QStringList MetricSettings::fileLines() const {
    QStringList values{RelatednessMetrics::displayName(chosen)};
    // An unknown thresholds metric is written as an empty line, which reads back as unknown.
    values << (thresholdsMetric ? RelatednessMetrics::displayName(*thresholdsMetric) : QString());
    return LineFile::encodeValues(values);
}

QList<LineFile::FileLines> MetricSettings::thresholdFiles(const SettingsFolder& folder,
                                                          const PopulationThresholds& thresholds,
                                                          std::optional<RelatednessMetric> metric) {
    // The current file is read so that the chosen metric is kept and only the thresholds metric is
    // replaced.
    MetricSettings settings = read(folder);
    settings.thresholdsMetric = metric;
    return {{folder.filePath(SettingsFolder::percSettingsFile), thresholds.toFileLines()},
            {folder.filePath(fileName), settings.fileLines()}};
}

Result MetricSettings::write(const SettingsFolder& folder) const {
    return LineFile::writeLines(folder.filePath(fileName), fileLines());
}

QString MetricSettings::quotedMetric(std::optional<RelatednessMetric> metric) {
    return metric ? u"\"%1\""_s.arg(RelatednessMetrics::displayName(*metric)) : u"another metric"_s;
}

QString MetricSettings::thresholdsMismatchText() const {
    // A thresholds metric this program does not know shows as "another metric".
    const QString calculated = quotedMetric(thresholdsMetric);
    return u"The population thresholds were calculated with %1, not with \"%2\".\n"
           u"They are not used until they are calculated again in Warning Flag Settings."_s.arg(
               calculated, RelatednessMetrics::displayName(chosen));
}
