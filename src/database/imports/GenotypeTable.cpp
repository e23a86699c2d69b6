/*
 * Builds the database table from read genotypes and holds the checks every reader shares. toTable
 * lays out columns and row cells in the same order, so cell i lands in column i; locusProblem runs
 * once per locus as names are read, and idProblem once over a finished table.
 */
#include "database/imports/GenotypeTable.h"

#include <QHash>

using namespace Qt::StringLiterals;

ImportedTable GenotypeTable::toTable() const {
    ImportedTable t;
    // Must match the row order below: four fixed columns, two per locus, then Comments. Loci
    // {"A","B"} give ID, Population, Sex, Cohort, A_1, A_2, B_1, B_2, Comments: 2 × 2 + 5 = 9
    // columns.
    t.columns = {{u"ID"_s, u"Text"_s},
                 {u"Population"_s, u"Text"_s},
                 {u"Sex"_s, u"Text"_s},
                 {u"Cohort"_s, u"Long Integer"_s}};
    for (const QString& locus : loci) {
        t.columns.append({locus + u"_1"_s, u"Long Integer"_s});
        t.columns.append({locus + u"_2"_s, u"Long Integer"_s});
    }
    t.columns.append({u"Comments"_s, u"Text"_s});
    t.rows.reserve(individuals.size());
    for (const Individual& individual : individuals) {
        // Sex and Cohort start null; each present allele becomes a qlonglong and each missing one
        // a null. The row fits the columns only when alleles holds two entries per locus.
        DbRow row{individual.id, individual.population, QVariant(), QVariant()};
        for (const std::optional<int>& allele : individual.alleles)
            row.append(allele ? QVariant(qlonglong(*allele)) : QVariant());
        row.append(QVariant());
        t.rows.append(row);
    }
    return t;
}

QString GenotypeChecks::locusProblem(const QStringList& loci, const QString& name) {
    if (name.isEmpty())
        return u"expected a locus name, found an empty one"_s;
    for (const QString& other : loci) {
        // Compared without letter case, so "Abc" after "ABC" is a repeat.
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return u"the locus \"%1\" is named twice"_s.arg(name);
    }
    return {};
}

GenotypeRead GenotypeChecks::idProblem(const GenotypeTable& table) {
    QHash<QString, int> seen; // lower-case ID -> its line
    for (const GenotypeTable::Individual& individual : table.individuals) {
        if (individual.id.isEmpty())
            return GenotypeRead::failed(individual.line, u"expected an ID, found none"_s);
        // The first holder of an ID keeps its line; a later one differing only in case fails at
        // its own line and names the earlier one's.
        const QString key = individual.id.toLower();
        if (const auto it = seen.constFind(key); it != seen.cend())
            return GenotypeRead::failed(
                individual.line,
                u"the ID \"%1\" is already on line %2"_s.arg(individual.id, QString::number(*it)));
        seen.insert(key, individual.line);
    }
    return {};
}
