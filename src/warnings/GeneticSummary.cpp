/*
 * Builds the summary tables of diversity, relatedness, effective size and seasons, and writes them
 * as CSV. codeGroups copies the genotyped rows of each population and cohort into one shared code
 * table so that each group is a consecutive row range. summarise computes per-locus means, pair
 * relatedness sums through PairCounting and linkage-disequilibrium Ne over those ranges. calculate
 * and calculateEffectiveSizes read GeneticsRows on their own connection and then delegate. seasons
 * groups the matings table by year and metric and compares each group with the pairs of the same
 * batches in the non-optimised table.
 */
#include "warnings/GeneticSummary.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "files/CsvFile.h"
#include "files/NumberText.h"
#include "files/SafeFile.h"
#include "warnings/GeneticsRows.h"
#include "warnings/LinkageDisequilibriumNe.h"

#include <QDateTime>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace GeneticSummary {

namespace {

// A number with `decimals` decimals and a decimal point; no minus sign on a rounded zero.
QString decimalText(const std::optional<double>& value, int decimals) {
    // A missing or non-finite value gives an empty field, never "nan" or "inf".
    if (!value || !std::isfinite(*value))
        return QString();
    QString text = QString::number(*value, 'f', decimals);
    // Example: -0.0004 with 3 decimals prints "-0.000"; with the zeros and the point removed
    // nothing is left, so the sign goes and "0.000" remains, while "-0.500" keeps its sign.
    if (text.startsWith(u'-') && text.mid(1).remove(u'0').remove(u'.').isEmpty())
        text.remove(0, 1);
    return text;
}

// The per-locus means of a group's rows of `codes`, over the loci where two or more of them
// have both alleles.
void addLocusMeans(const GenotypeCodes& codes, const PairGroup& group, GroupRow& row) {
    // Sums over the qualifying loci, divided by row.loci at the end.
    double alleles = 0.0;
    double ho = 0.0;
    double he = 0.0;
    for (int l = 0; l < codes.lociCount(); ++l) {
        QHash<std::uint32_t, int> copies; // allele code -> copies
        int n = 0;
        int heterozygous = 0;
        for (qsizetype r = group.begin; r < group.end; ++r) {
            // An allele code of 0 on either side means no complete genotype, so that animal is
            // left out at this locus only.
            const auto [a, b] = codes.alleles(l, codes.code(r, l));
            if (a == 0 || b == 0)
                continue;
            ++n;
            heterozygous += a != b ? 1 : 0;
            ++copies[a];
            ++copies[b];
        }
        // Loci with fewer than two complete genotypes count neither in row.loci nor in the means.
        if (n < 2)
            continue;
        ++row.loci;
        // Example: two animals aa and ab give copies {a:3, b:1}, p 0.75 and 0.25, squares 0.625,
        // he = 4/3 × 0.375 = 0.5, ho = 1/2 = 0.5, and 2 alleles.
        double squares = 0.0;
        for (const int c : std::as_const(copies)) {
            const double p = double(c) / double(2 * n);
            squares += p * p;
        }
        alleles += double(copies.size());
        ho += double(heterozygous) / double(n);
        he += double(2 * n) / double(2 * n - 1) * (1.0 - squares);
    }
    // With no qualifying locus the three means stay none, and fis() is then none as well.
    if (row.loci == 0)
        return;
    row.allelesPerLocus = alleles / row.loci;
    row.ho = ho / row.loci;
    row.he = he / row.loci;
}

} // namespace

// Example: ho 0.4 and he 0.5 give 1 - 0.8 = 0.2.
std::optional<double> GroupRow::fis() const {
    if (!ho || !he || *he == 0.0)
        return std::nullopt;
    return 1.0 - *ho / *he;
}

// Example: effectiveDams 2 and effectiveSires 2 give 4 × 2 × 2 / 4 = 4; none only when both are 0.
std::optional<double> SeasonRow::nb() const {
    if (effectiveDams + effectiveSires == 0.0)
        return std::nullopt;
    return 4.0 * effectiveDams * effectiveSires / (effectiveDams + effectiveSires);
}

