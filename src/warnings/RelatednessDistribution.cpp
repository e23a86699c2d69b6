#include "warnings/RelatednessDistribution.h"

#include "database/DatabaseSettings.h"
#include "database/MatingDatabase.h"
#include "database/NumberText.h"
#include "pairing/Genotypes.h"
#include "pairing/Relatedness.h"

#include <QLocale>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------
// GenotypeCodes

GenotypeCodes::GenotypeCodes(int lociCount)
    : m_loci(std::max(lociCount, 0))
    , m_locus(size_t(m_loci)) {}

namespace {

template <typename Key>
std::uint32_t codeOf(QHash<Key, std::uint32_t>& codes, const Key& key, std::uint32_t next) {
    auto it = codes.constFind(key);
    if (it == codes.constEnd())
        it = codes.insert(key, next);
    return *it;
}

} // namespace

std::uint32_t GenotypeCodes::alleleCode(Locus& locus, const QVariant& cell) {
    const AlleleValue v = AlleleValue::fromVariant(cell);
    if (!v.isPresent())
        return 0;
    // Codes are shared exactly when AlleleValue::sameAs calls the values equal: numbers by value
    // (0 and -0 alike), texts exactly, a number never with a text.
    const auto next = std::uint32_t(locus.numberCodes.size() + locus.textCodes.size() + 1);
    if (v.kind() == AlleleValue::Kind::Number)
        return codeOf(locus.numberCodes, v.numberValue() + 0.0, next);
    return codeOf(locus.textCodes, v.textValue(), next);
}

bool GenotypeCodes::addRow(const QVariantList& alleleCells) {
    return addRow(alleleCells, 0);
}

bool GenotypeCodes::addRow(const QVariantList& cells, int firstAlleleColumn) {
    auto cellAt = [&](int i) {
        const qsizetype c = qsizetype(firstAlleleColumn) + i;
        return c >= 0 && c < cells.size() ? cells.at(c) : QVariant();
    };
    bool anyPresent = false;
    for (int i = 0; i < 2 * m_loci && !anyPresent; ++i)
        anyPresent = AlleleValue::fromVariant(cellAt(i)).isPresent();
    if (!anyPresent)
        return false;
    for (int l = 0; l < m_loci; ++l) {
        Locus& locus = m_locus[size_t(l)];
        const std::uint32_t first = alleleCode(locus, cellAt(2 * l));
        const std::uint32_t second = alleleCode(locus, cellAt(2 * l + 1));
        std::uint32_t genotype = 0;
        if (first != 0) {
            const quint64 key = (quint64(first) << 32) | second;
            auto it = locus.genotypeCodes.constFind(key);
            if (it == locus.genotypeCodes.constEnd()) {
                it = locus.genotypeCodes.insert(key, std::uint32_t(locus.genotypes.size()));
                locus.genotypes.emplace_back(first, second);
            }
            genotype = *it;
        }
        m_codes.push_back(genotype);
    }
    ++m_rows;
    return true;
}

int GenotypeCodes::shared(int locus, std::uint32_t first, std::uint32_t second) const {
    // Equal allele codes stand for equal values, so the rule runs on the codes as numbers.
    const auto& genotypes = m_locus[size_t(locus)].genotypes;
    auto value = [](std::uint32_t code) {
        return code == 0 ? AlleleValue::missing() : AlleleValue::number(double(code));
    };
    const auto& [a1, a2] = genotypes[first];
    const auto& [b1, b2] = genotypes[second];
    return sharedAllelesAtLocus(value(a1), value(a2), value(b1), value(b2));
}

// ---------------------------------------------------------------------------------------------
// Thresholds

std::optional<float> RelatednessDistribution::Population::threshold() const {
    if (!thresholdThousandths)
        return std::nullopt;
    return float(double(*thresholdThousandths) / 1000.0);
}

PopulationThresholds RelatednessDistribution::Result::thresholds() const {
    PopulationThresholds table;
    for (const Population& p : populations) {
        PopulationThreshold row{p.name, QString()};
        if (const auto t = p.threshold())
            row.setValue(double(*t));
        table.rows.append(row);
    }
    return table;
}

