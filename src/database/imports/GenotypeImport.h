#pragma once

#include "database/imports/TableImport.h"

#include <QString>
#include <QStringList>

#include <optional>

class MatingDatabase;

// Creates a new genetics table from a geneticist's genotype file: GenePop (GenePopReader),
// GenAlEx (GenAlExReader), the CSV layout CsvImport reads, or a SNP panel (SnpPanelReader): a
// wide or counts table, PLINK's .ped with its .map, VCF or BCF. The format is guessed from the
// file unless the caller names it. The table is written by TableImport, in one transaction, and
// only when the engine can hold its columns.
class GenotypeImport {
public:
    enum class Format { GenePop, GenAlEx, Csv, Wide, Counts, Ped, Vcf };

    struct Options {
        std::optional<Format> format; // guessed from the file when not given
        QStringList populationNames;  // names the blocks of a GenePop file, in order
        QString allelesFile;          // the alleles of a counts table, "locus,allele1,allele2"
        QString populationsFile;      // the populations of a VCF's samples, "ID,population"
    };

    // "genepop", "genalex", "csv", "wide", "counts", "ped" or "vcf", in any letter case.
    static std::optional<Format> formatNamed(const QString& name);
    static QString formatName(Format format);
    // The format a file's name gives: .ped, .vcf, .vcf.gz and .bcf; none for other names.
    static std::optional<Format> formatOfName(const QString& path);
    // A first row of three whole numbers is GenAlEx; a "Pop" line after the first line is
    // GenePop; an ID column and loci of calls is a wide panel, with an allele row under the
    // header a counts panel; anything else is taken for CSV.
    static Format guessFormat(const QString& text);

    // The most loci a genetics table can hold on an engine: its column limit (SQLite 2,000,
    // PostgreSQL 1,600) less ID, Population, Sex, Cohort and Comments, two columns a locus.
    static int maxLoci(const MatingDatabase& db);

    // Failures name the file and, where there is one, the line ("FILE line 7: expected 12
    // genotypes, found 11").
    static TableImport::Result import(MatingDatabase& db, const QString& path,
                                      const QString& tableName, const Options& options = {});
};
