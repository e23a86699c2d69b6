/*
 * Holds per-population relatedness thresholds as text and moves them to and from a tab-separated
 * line file in the settings folder. Each row keeps its threshold as written, and value() parses it
 * only when asked. fromFileLines checks every line before replacing *out, and toFileLines writes
 * the same form back, with the population escaped by LineFile.
 */
#include "warnings/PopulationThresholds.h"

#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"
#include "files/NumberText.h"

#include <cmath>

std::optional<double> PopulationThreshold::value() const {
    return parseThreshold(threshold);
}

QString PopulationThreshold::formatThreshold(double v) {
    // Uses three decimals, then removes trailing zeros and a bare point: 0.250 gives "0.25", 2.000
    // gives "2", and -0.0004 rounds to "-0.000" and ends as "0".
    QString text = QString::number(v, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

std::optional<double> PopulationThreshold::parseThreshold(const QString& text) {
    return NumberText::parse(text, NumberText::Source::File);
}

const PopulationThreshold* PopulationThresholds::find(const QString& population) const {
    for (const PopulationThreshold& row : rows) {
        // The comparison ignores case, and the first matching row wins.
        if (row.population.compare(population, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

QStringList PopulationThresholds::toFileLines() const {
    QStringList lines;
    lines.reserve(rows.size());
    for (const PopulationThreshold& row : rows)
        lines.append(LineFile::encodeValue(row.population) + QLatin1Char('\t') + row.threshold);
    return lines;
}

bool PopulationThresholds::fromFileLines(const QStringList& lines, PopulationThresholds* out) {
    // An empty list is not a thresholds file. When any line fails, *out is left as it was.
    if (lines.isEmpty())
        return false;
    PopulationThresholds table;
    table.rows.reserve(lines.size());
    for (const QString& line : lines) {
        PopulationThreshold row;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            // No population: the whole line is the threshold, which must be there.
            if (!PopulationThreshold::parseThreshold(line))
                return false;
            row.threshold = line.trimmed();
        } else {
            if (!LineFile::decodeValue(line.left(tab), &row.population))
                return false;
            const qsizetype next = line.indexOf(QLatin1Char('\t'), tab + 1);
            // Only the text between the first tab and any second tab is the threshold; later
            // fields are ignored.
            row.threshold = line.mid(tab + 1, next < 0 ? -1 : next - tab - 1).trimmed();
            // An empty threshold is a population not computed yet, as written.
            if (!row.threshold.isEmpty() && !PopulationThreshold::parseThreshold(row.threshold))
                return false;
        }
        // The estimators' relatedness, and so their thresholds, may lie below 0 and above 1.
        if (const auto v = row.value(); v && !std::isfinite(*v))
            return false;
        // Only a table without populations has a row without one, and then only that row: a
        // list of bare numbers is some other file.
        if (row.population.isEmpty() && !table.rows.isEmpty() &&
            table.rows.constFirst().population.isEmpty())
            return false;
        table.rows.append(row);
    }
    *out = std::move(table);
    return true;
}

bool PopulationThresholds::fromFileBytes(const QByteArray& bytes, PopulationThresholds* out) {
    const LineFile::Lines file = LineFile::parse(bytes);
    return file.ok && fromFileLines(file.lines, out);
}

Result PopulationThresholds::write(const SettingsFolder& folder) const {
    return LineFile::writeLines(folder.filePath(SettingsFolder::percSettingsFile), toFileLines());
}

void setPopRelVals(int tmpCount, const PopulationThresholds& tmpArray,
                   PopulationThresholds& popRelVals) {
    // Keeps the first tmpCount + 1 rows, bounded to the rows available: tmpCount 2 with 5 rows
    // keeps 3, and a negative count keeps none.
    QList<PopulationThreshold> rows(
        qBound(qsizetype(0), qsizetype(tmpCount) + 1, tmpArray.rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = tmpArray.rows[i];
    popRelVals.rows = std::move(rows);
}