// Example: 3 dams and 1 sire give 4 × 3 × 1 / 4 = 3.
std::optional<double> SeasonRow::nbSexRatio() const {
    if (dams + sires == 0)
        return std::nullopt;
    return 4.0 * dams * sires / double(dams + sires);
}

namespace {

// One row of the first table: a population's cohort, or the population over all its cohorts,
// its genotyped animals as consecutive rows of the shared codes.
struct CodedGroup {
    // Index of the group's population, also used to pick that population's allele frequencies.
    qsizetype population = 0; // in GeneticsRows::populations
    std::optional<double> cohort;
    // Every matching row, genotyped or not; genotyped is end - begin.
    qsizetype animals = 0;
    // Half-open range [begin, end) of the group's genotyped rows in CodedGroups::codes.
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Each genotyped animal is copied once for its cohort group and again for its population's "all"
// group.
struct CodedGroups {
    GenotypeCodes codes;
    QList<CodedGroup> groups;
};

// The groups of the first table: per population in ascending order of name, its cohorts
// ascending, then its "all" row.
CodedGroups codeGroups(const GeneticsRows& table) {
    // Starts from table.codes.withoutRows() and appends copies of rows, so each group's rows
    // follow one another.
    CodedGroups out{table.codes.withoutRows(), {}};
    for (qsizetype p = 0; p < table.populations.size(); ++p) {
        const PopulationRows& population = table.populations[p];
        auto addGroup = [&](std::optional<double> cohort) {
            // begin is the row count before this group's rows are appended; end is set once they
            // are.
            CodedGroup group{p, cohort, 0, out.codes.rowCount(), 0};
            for (const auto& [r, rowCohort] : population.rows) {
                // A cohort group skips rows of other cohorts and rows without a cohort, which
                // therefore appear only in the "all" group.
                if (cohort && rowCohort != cohort)
                    continue;
                ++group.animals;
                // Pairs are of genotyped animals only: a lone allele makes no genotype.
                if (table.codes.isGenotyped(r))
                    out.codes.addRowOf(table.codes, r);
            }
            group.end = out.codes.rowCount();
            out.groups.append(group);
        };
        // std::set both sorts the cohorts and removes duplicates, giving one group per distinct
        // cohort.
        std::set<double> cohorts;
        for (const auto& [r, cohort] : population.rows)
            if (cohort)
                cohorts.insert(*cohort);
        for (const double cohort : cohorts)
            addGroup(cohort);
        addGroup(std::nullopt);
    }
    return out;
}

QList<EffectiveSizeRow> effectiveSizesOf(const GeneticsRows& table, const CodedGroups& coded,
                                         double cutOff) {
    // One estimator with the cut-off is reused for every group's row range.
    const LinkageDisequilibriumNe estimator(cutOff);
    QList<EffectiveSizeRow> out;
    for (const CodedGroup& g : coded.groups)
        out.append({table.populations[g.population].name, g.cohort,
                    estimator.estimate(coded.codes, g.begin, g.end)});
    return out;
}

} // namespace

Groups summarise(const GeneticsRows& table, RelatednessMetric metric, const PairProgress& progress,
                 int threads) {
    Groups out;
    out.metric = metric;
    const CodedGroups coded = codeGroups(table);
    // Frequencies are computed per population over all its cohorts, so cohort groups share them.
    // Metrics that do not use them get empty ones, and the list stays aligned with
    // table.populations.
    const bool weighAlleles = RelatednessMetrics::usesAlleleFrequencies(metric);
    QList<AlleleFrequencies> frequencies;
    for (const PopulationRows& population : table.populations)
        frequencies.append(weighAlleles ? table.frequencies(population) : AlleleFrequencies());
    QList<PairGroup> groups;
    for (const CodedGroup& g : coded.groups) {
        GroupRow row;
        row.population = table.populations[g.population].name;
        row.cohort = g.cohort;
        row.animals = g.animals;
        row.genotyped = g.end - g.begin;
        // Only the row range of this PairGroup is read here, so the frequencies are left empty.
        addLocusMeans(coded.codes, {row.population, g.begin, g.end, {}}, row);
        out.rows.append(row);
        groups.append({row.population, g.begin, g.end, frequencies[g.population]});
    }

    // No sums means cancelled: the rows are cleared and no effective sizes are computed. Otherwise
    // the sums follow the order of groups, one per group.
    const auto sums = PairCounting::sumValues(coded.codes, groups, metric, progress, threads);
    if (!sums) {
        out.cancelled = true;
        out.rows.clear();
        return out;
    }
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const PairValueSums& s = (*sums)[size_t(g)];
        out.rows[g].pairs = s.pairs;
        // Without pairs, meanRelatedness stays none instead of dividing by zero.
        if (s.pairs > 0)
            out.rows[g].meanRelatedness = s.sum / double(s.pairs);
    }
    out.effectiveSizes = effectiveSizesOf(table, coded, LinkageDisequilibriumNe::defaultCutOff);
    return out;
}

