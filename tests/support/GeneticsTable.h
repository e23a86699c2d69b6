#pragma once

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

#include <QStringList>

// A small genetics table "Genetics" for the relatedness tests: ID, Pop, Cohort, then two allele
// columns per locus (L1a, L1b, L2a, ...) of the given types. Each row is a line
// "ID Pop Cohort a1 b1 a2 b2 ...", "-" standing for null and "_" for a space.
inline void fillGeneticsTable(MatingDatabase& db, const QStringList& locusTypes,
                              const QStringList& rows) {
    QStringList names{"ID", "Pop", "Cohort"};
    QList<ColumnDef> defs{{"ID", "Text"}, {"Pop", "Text"}, {"Cohort", "Long Integer"}};
    for (int locus = 0; locus < locusTypes.size(); ++locus) {
        for (const char* allele : {"a", "b"}) {
            names.append(QStringLiteral("L%1%2").arg(locus + 1).arg(QLatin1String(allele)));
            defs.append({names.last(), locusTypes[locus]});
        }
    }
    db.createTable("Genetics", defs);
    for (const QString& line : rows) {
        const QStringList cells = line.split(' ');
        DbValues values;
        for (int c = 0; c < names.size(); ++c) {
            if (cells[c] != "-")
                values.append({names[c], QString(cells[c]).replace('_', ' ')});
        }
        db.addRecord("Genetics", values);
    }
}

// The database settings of that table, with or without its population and cohort columns.
inline DatabaseSettings geneticsTableSettings(const QString& location, int loci, bool pop,
                                              bool cohort) {
    DatabaseSettings s;
    s.databasePath = location;
    s.geneticsTable = "Genetics";
    s.uniqueIdColumn = {"ID", 0};
    s.lociCount = QString::number(loci);
    s.firstLocusColumn = {"L1a", 3};
    s.usePopulation = pop;
    if (pop)
        s.populationColumn = {"Pop", 1};
    s.useCohort = cohort;
    if (cohort)
        s.cohortColumn = {"Cohort", 2};
    return s;
}