namespace {

__extension__ typedef __int128 Wide;

// A decimal text as digits x 10^-scale; none when it is no plain decimal number.
struct Decimal {
    Wide digits = 0;
    int scale = 0;
};

std::optional<Decimal> parseDecimal(const QString& text) {
    const QString t = text.trimmed();
    const QChar localePoint = QLocale::system().decimalPoint().at(0);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+'))
        ++i;
    Decimal d;
    int digitCount = 0;
    bool point = false;
    bool any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            any = true;
            if (d.digits == 0 && c == u'0') {
                if (point)
                    ++d.scale;
                continue;
            }
            if (++digitCount > 30)
                return std::nullopt;
            d.digits = d.digits * 10 + (c.unicode() - u'0');
            if (point)
                ++d.scale;
        } else if (!point && (c == u'.' || c == localePoint)) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < t.size()) {
        if (t[i] != u'e' && t[i] != u'E')
            return std::nullopt;
        bool ok = false;
        const int exponent = t.mid(i + 1).toInt(&ok);
        if (!ok || exponent < -60 || exponent > 60)
            return std::nullopt;
        d.scale -= exponent;
    }
    if (d.digits == 0)
        d.scale = 0;
    while (d.scale < 0) {
        if (d.digits > Wide(1) << 100)
            return std::nullopt;
        d.digits *= 10;
        ++d.scale;
    }
    return d;
}

} // namespace

std::optional<quint64> RelatednessDistribution::position(const QString& percentile, quint64 m) {
    std::optional<Decimal> d = parseDecimal(percentile);
    if (!d) {
        // Another spelling of a number (the locale's grouping, ...): its shortest exact digits.
        const auto v = NumberText::parse(percentile);
        if (!v)
            return std::nullopt;
        d = parseDecimal(QString::number(*v, 'g', 17));
        if (!d)
            return std::nullopt;
    }
    // Decimals beyond the 16th are dropped, so that p x m stays within 128 bits.
    while (d->scale > 16) {
        d->digits /= 10;
        --d->scale;
    }
    Wide denominator = 100;
    for (int i = 0; i < d->scale; ++i)
        denominator *= 10;
    if (d->digits > denominator) // above 100 percent
        return std::nullopt;
    if (m == 0)
        return 0;
    const Wide numerator = d->digits * Wide(m);
    Wide pos = numerator / denominator;
    const Wide twiceRest = 2 * (numerator - pos * denominator);
    if (twiceRest > denominator || (twiceRest == denominator && pos % 2 != 0))
        ++pos;
    return std::min(quint64(pos), m - 1);
}

// ---------------------------------------------------------------------------------------------
// Counting

namespace {

constexpr int maxFullTableGenotypes = 1024;
constexpr qsizetype rowsPerBlock = 8;

// What every counting thread reads. A pair's sum is (compared loci) x stride + shared alleles,
// shared being below the stride; pairs are counted per sum, in two interleaved lanes per
// group so that neighbouring pairs with the same sum do not wait on each other's count.
struct Plan {
    int loci = 0;
    std::uint32_t stride = 0;
    std::size_t sums = 0;                  // (loci + 1) x stride
    std::vector<std::uint32_t> offsets;    // per locus, into the flat genotype space
    std::vector<std::vector<quint8>> full; // per locus: shared counts of every genotype pair
    std::vector<qsizetype> groupEnd;       // per row: end of its group
    std::vector<int> groupOf;              // per row
    int groups = 0;

    std::size_t laneSize() const { return 2 * sums; }
    std::size_t countsSize() const { return std::size_t(groups) * laneSize(); }
};

template <typename Code>
class Counter {
public:
    Counter(const GenotypeCodes& codes, const Plan& plan, std::vector<Code>&& flat)
        : m_codes(codes)
        , m_plan(plan)
        , m_flat(std::move(flat)) {}

