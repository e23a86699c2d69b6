#pragma once

#include "database/imports/GenotypeTable.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Reads GenePop files: a title line, the locus names (one a line, or separated by commas), then
// blocks each begun by a line "Pop" (any letter case), one individual a line written as
// "name, genotype genotype ...". A genotype is two allele codes of two or three digits written
// together ("0102", "102104"), one width throughout the file; a code of zeros is a missing allele,
// and a genotype written "0", "00" or "000" is missing as a whole.
//
// GenePop files keep no trustworthy population names: a block is named by the text after "Pop"
// on its line, else "Pop N" after its place in the file, unless the caller names every block.
class GenePopReader {
public:
    // `populationNames`, when given, names the blocks in order, one name for each. With a
    // `sink` the individuals go to it one by one and IDs are not checked for repeats.
    static GenotypeRead parse(const QString& text, const QStringList& populationNames = {},
                              const GenotypeSink& sink = {});

    // A line that begins a block: "Pop" alone or followed by blanks and a name without a comma,
    // which goes to `name` (empty without one).
    static bool isPopLine(QStringView line, QString* name = nullptr);
};
