/*
 * Encodes genetics-table rows as small integers. Each locus numbers its distinct allele values
 * from 1 in the order first seen (0 is missing) and numbers its distinct ordered allele pairs as
 * genotype codes, and each row stores one genotype code per locus, row-major, in m_codes. Rows
 * arrive as QVariant cells or as AlleleCell arrays, and both end in codeOfValue, so an equal value
 * gets one code whichever way it came. m_hasAllele keeps one flag per row, and addRowOf copies raw
 * codes between objects that share locus tables, as withoutRows provides.
 */
#include "pairing/GenotypeCodes.h"

#include <algorithm>

GenotypeCodes::GenotypeCodes(int lociCount)
    : m_loci(std::max(lociCount, 0))
    , m_locus(size_t(m_loci)) {}

namespace {

// Inserts the key with code `next` when it is unseen; the caller recognises a new value by the
// returned code equalling `next`.
template <typename Key>
std::uint32_t codeOf(QHash<Key, std::uint32_t>& codes, const Key& key, std::uint32_t next) {
    auto it = codes.constFind(key);
    if (it == codes.constEnd())
        it = codes.insert(key, next);
    return *it;
}

} // namespace

std::uint32_t GenotypeCodes::alleleCode(Locus& locus, const QVariant& cell) {
    const AlleleValue v = AlleleValue::fromVariant(cell);
    if (!v.isPresent())
        return 0;
    // A SNP has two alleles: a look along them is quicker than hashing the value.
    if (locus.alleles.size() <= 4) {
        for (size_t k = 0; k < locus.alleles.size(); ++k) {
            const AlleleValue& known = locus.alleles[k];
            // A number never matches a text, as in codeOfValue.
            if (known.kind() != v.kind())
                continue;
            if (v.kind() == AlleleValue::Kind::Number ? known.numberValue() == v.numberValue()
                                                      : known.textValue() == v.textValue())
                return std::uint32_t(k + 1);
        }
    }
    return codeOfValue(locus, v);
}

std::uint32_t GenotypeCodes::alleleCode(Locus& locus, const AlleleCell& cell) {
    switch (cell.kind) {
    case AlleleCell::Kind::Missing:
        return 0;
    case AlleleCell::Kind::Number:
        // With at most four alleles known, a linear scan finds the code before any hashing.
        if (locus.alleles.size() <= 4) {
            for (size_t k = 0; k < locus.alleles.size(); ++k) {
                const AlleleValue& known = locus.alleles[k];
                if (known.kind() == AlleleValue::Kind::Number && known.numberValue() == cell.number)
                    return std::uint32_t(k + 1);
            }
        }
        return codeOfValue(locus, AlleleValue::number(cell.number));
    case AlleleCell::Kind::Text:
        // The same bytes are the same text; other bytes go the way of the text they spell.
        if (locus.alleles.size() <= 4) {
            for (size_t k = 0; k < locus.alleles.size(); ++k) {
                // utf8[k] holds the bytes of text allele k, so equal bytes match without decoding.
                if (locus.alleles[k].kind() == AlleleValue::Kind::Text &&
                    locus.utf8[k] == cell.text)
                    return std::uint32_t(k + 1);
            }
        }
        return codeOfValue(locus, AlleleValue::text(QString::fromUtf8(cell.text)));
    }
    return 0;
}

std::uint32_t GenotypeCodes::codeOfValue(Locus& locus, const AlleleValue& v) {
    // Codes are shared exactly when AlleleValue::sameAs calls the values equal: numbers by value
    // (0 and -0 alike), texts exactly, a number never with a text.
    const auto next = std::uint32_t(locus.alleles.size() + 1);
    const std::uint32_t code = v.kind() == AlleleValue::Kind::Number
                                   ? codeOf(locus.numberCodes, v.numberValue() + 0.0, next)
                                   : codeOf(locus.textCodes, v.textValue(), next);
    // alleles and utf8 grow together, keeping utf8[k] paired with alleles[k].
    if (code == next) {
        locus.alleles.push_back(v);
        locus.utf8.push_back(v.kind() == AlleleValue::Kind::Text ? v.textValue().toUtf8()
                                                                 : QByteArray());
    }
    return code;
}

void GenotypeCodes::appendGenotype(Locus& locus, std::uint32_t first, std::uint32_t second) {
    std::uint32_t genotype = 0;
    // A SNP has a handful of genotypes: a look along them is quicker than hashing the pair.
    if (first != 0 && locus.genotypes.size() <= 8) {
        for (size_t g = 1; g < locus.genotypes.size(); ++g) {
            // Pairs are ordered: (1, 2) and (2, 1) are different genotypes.
            if (locus.genotypes[g].first == first && locus.genotypes[g].second == second) {
                m_codes.push_back(std::uint32_t(g));
                return;
            }
        }
    }
    // Without a first allele the genotype is code 0, whatever the second allele is.
    if (first != 0) {
        // Both 32-bit codes go into one key: first 1 and second 2 give (1 << 32) | 2.
        const quint64 key = (quint64(first) << 32) | second;
        auto it = locus.genotypeCodes.constFind(key);
        if (it == locus.genotypeCodes.constEnd()) {
            it = locus.genotypeCodes.insert(key, std::uint32_t(locus.genotypes.size()));
            locus.genotypes.emplace_back(first, second);
        }
        genotype = *it;
    }
    m_codes.push_back(genotype);
}