    // Counts blocks of rows until none is left or `stop` is set.
    void run(std::atomic<qsizetype>& next, std::atomic<qint64>& done, const std::atomic<bool>& stop,
             std::vector<quint64>& counts, const std::function<bool()>& afterBlock) const {
        const qsizetype rows = m_codes.rowCount();
        std::vector<std::uint32_t> rowTable(m_plan.offsets.back(), 0);
        while (!stop.load(std::memory_order_relaxed)) {
            const qsizetype first = next.fetch_add(rowsPerBlock, std::memory_order_relaxed);
            if (first >= rows)
                break;
            const qsizetype last = std::min(first + rowsPerBlock, rows);
            qint64 pairs = 0;
            for (qsizetype i = first; i < last; ++i) {
                const qsizetype end = m_plan.groupEnd[size_t(i)];
                if (end - i < 2)
                    continue;
                fillRowTable(i, rowTable);
                quint64* lanes =
                    counts.data() + size_t(m_plan.groupOf[size_t(i)]) * m_plan.laneSize();
                countRow(i, end, rowTable.data(), lanes, lanes + m_plan.sums);
                pairs += end - i - 1;
            }
            done.fetch_add(pairs, std::memory_order_relaxed);
            if (afterBlock && !afterBlock())
                break;
        }
    }

private:
    // What row i's genotype at each locus adds to a pair with each genotype of that locus.
    void fillRowTable(qsizetype i, std::vector<std::uint32_t>& table) const {
        for (int l = 0; l < m_plan.loci; ++l) {
            const std::uint32_t offset = m_plan.offsets[size_t(l)];
            const auto count = std::uint32_t(m_plan.offsets[size_t(l) + 1] - offset);
            std::uint32_t* out = table.data() + offset;
            const std::uint32_t mine = m_codes.code(i, l);
            out[0] = 0;
            if (mine == 0) {
                std::fill(out + 1, out + count, 0u);
                continue;
            }
            const auto& full = m_plan.full[size_t(l)];
            if (!full.empty()) {
                const quint8* row = full.data() + size_t(mine) * count;
                for (std::uint32_t g = 1; g < count; ++g)
                    out[g] = m_plan.stride + row[g];
            } else {
                for (std::uint32_t g = 1; g < count; ++g)
                    out[g] = m_plan.stride + std::uint32_t(m_codes.shared(l, mine, g));
            }
        }
    }

    // Row i against rows i + 1 to end - 1, two at a time, each sum in two halves.
    void countRow(qsizetype i, qsizetype end, const std::uint32_t* table, quint64* lane0,
                  quint64* lane1) const {
        const auto loci = size_t(m_plan.loci);
        const Code* a = m_flat.data() + size_t(i + 1) * loci;
        qsizetype j = i + 1;
        for (; j + 1 < end; j += 2, a += 2 * loci) {
            const Code* b = a + loci;
            std::uint32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
            size_t l = 0;
            for (; l + 1 < loci; l += 2) {
                a0 += table[a[l]];
                a1 += table[a[l + 1]];
                b0 += table[b[l]];
                b1 += table[b[l + 1]];
            }
            if (l < loci) {
                a0 += table[a[l]];
                b0 += table[b[l]];
            }
            ++lane0[a0 + a1];
            ++lane1[b0 + b1];
        }
        if (j < end) {
            std::uint32_t sum = 0;
            for (size_t l = 0; l < loci; ++l)
                sum += table[a[l]];
            ++lane0[sum];
        }
    }

    const GenotypeCodes& m_codes;
    const Plan& m_plan;
    std::vector<Code> m_flat; // per row and locus: the genotype's place in the row table
};

template <typename Code>
bool countAll(const GenotypeCodes& codes, const Plan& plan, qint64 totalPairs,
              const RelatednessDistribution::Progress& progress, int threads,
              std::vector<quint64>& counts) {
    std::vector<Code> flat(size_t(codes.rowCount()) * size_t(plan.loci));
    for (qsizetype r = 0; r < codes.rowCount(); ++r)
        for (int l = 0; l < plan.loci; ++l)
            flat[size_t(r) * size_t(plan.loci) + size_t(l)] =
                Code(plan.offsets[size_t(l)] + codes.code(r, l));
    const Counter<Code> counter(codes, plan, std::move(flat));

    std::atomic<qsizetype> next{0};
    std::atomic<qint64> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::vector<quint64>> local(size_t(threads - 1),
                                            std::vector<quint64>(plan.countsSize(), 0));
    std::vector<std::thread> workers;
    workers.reserve(local.size());
    for (auto& c : local)
        workers.emplace_back([&] { counter.run(next, done, stop, c, {}); });

    using Clock = std::chrono::steady_clock;
    auto lastReport = Clock::now() - std::chrono::seconds(1); // the first block reports
    const std::function<bool()> report = [&] {
        if (!progress || Clock::now() - lastReport < std::chrono::milliseconds(40))
            return true;
        lastReport = Clock::now();
        if (!progress(done.load(std::memory_order_relaxed), totalPairs)) {
            stop.store(true);
            return false;
        }
        return true;
    };
    counter.run(next, done, stop, counts, report);
    for (auto& w : workers)
        w.join();
    if (stop.load())
        return false;
    for (const auto& c : local)
        for (size_t k = 0; k < c.size(); ++k)
            counts[k] += c[k];
    return !progress || progress(totalPairs, totalPairs);
}

} // namespace

