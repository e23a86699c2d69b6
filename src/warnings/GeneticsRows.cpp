#include "warnings/GeneticsRows.h"

#include "database/DatabaseSettings.h"

#include <QMap>

#include <cmath>

using namespace Qt::StringLiterals;

GeneticsRows GeneticsRows::read(MatingDatabase& db, const DatabaseSettings& settings) {
    GeneticsRows out;
    bool lociOk = false;
    const int loci = settings.lociCount.toInt(&lociOk);
    out.layout =
        GenotypeLayout{lociOk ? std::max(loci, 0) : 0, settings.firstLocusColumn.position, 0};
    out.codes = GenotypeCodes(out.layout.lociCount);
    out.usePopulation = settings.usePopulation && settings.populationColumn.isSet();
    out.useCohort = settings.useCohort && settings.cohortColumn.isSet();
    auto cell = [](const DbRow& row, int position) {
        return position >= 0 && position < row.size() ? row.at(position) : QVariant();
    };

    QMap<QString, PopulationRows> byPopulation; // lower-case name, so in ascending order
    auto eachRow = [&](const DbRow& row) {
        QString name;
        if (out.usePopulation) {
            const QVariant p = cell(row, settings.populationColumn.position);
            name = p.isNull() ? QString() : p.toString();
            if (name.isEmpty())
                return;
        }
        std::optional<double> cohort;
        if (out.useCohort) {
            const QVariant c = cell(row, settings.cohortColumn.position);
            bool ok = false;
            const double v = c.isNull() ? 0.0 : c.toDouble(&ok);
            if (ok && std::isfinite(v))
                cohort = v;
        }
        PopulationRows& group = byPopulation[name.toLower()];
        // One spelling stands for the population: the first in code-point order.
        if (group.rows.isEmpty() || name < group.name)
            group.name = name;
        if (cohort) {
            out.anyCohort = true;
            group.latest = group.latest ? std::max(*group.latest, *cohort) : *cohort;
        }
        group.rows.append({out.codes.rowCount(), cohort});
        out.codes.appendRow(row, out.layout.firstLocusColumn);
    };
    db.forEachRow(u"SELECT * FROM "_s + db.quoteName(settings.geneticsTable), eachRow);
    if (!out.usePopulation && byPopulation.isEmpty())
        byPopulation.insert(QString(), PopulationRows{});
    out.populations = byPopulation.values();
    return out;
}

AlleleFrequencies GeneticsRows::frequencies(const PopulationRows& population) const {
    // As AlleleFrequencies::fromRows counts the rows: alleles in the order first seen.
    AlleleFrequencies f(layout.lociCount);
    for (const auto& [r, cohort] : population.rows)
        f.count(codes.genotype(r));
    f.finish();
    return f;
}
