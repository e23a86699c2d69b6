#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class DatabaseSettings;
class MatingDatabase;

// Writes the genetics table of the database settings as a file for the programs geneticists run
// next: GenePop (one Pop block per population, three-digit allele codes), a GenAlEx sheet saved
// as CSV (whole-number codes), the two-columns-per-locus CSV that import-csv reads (alleles as
// stored), or PLINK's text .ped with its .map. Where an allele is not already a code the format
// takes (a whole number from 1 to 999; for GenAlEx any whole number from 1), the alleles of the
// locus are numbered in the order first seen and the numbers listed in FILE.key.csv
// ("locus,allele,code"), and a key left beside FILE by an earlier export is removed when none is
// needed. Populations come in ascending order, letter case ignored, as every
// calculation lists them; individuals in table order. Every file is saved whole or not at all.
class GenotypeExport {
public:
    enum class Format { GenePop, GenAlEx, Csv, Ped };

    struct Options {
        Format format = Format::GenePop;
        QString population;           // empty: every population
        std::optional<double> cohort; // none: every cohort
    };

    struct Result {
        bool ok = false;
        QString message;   // the reason when !ok, a summary when ok
        QStringList files; // the files written
    };

    // "genepop", "genalex", "csv" or "ped", in any letter case.
    static std::optional<Format> formatNamed(const QString& name);
    // The key file that goes with `path`.
    static QString keyPath(const QString& path);

    // Database failures throw DatabaseError.
    static Result write(MatingDatabase& db, const DatabaseSettings& settings, const QString& path,
                        const Options& options);
};