QList<EffectiveSizeRow> effectiveSizes(const GeneticsRows& table, double cutOff) {
    return effectiveSizesOf(table, codeGroups(table), cutOff);
}

// The inner block ends the MatingDatabase's lifetime before the pair counting starts.
Groups calculate(const DatabaseSettings& settings, RelatednessMetric metric,
                 const PairProgress& progress, int threads) {
    GeneticsRows table;
    {
        MatingDatabase db;
        db.open(settings.databasePath);
        table = GeneticsRows::read(db, settings);
    }
    return summarise(table, metric, progress, threads);
}

QList<EffectiveSizeRow> calculateEffectiveSizes(const DatabaseSettings& settings, double cutOff) {
    GeneticsRows table;
    {
        MatingDatabase db;
        db.open(settings.databasePath);
        table = GeneticsRows::read(db, settings);
    }
    return effectiveSizes(table, cutOff);
}

namespace {

// The year of a date cell as the engine returns it; none without a date.
std::optional<int> yearOf(const QVariant& cell) {
    const QDateTime d = MatingDatabase::toDateTime(cell);
    return d.isValid() ? std::optional<int>(d.date().year()) : std::nullopt;
}

// Batches compare by value: the number 3 and the text "3" are one batch.
QString batchKey(const QVariant& cell) {
    // Numeric cells are written with 17 significant digits, so 3, 3.0 and "3" share the key "3".
    // Other text is kept as it is, and a null cell gives an empty key.
    if (cell.isNull())
        return QString();
    bool ok = false;
    const double v = cell.toDouble(&ok);
    return ok ? QString::number(v, 'g', 17) : cell.toString();
}

// 1 / sum(q_i^2), q_i each parent's share of the pairs that name a parent; 0 without one.
double effectiveParents(const QHash<QString, int>& pairsOfParent) {
    double pairs = 0.0;
    for (const int n : pairsOfParent)
        pairs += n;
    double squares = 0.0;
    for (const int n : pairsOfParent)
        squares += (n / pairs) * (n / pairs);
    return squares > 0.0 ? 1.0 / squares : 0.0;
}

// Running sum and count; value() is none while nothing was added.
struct Mean {
    double sum = 0.0;
    quint64 count = 0;
    void add(double v) {
        sum += v;
        ++count;
    }
    std::optional<double> value() const {
        return count ? std::optional<double>(sum / double(count)) : std::nullopt;
    }
};

} // namespace

