#pragma once

#include "database/imports/GenotypeTable.h"

#include <QString>

// Reads GenAlEx sheets as GenAlEx saves them from its spreadsheet, comma- or tab-separated:
// row 1 the number of loci, of samples and of populations, then the size of each population;
// row 2 a title, then the population names; row 3 the column names (the ID column, the
// population column, then two columns per locus with the locus name over the first); then one
// row per sample: ID, population and two allele codes per locus, 0 where an allele is missing.
// The counts of row 1 are checked against the rows, never trusted.
class GenAlExReader {
public:
    // With a `sink` the samples go to it one by one and IDs are not checked for repeats.
    static GenotypeRead parse(const QString& text, const GenotypeSink& sink = {});

    // Whether `text` begins as a GenAlEx sheet does: three whole numbers in its first row.
    static bool looksLikeGenAlEx(const QString& text);
};
