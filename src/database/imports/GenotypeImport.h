#pragma once

#include "database/imports/TableImport.h"

#include <QString>
#include <QStringList>

#include <optional>

class MatingDatabase;

// Creates a new genetics table from a geneticist's genotype file: GenePop (GenePopReader),
// GenAlEx (GenAlExReader) or the CSV layout CsvImport reads. The format is guessed from the
// content unless the caller names it. The table is written by TableImport, in one transaction.
class GenotypeImport {
public:
    enum class Format { GenePop, GenAlEx, Csv };

    struct Options {
        std::optional<Format> format; // guessed from the content when not given
        QStringList populationNames;  // names the blocks of a GenePop file, in order
    };

    // "genepop", "genalex" or "csv", in any letter case.
    static std::optional<Format> formatNamed(const QString& name);
    // A first row of three whole numbers is GenAlEx; a "Pop" line after the first line is
    // GenePop; anything else is taken for CSV.
    static Format guessFormat(const QString& text);

    // Failures name the file and, where there is one, the line ("FILE line 7: expected 12
    // genotypes, found 11").
    static TableImport::Result import(MatingDatabase& db, const QString& path,
                                      const QString& tableName, const Options& options = {});
};