QList<SeasonRow> seasons(MatingDatabase& db, const DatabaseSettings& settings) {
    struct Season {
        QSet<QString> batches;
        quint64 pairs = 0;
        QHash<QString, int> dams; // ID in lower case -> pairs that name it
        QHash<QString, int> sires;
        Mean relatedness;
    };
    // Seasons ascending, none ("unknown") last; then metrics by name.
    auto seasonOrder = [](const std::optional<int>& a, const std::optional<int>& b) {
        if (a && b)
            return *a < *b;
        return bool(a) && !b;
    };
    using Key = std::pair<std::optional<int>, QString>;
    // Metrics compare case-insensitively first and then case-sensitively, so "A" and "a" sort
    // together but stay separate rows.
    auto keyOrder = [&](const Key& a, const Key& b) {
        if (a.first != b.first)
            return seasonOrder(a.first, b.first);
        const int byName = a.second.compare(b.second, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.second < b.second;
    };
    std::map<Key, Season, decltype(keyOrder)> bySeason(keyOrder);

    // Columns are found by their configured positions; a negative or out-of-range position reads
    // as null, so the value counts as absent.
    const QList<DbRow> rows = db.query(u"SELECT * FROM "_s + db.quoteName(settings.matingsTable));
    auto cell = [&](const DbRow& row, MatingsColumn c) {
        const int position = settings.matingsColumn(c).position;
        return position >= 0 && position < row.size() ? row.at(position) : QVariant();
    };
    // IDs are lowercased so "F12" and "f12" count as one parent; a null or empty ID counts for no
    // parent.
    auto idOf = [](const QVariant& v) { return v.isNull() ? QString() : v.toString().toLower(); };
    for (const DbRow& row : rows) {
        const QVariant metric = cell(row, MatingsColumn::Metric);
        // A row without a valid date goes to the unknown season, and a null metric to the empty
        // metric name.
        Season& s = bySeason[{yearOf(cell(row, MatingsColumn::Date)),
                              metric.isNull() ? QString() : metric.toString()}];
        ++s.pairs;
        const QVariant batch = cell(row, MatingsColumn::Batch);
        if (!batch.isNull())
            s.batches.insert(batchKey(batch));
        if (const QString dam = idOf(cell(row, MatingsColumn::DamId)); !dam.isEmpty())
            ++s.dams[dam];
        if (const QString sire = idOf(cell(row, MatingsColumn::SireId)); !sire.isEmpty())
            ++s.sires[sire];
        // Only cells that NumberText::fromCell reads as a number enter the mean; the pair still
        // counts.
        if (const auto r = NumberText::fromCell(cell(row, MatingsColumn::Relatedness)))
            s.relatedness.add(*r);
    }

    // The pairs as they came, per batch.
    QHash<QString, Mean> natural;
    // Without a named, existing non-optimised table every row's meanNaturalRelatedness stays none.
    // Its rows with a null batch are skipped.
    if (!settings.matingsNonoptTable.isEmpty() && db.tableExists(settings.matingsNonoptTable)) {
        const QString batch = DatabaseSettings::createdMatingsColumnName(MatingsColumn::Batch);
        const QString relatedness =
            DatabaseSettings::createdMatingsColumnName(MatingsColumn::Relatedness);
        const QList<DbRow> nonopt =
            db.query(u"SELECT "_s + db.quoteName(batch) + u", "_s + db.quoteName(relatedness) +
                     u" FROM "_s + db.quoteName(settings.matingsNonoptTable));
        for (const DbRow& row : nonopt) {
            if (row.size() < 2 || row.at(0).isNull())
                continue;
            if (const auto r = NumberText::fromCell(row.at(1)))
                natural[batchKey(row.at(0))].add(*r);
        }
    }

    QList<SeasonRow> out;
    for (const auto& [key, s] : bySeason) {
        SeasonRow row;
        row.season = key.first;
        row.metric = key.second;
        row.batches = int(s.batches.size());
        row.pairs = s.pairs;
        row.dams = int(s.dams.size());
        row.sires = int(s.sires.size());
        row.effectiveDams = effectiveParents(s.dams);
        row.effectiveSires = effectiveParents(s.sires);
        row.meanRelatedness = s.relatedness.value();
        Mean together;
        // Batch sums and counts are pooled, so larger batches weigh more. Example: batch 1 with
        // two pairs summing 0.2 and batch 2 with one pair of 0.4 give 0.6 / 3 = 0.2, not 0.25. A
        // batch missing from the non-optimised table adds nothing.
        for (const QString& batch : s.batches) {
            const Mean m = natural.value(batch);
            together.sum += m.sum;
            together.count += m.count;
        }
        row.meanNaturalRelatedness = together.value();
        out.append(row);
    }
    return out;
}

Result writeCsv(const QString& path, const Groups& groups, const QList<SeasonRow>& seasonRows) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failed(file.errorString());
    // Each table already ends with "\n", so the extra "\n" makes a blank line between tables.
    const QByteArray bytes = (groupsCsv(groups) + u'\n' + seasonsCsv(seasonRows) + u'\n' +
                              effectiveSizesCsv(groups.effectiveSizes))
                                 .toUtf8();
    if (Result written = SafeFile::writeAll(file, bytes); !written)
        return written;
    if (!file.commit())
        return Result::failed(file.errorString());
    return Result::done();
}

