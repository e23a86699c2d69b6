/*
 * Reads the genetics table named in the database settings into allele codes and groups the rows
 * that take part by population, keyed by the lower-cased name, with each group's row indices,
 * cohorts and latest cohort. Reading tries the database's raw-row path first and falls back to the
 * QVariant row path when that returns false. Both paths share the same placement and grouping
 * lambdas, so rows are kept or dropped by one rule. frequencies then counts allele frequencies
 * over one group's stored rows.
 */
#include "warnings/GeneticsRows.h"

#include "database/settings/DatabaseSettings.h"

#include <QMap>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

GeneticsRows GeneticsRows::read(MatingDatabase& db, const DatabaseSettings& settings) {
    GeneticsRows out;
    bool lociOk = false;
    // A locus count that is not a whole number gives zero loci, and a negative one is clamped to
    // zero.
    const int loci = settings.lociCount.toInt(&lociOk);
    out.layout =
        GenotypeLayout{lociOk ? std::max(loci, 0) : 0, settings.firstLocusColumn.position, 0};
    out.codes = GenotypeCodes(out.layout.lociCount);
    out.usePopulation = settings.usePopulation && settings.populationColumn.isSet();
    out.useCohort = settings.useCohort && settings.cohortColumn.isSet();
    auto cell = [](const DbRow& row, int position) {
        // A negative or out-of-range position gives a null QVariant, so an unset column reads as
        // an empty cell.
        return position >= 0 && position < row.size() ? row.at(position) : QVariant();
    };

    QMap<QString, PopulationRows> byPopulation; // lower-case name, so in ascending order
    // A row's population and cohort; none for a row that takes no part.
    auto place =
        [&](const QVariant& p,
            const QVariant& c) -> std::optional<std::pair<QString, std::optional<double>>> {
        QString name;
        if (out.usePopulation) {
            // A null or empty name drops the row when populations are used; without them the name
            // stays empty, so every row falls into one group.
            name = p.isNull() ? QString() : p.toString();
            if (name.isEmpty())
                return std::nullopt;
        }
        std::optional<double> cohort;
        if (out.useCohort) {
            bool ok = false;
            // A null, non-numeric, infinite or NaN cohort leaves the row without a cohort, but the
            // row still takes part.
            const double v = c.isNull() ? 0.0 : c.toDouble(&ok);
            if (ok && std::isfinite(v))
                cohort = v;
        }
        return std::pair{name, cohort};
    };
    // Puts the next row of the codes in its population.
    auto addRow = [&](const QString& name, std::optional<double> cohort) {
        // Names differing only in case share a group: "Herd A" and "herd a" both key "herd a", and
        // "Herd A" names it because 'H' sorts before 'h'.
        PopulationRows& group = byPopulation[name.toLower()];
        // One spelling stands for the population: the first in code-point order.
        if (group.rows.isEmpty() || name < group.name)
            group.name = name;
        if (cohort) {
            out.anyCohort = true;
            group.latest = group.latest ? std::max(*group.latest, *cohort) : *cohort;
        }
        // The index is the row count before the append, so addRow must run before appendRow or it
        // would point one row too far.
        group.rows.append({out.codes.rowCount(), cohort});
    };
    auto eachRow = [&](const DbRow& row) {
        const auto placed = place(cell(row, settings.populationColumn.position),
                                  cell(row, settings.cohortColumn.position));
        if (!placed)
            return;
        addRow(placed->first, placed->second);
        out.codes.appendRow(row, out.layout.firstLocusColumn);
    };
    const QString select = u"SELECT * FROM "_s + db.quoteName(settings.geneticsTable);
    // On SQLite the allele cells go to the codes as they are stored, without a QVariant each:
    // a panel of hundreds of loci has a million cells.
    std::vector<AlleleCell> alleles(size_t(2 * out.layout.lociCount));
    const int first = out.layout.firstLocusColumn;
    const bool raw = db.forEachRawRow(select, [&](const MatingDatabase::RawCell* cells, int count) {
        auto variant = [&](int position) {
            return position >= 0 && position < count ? cells[position].toVariant() : QVariant();
        };
        const auto placed = place(variant(settings.populationColumn.position),
                                  variant(settings.cohortColumn.position));
        if (!placed)
            return;
        for (size_t i = 0; i < alleles.size(); ++i) {
            const int c = first + int(i);
            AlleleCell& allele = alleles[i];
            allele = AlleleCell{};
            // A negative first column, or a column past the end of the row, leaves the cell null.
            if (first < 0 || c >= count)
                continue;
            using Type = MatingDatabase::RawCell::Type;
            switch (cells[c].type) {
            case Type::Null:
                break;
            case Type::Integer:
                allele.kind = AlleleCell::Kind::Number;
                allele.number = double(cells[c].integer);
                break;
            case Type::Float:
                allele.kind = AlleleCell::Kind::Number;
                allele.number = cells[c].real;
                break;
            case Type::Text:
            case Type::Blob:
                allele.kind = AlleleCell::Kind::Text;
                allele.text = cells[c].bytes;
                break;
            }
        }
        addRow(placed->first, placed->second);
        out.codes.appendRow(alleles.data());
    });
    if (!raw)
        db.forEachRow(select, eachRow);
    // Without a population column, an empty table still yields one unnamed population; with one,
    // it yields none.
    if (!out.usePopulation && byPopulation.isEmpty())
        byPopulation.insert(QString(), PopulationRows{});
    // QMap values come in ascending key order, which gives the case-insensitive name order.
    out.populations = byPopulation.values();
    return out;
}

AlleleFrequencies GeneticsRows::frequencies(const PopulationRows& population) const {
    // As AlleleFrequencies::fromRows counts the rows: alleles in the order first seen.
    AlleleFrequencies f(layout.lociCount);
    // The cohort is ignored here, so every row of the population counts.
    for (const auto& [r, cohort] : population.rows)
        f.count(codes.genotype(r));
    f.finish();
    return f;
}
