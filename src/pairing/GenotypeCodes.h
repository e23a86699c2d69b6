#pragma once

#include "pairing/Genotypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

// One allele cell as a table reader hands it over without a QVariant: missing, a number, or a
// text as UTF-8 (valid while the row is read).
struct AlleleCell {
    enum class Kind : quint8 { Missing, Number, Text };
    Kind kind = Kind::Missing;
    double number = 0.0;
    QByteArrayView text;
};

// Individuals' genotypes held as small integer codes, for work over many pairs: per locus, every
// distinct allele value gets a code (equal codes for values that AlleleValue::sameAs calls equal)
// and every distinct (first, second) allele pair a genotype code, 0 standing for a missing first
// allele.
class GenotypeCodes {
public:
    explicit GenotypeCodes(int lociCount);

    int lociCount() const { return m_loci; }
    qsizetype rowCount() const { return m_rows; }

    // Appends one individual from its 2 x loci allele cells (null: missing; a short row counts
    // as missing at its end). An individual without any present cell forms no pair: it is not
    // added, and the answer is false.
    bool addRow(const QVariantList& alleleCells);
    bool addRow(const QVariantList& cells, int firstAlleleColumn);
    // Appends one individual whatever it holds, for a whole table kept as codes; hasAllele()
    // tells whether addRow would have taken it.
    void appendRow(const QVariantList& cells, int firstAlleleColumn);
    // The same from 2 x loci cells (a text cell is the AlleleValue text of its UTF-8, a number
    // the AlleleValue number, as AlleleValue::fromVariant makes them of the cells' QVariants).
    void appendRow(const AlleleCell* cells);
    // Whether a row has a present cell, and whether it has both alleles at one locus or more.
    bool hasAllele(qsizetype row) const { return m_hasAllele[size_t(row)] != 0; }
    bool isGenotyped(qsizetype row) const;
    // The row's alleles as values (a missing first allele makes the locus missing).
    Genotype genotype(qsizetype row) const;

    // An empty copy with the same allele and genotype codes, to take rows of this one.
    GenotypeCodes withoutRows() const;
    // Appends row `row` of `other`, whose codes this one shares (withoutRows()); as addRow, a
    // row without a present cell is not added, and the answer is false.
    bool addRowOf(const GenotypeCodes& other, qsizetype row);

    // Alleles seen at a locus (their codes run from 1).
    int alleleCount(int locus) const { return int(m_locus[size_t(locus)].alleles.size()); }
    // Genotypes seen at a locus, the missing first allele included.
    int genotypeCount(int locus) const { return int(m_locus[size_t(locus)].genotypes.size()); }
    // The genotype code of a row at a locus.
    std::uint32_t code(qsizetype row, int locus) const {
        return m_codes[size_t(row) * size_t(m_loci) + size_t(locus)];
    }
    // Shared alleles of two genotypes of a locus, both first alleles present: 0, 1 or 2.
    int shared(int locus, std::uint32_t first, std::uint32_t second) const;
    // The allele codes (0: missing) of a genotype of a locus, and the value of an allele code.
    std::pair<std::uint32_t, std::uint32_t> alleles(int locus, std::uint32_t genotype) const {
        return m_locus[size_t(locus)].genotypes[genotype];
    }
    const AlleleValue& allele(int locus, std::uint32_t code) const {
        return m_locus[size_t(locus)].alleles[code - 1];
    }

private:
    struct Locus {
        QHash<double, std::uint32_t> numberCodes; // allele value -> allele code (from 1)
        QHash<QString, std::uint32_t> textCodes;
        QHash<quint64, std::uint32_t> genotypeCodes; // (first, second) -> genotype code
        std::vector<std::pair<std::uint32_t, std::uint32_t>> genotypes{{0, 0}}; // by code
        std::vector<AlleleValue> alleles;                                       // by code - 1
        std::vector<QByteArray> utf8; // by code - 1: a text allele's UTF-8, for raw cells
    };
    std::uint32_t alleleCode(Locus& locus, const QVariant& cell);
    std::uint32_t alleleCode(Locus& locus, const AlleleCell& cell);
    std::uint32_t codeOfValue(Locus& locus, const AlleleValue& value);
    void appendGenotype(Locus& locus, std::uint32_t first, std::uint32_t second);
    void appendCodes(const QVariantList& cells, int firstAlleleColumn);

    int m_loci = 0;
    qsizetype m_rows = 0;
    std::vector<Locus> m_locus;
    std::vector<std::uint32_t> m_codes; // row-major: row, then locus
    std::vector<quint8> m_hasAllele;    // per row
};