void GenotypeCodes::appendRow(const AlleleCell* cells) {
    bool anyPresent = false;
    // cells holds two entries per locus, first allele then second.
    for (int l = 0; l < m_loci; ++l) {
        Locus& locus = m_locus[size_t(l)];
        const std::uint32_t first = alleleCode(locus, cells[2 * l]);
        const std::uint32_t second = alleleCode(locus, cells[2 * l + 1]);
        // Presence is read from the cell kind: any non-Missing cell marks the row.
        anyPresent = anyPresent || cells[2 * l].kind != AlleleCell::Kind::Missing ||
                     cells[2 * l + 1].kind != AlleleCell::Kind::Missing;
        appendGenotype(locus, first, second);
    }
    ++m_rows;
    m_hasAllele.push_back(anyPresent ? 1 : 0);
}

bool GenotypeCodes::addRow(const QVariantList& alleleCells) {
    return addRow(alleleCells, 0);
}

bool GenotypeCodes::addRow(const QVariantList& cells, int firstAlleleColumn) {
    auto cellAt = [&](int i) {
        const qsizetype c = qsizetype(firstAlleleColumn) + i;
        return c >= 0 && c < cells.size() ? cells.at(c) : QVariant();
    };
    bool anyPresent = false;
    // Stops at the first present allele; a row with none is not appended and the call returns
    // false.
    for (int i = 0; i < 2 * m_loci && !anyPresent; ++i)
        anyPresent = AlleleValue::fromVariant(cellAt(i)).isPresent();
    if (!anyPresent)
        return false;
    appendCodes(cells, firstAlleleColumn);
    m_hasAllele.push_back(1);
    return true;
}

// Always appends; presence here means a valid, non-null QVariant, not AlleleValue::isPresent as in
// addRow.
void GenotypeCodes::appendRow(const QVariantList& cells, int firstAlleleColumn) {
    bool anyPresent = false;
    for (int i = 0; i < 2 * m_loci && !anyPresent; ++i) {
        const qsizetype c = qsizetype(firstAlleleColumn) + i;
        anyPresent = c >= 0 && c < cells.size() && !cells.at(c).isNull() && cells.at(c).isValid();
    }
    appendCodes(cells, firstAlleleColumn);
    m_hasAllele.push_back(anyPresent ? 1 : 0);
}

void GenotypeCodes::appendCodes(const QVariantList& cells, int firstAlleleColumn) {
    // Cells beyond the row's end read as an invalid QVariant, so short rows are missing there.
    auto cellAt = [&](int i) {
        const qsizetype c = qsizetype(firstAlleleColumn) + i;
        return c >= 0 && c < cells.size() ? cells.at(c) : QVariant();
    };
    for (int l = 0; l < m_loci; ++l) {
        Locus& locus = m_locus[size_t(l)];
        const std::uint32_t first = alleleCode(locus, cellAt(2 * l));
        const std::uint32_t second = alleleCode(locus, cellAt(2 * l + 1));
        appendGenotype(locus, first, second);
    }
    ++m_rows;
}

bool GenotypeCodes::isGenotyped(qsizetype row) const {
    for (int l = 0; l < m_loci; ++l) {
        const auto [a, b] = alleles(l, code(row, l));
        // Genotyped means that at least one locus has both alleles.
        if (a != 0 && b != 0)
            return true;
    }
    return false;
}

Genotype GenotypeCodes::genotype(qsizetype row) const {
    Genotype g;
    g.alleles.reserve(size_t(2 * m_loci));
    int present = 0;
    for (int l = 0; l < m_loci; ++l) {
        const auto [a, b] = alleles(l, code(row, l));
        for (const std::uint32_t c : {a, b}) {
            // Values are rebuilt from the codes, and the present cells are counted for scoredLoci.
            g.alleles.push_back(c == 0 ? AlleleValue::missing() : allele(l, c));
            present += c != 0 ? 1 : 0;
        }
    }
    g.scoredLoci = scoredLociOfCells(present);
    return g;
}

// Keeps the locus tables so that codes mean the same in the copy, which is what addRowOf relies
// on.
GenotypeCodes GenotypeCodes::withoutRows() const {
    GenotypeCodes copy(0);
    copy.m_loci = m_loci;
    copy.m_locus = m_locus;
    return copy;
}

// Codes are copied unchanged, so they keep their meaning only when both objects share locus
// tables, as after withoutRows; a row of `other` without any allele is skipped and gives false.
bool GenotypeCodes::addRowOf(const GenotypeCodes& other, qsizetype row) {
    if (!other.hasAllele(row))
        return false;
    // Row r's codes start at r * loci in the row-major m_codes.
    const auto first = other.m_codes.begin() + qsizetype(row) * m_loci;
    m_codes.insert(m_codes.end(), first, first + m_loci);
    m_hasAllele.push_back(1);
    ++m_rows;
    return true;
}

int GenotypeCodes::shared(int locus, std::uint32_t first, std::uint32_t second) const {
    // Equal allele codes stand for equal values, so the rule runs on the codes as numbers.
    const auto& genotypes = m_locus[size_t(locus)].genotypes;
    auto value = [](std::uint32_t code) {
        // Code 0 stays missing; any other code becomes a number with the same value.
        return code == 0 ? AlleleValue::missing() : AlleleValue::number(double(code));
    };
    const auto& [a1, a2] = genotypes[first];
    const auto& [b1, b2] = genotypes[second];
    return sharedAllelesAtLocus(value(a1), value(a2), value(b1), value(b2));
}