RelatednessDistribution::Result
RelatednessDistribution::count(const GenotypeCodes& codes, const QList<Group>& groups,
                               const QString& percentile, const Progress& progress, int threads) {
    Plan plan;
    plan.loci = codes.lociCount();
    plan.stride = std::uint32_t(2 * plan.loci + 1);
    plan.sums = size_t(plan.loci + 1) * plan.stride;
    plan.offsets.push_back(0);
    plan.full.resize(size_t(plan.loci));
    for (int l = 0; l < plan.loci; ++l) {
        const int count = codes.genotypeCount(l);
        plan.offsets.push_back(plan.offsets.back() + std::uint32_t(count));
        if (count > maxFullTableGenotypes)
            continue;
        auto& full = plan.full[size_t(l)];
        full.assign(size_t(count) * size_t(count), 0);
        for (int a = 1; a < count; ++a)
            for (int b = 1; b < count; ++b)
                full[size_t(a) * size_t(count) + size_t(b)] =
                    quint8(codes.shared(l, std::uint32_t(a), std::uint32_t(b)));
    }
    // The value bucket of every sum: empty without a compared locus, else the proportion.
    std::vector<int> bucketOf(plan.sums, 0);
    for (int loci = 1; loci <= plan.loci; ++loci) {
        for (int shared = 0; shared <= 2 * loci; ++shared) {
            const double value = roundToThousandths(double(shared) / double(2 * loci));
            bucketOf[size_t(loci) * plan.stride + size_t(shared)] =
                int(1 + std::lround(value * 1000.0));
        }
    }
    plan.groups = int(groups.size());
    plan.groupEnd.assign(size_t(codes.rowCount()), 0);
    plan.groupOf.assign(size_t(codes.rowCount()), 0);
    qint64 totalPairs = 0;
    for (int g = 0; g < plan.groups; ++g) {
        const Group& group = groups[g];
        for (qsizetype r = group.begin; r < group.end; ++r) {
            plan.groupEnd[size_t(r)] = group.end;
            plan.groupOf[size_t(r)] = g;
        }
        const qint64 n = group.end - group.begin;
        totalPairs += n * (n - 1) / 2;
    }

    if (threads <= 0)
        threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // Threads pay off only on real work.
    if (totalPairs < 200000)
        threads = 1;
    threads = std::clamp(threads, 1, 16);

    std::vector<quint64> counts(plan.countsSize(), 0);
    const bool finished =
        plan.offsets.back() <= std::numeric_limits<std::uint16_t>::max()
            ? countAll<std::uint16_t>(codes, plan, totalPairs, progress, threads, counts)
            : countAll<std::uint32_t>(codes, plan, totalPairs, progress, threads, counts);
    Result result;
    if (!finished) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    for (int g = 0; g < plan.groups; ++g) {
        Population p;
        p.name = groups[g].name;
        const quint64* lanes = counts.data() + size_t(g) * plan.laneSize();
        for (size_t s = 0; s < plan.sums; ++s)
            p.counts[size_t(bucketOf[s])] += lanes[s] + lanes[plan.sums + s];
        for (quint64 c : p.counts)
            p.values += c;
        if (p.values < 2) {
            p.thresholdThousandths = 0;
        } else if (const auto pos = position(percentile, p.values)) {
            quint64 seen = 0;
            for (int b = 0; b < bucketCount; ++b) {
                seen += p.counts[size_t(b)];
                if (seen > *pos) {
                    if (b > 0)
                        p.thresholdThousandths = b - 1;
                    break;
                }
            }
        }
        result.populations.append(std::move(p));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Selection from the genetics table

RelatednessDistribution::Selection RelatednessDistribution::select(MatingDatabase& db,
                                                                   const DatabaseSettings& settings,
                                                                   int cohortsBack) {
    Selection selection;
    bool lociOk = false;
    const int loci = settings.lociCount.toInt(&lociOk);
    selection.codes = GenotypeCodes(lociOk ? loci : 0);

    const QList<DbRow> rows = db.query(u"SELECT * FROM "_s + db.quoteName(settings.geneticsTable));
    const bool usePop = settings.usePopulation && settings.populationColumn.isSet();
    const bool useCohort = settings.useCohort && settings.cohortColumn.isSet();
    auto cell = [](const DbRow& row, int position) {
        return position >= 0 && position < row.size() ? row.at(position) : QVariant();
    };

    struct Candidates {
        QString name;
        std::optional<double> latest;
        QList<std::pair<qsizetype, std::optional<double>>> rows; // row, its cohort
    };
    QMap<QString, Candidates> byPopulation; // lower-case name, so in ascending order
    bool anyCohort = false;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const DbRow& row = rows[r];
        QString name;
        if (usePop) {
            const QVariant p = cell(row, settings.populationColumn.position);
            name = p.isNull() ? QString() : p.toString();
            if (name.isEmpty())
                continue;
        }
        std::optional<double> cohort;
        if (useCohort) {
            const QVariant c = cell(row, settings.cohortColumn.position);
            bool ok = false;
            const double v = c.isNull() ? 0.0 : c.toDouble(&ok);
            if (ok && std::isfinite(v))
                cohort = v;
        }
        Candidates& group = byPopulation[name.toLower()];
        // One spelling stands for the population: the first in code-point order.
        if (group.rows.isEmpty() || name < group.name)
            group.name = name;
        if (cohort) {
            anyCohort = true;
            group.latest = group.latest ? std::max(*group.latest, *cohort) : *cohort;
        }
        group.rows.append({r, cohort});
    }
    if (usePop && byPopulation.isEmpty()) {
        selection.outcome = Outcome::NoPopulationValues;
        return selection;
    }
    if (useCohort && !anyCohort) {
        selection.outcome = Outcome::NoCohortValues;
        return selection;
    }
    if (!usePop && byPopulation.isEmpty())
        byPopulation.insert(QString(), Candidates{});
    // Without a population column the window is the latest cohort of the whole table.
    const int firstAllele = settings.firstLocusColumn.position;
    for (const Candidates& group : std::as_const(byPopulation)) {
        Group g{group.name, selection.codes.rowCount(), 0};
        for (const auto& [r, cohort] : group.rows) {
            if (useCohort && !(cohort && group.latest && *cohort >= *group.latest - cohortsBack))
                continue;
            selection.codes.addRow(rows[r], firstAllele);
        }
        g.end = selection.codes.rowCount();
        selection.groups.append(g);
    }
    if (selection.codes.rowCount() == 0)
        selection.outcome = Outcome::NoGenotypedIndividuals;
    return selection;
}

RelatednessDistribution::Result RelatednessDistribution::calculate(const DatabaseSettings& settings,
                                                                   const QString& percentile,
                                                                   const QString& cohortsBack,
                                                                   const Progress& progress,
                                                                   int threads) {
    int back = 0;
    if (settings.useCohort) {
        if (const auto v = NumberText::parse(cohortsBack))
            back = NumberText::roundToInt(*v).value_or(std::numeric_limits<int>::max());
    }
    Selection selection;
    {
        MatingDatabase db;
        db.open(settings.databasePath);
        selection = select(db, settings, back);
    }
    if (selection.outcome != Outcome::Calculated) {
        Result result;
        result.outcome = selection.outcome;
        return result;
    }
    return count(selection.codes, selection.groups, percentile, progress, threads);
}

QString RelatednessDistribution::outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::NoGenotypedIndividuals:
        return QStringLiteral("no individual in the calculation has allelic information");
    case Outcome::NoPopulationValues:
        return QStringLiteral("no individual in the genetics table has a population");
    case Outcome::NoCohortValues:
        return QStringLiteral("no individual in the genetics table has a cohort");
    case Outcome::Cancelled:
        return QStringLiteral("cancelled");
    case Outcome::Calculated:
        break;
    }
    return QString();
}