QString cohortText(const std::optional<double>& cohort) {
    // Example: 2021 prints "2021" and 2.5 prints "2.5"; none prints "all".
    return cohort ? QString::number(*cohort, 'g', 15) : u"all"_s;
}

QString seasonText(const std::optional<int>& season) {
    return season ? QString::number(*season) : u"unknown"_s;
}

QString groupsCsv(const Groups& groups) {
    QString out =
        u"population,cohort,animals,genotyped,loci,alleles_per_locus,ho,he,fis,mean_relatedness,"
        "pairs\n"_s;
    for (const GroupRow& r : groups.rows) {
        // Population and cohort go through CsvFile::field; an optional value without a number
        // leaves its field empty.
        out += CsvFile::field(r.population) + u',' + CsvFile::field(cohortText(r.cohort)) + u',' +
               QString::number(r.animals) + u',' + QString::number(r.genotyped) + u',' +
               QString::number(r.loci) + u',' + decimalText(r.allelesPerLocus, 3) + u',' +
               decimalText(r.ho, 3) + u',' + decimalText(r.he, 3) + u',' + decimalText(r.fis(), 3) +
               u',' + decimalText(r.meanRelatedness, 3) + u',' + QString::number(r.pairs) + u'\n';
    }
    return out;
}

QString neText(const std::optional<double>& ne) {
    // Checked first because decimalText returns empty for infinite values.
    if (ne && std::isinf(*ne))
        return u"inf"_s;
    return decimalText(ne, 1);
}

QString effectiveSizesCsv(const QList<EffectiveSizeRow>& rows) {
    QString out =
        u"population,cohort,samples,loci,comparisons,r2,r2_expected,ne,ne_low,ne_high\n"_s;
    for (const EffectiveSizeRow& r : rows) {
        const LinkageDisequilibriumNe::Estimate& e = r.estimate;
        // samples is printed with one decimal, while loci and comparisons are printed as whole
        // numbers.
        out += CsvFile::field(r.population) + u',' + CsvFile::field(cohortText(r.cohort)) + u',' +
               decimalText(e.samples, 1) + u',' + QString::number(e.loci) + u',' +
               QString::number(e.comparisons) + u',' + decimalText(e.r2, 6) + u',' +
               decimalText(e.r2Expected, 6) + u',' + neText(e.ne) + u',' + neText(e.neLow) + u',' +
               neText(e.neHigh) + u'\n';
    }
    return out;
}

QString seasonsCsv(const QList<SeasonRow>& rows) {
    QString out = u"season,metric,batches,pairs,dams,sires,nb,nb_sex_ratio,mean_relatedness,"
                  "mean_natural_relatedness\n"_s;
    for (const SeasonRow& r : rows) {
        // The season is printed as it is, and only the metric name goes through CsvFile::field.
        out += seasonText(r.season) + u',' + CsvFile::field(r.metric) + u',' +
               QString::number(r.batches) + u',' + QString::number(r.pairs) + u',' +
               QString::number(r.dams) + u',' + QString::number(r.sires) + u',' +
               decimalText(r.nb(), 1) + u',' + decimalText(r.nbSexRatio(), 1) + u',' +
               decimalText(r.meanRelatedness, 3) + u',' + decimalText(r.meanNaturalRelatedness, 3) +
               u'\n';
    }
    return out;
}

} // namespace GeneticSummary
