#pragma once

#include "database/imports/TableImport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Genotypes as a geneticist's file holds them, whatever its format: loci, and for each individual
// its ID, population and two allele codes per locus.
struct GenotypeTable {
    struct Individual {
        QString id;
        QString population;
        QList<std::optional<int>> alleles; // two per locus, in locus order; none where missing
        int line = 0;                      // where the file holds it
    };
    QStringList loci;
    QList<Individual> individuals;

    // The genetics table made of it: ID and Population (Text), Sex (Text) and Cohort (Long
    // Integer) left empty for the operator, LOCUS_1 and LOCUS_2 (Long Integer) for each locus, and
    // an empty Comments (Text) column, which the program writes when it adds an individual.
    ImportedTable toTable() const;
};

// Takes each individual as a reader reaches it, with the file's loci, instead of the reader
// keeping them all: a large file is then never held as genotypes. Returning false stops the
// reading (the reader then fails with "stopped").
using GenotypeSink =
    std::function<bool(const QStringList& loci, GenotypeTable::Individual&& individual)>;

// What a genotype file reader gives: the genotypes, or the line the file goes wrong on (1-based;
// 0 for the file as a whole) and what was expected there.
struct GenotypeRead {
    GenotypeTable table;
    int line = 0;
    QString problem; // empty when the file was read
    bool ok() const { return problem.isEmpty(); }

    static GenotypeRead failed(int line, QString problem) {
        GenotypeRead r;
        r.line = line;
        r.problem = std::move(problem);
        return r;
    }
};

// Checks common to every format: locus names present and unique (the column names are made of
// them, and both engines take names that differ only in letter case for one), and IDs present
// and unique, as the program looks an animal up by its ID without regard to letter case.
namespace GenotypeChecks {
// The problem with `name` as the next locus after `loci`, or an empty text.
QString locusProblem(const QStringList& loci, const QString& name);
// The first individual without an ID or with the ID of an earlier one; ok() when there is none.
GenotypeRead idProblem(const GenotypeTable& table);
} // namespace GenotypeChecks
