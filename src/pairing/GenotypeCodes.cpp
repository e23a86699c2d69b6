#include "pairing/GenotypeCodes.h"

#include <algorithm>

GenotypeCodes::GenotypeCodes(int lociCount)
    : m_loci(std::max(lociCount, 0))
    , m_locus(size_t(m_loci)) {}

namespace {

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
    // Codes are shared exactly when AlleleValue::sameAs calls the values equal: numbers by value
    // (0 and -0 alike), texts exactly, a number never with a text.
    const auto next = std::uint32_t(locus.alleles.size() + 1);
    const std::uint32_t code = v.kind() == AlleleValue::Kind::Number
                                   ? codeOf(locus.numberCodes, v.numberValue() + 0.0, next)
                                   : codeOf(locus.textCodes, v.textValue(), next);
    if (code == next)
        locus.alleles.push_back(v);
    return code;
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
    for (int i = 0; i < 2 * m_loci && !anyPresent; ++i)
        anyPresent = AlleleValue::fromVariant(cellAt(i)).isPresent();
    if (!anyPresent)
        return false;
    for (int l = 0; l < m_loci; ++l) {
        Locus& locus = m_locus[size_t(l)];
        const std::uint32_t first = alleleCode(locus, cellAt(2 * l));
        const std::uint32_t second = alleleCode(locus, cellAt(2 * l + 1));
        std::uint32_t genotype = 0;
        if (first != 0) {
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
    ++m_rows;
    return true;
}

int GenotypeCodes::shared(int locus, std::uint32_t first, std::uint32_t second) const {
    // Equal allele codes stand for equal values, so the rule runs on the codes as numbers.
    const auto& genotypes = m_locus[size_t(locus)].genotypes;
    auto value = [](std::uint32_t code) {
        return code == 0 ? AlleleValue::missing() : AlleleValue::number(double(code));
    };
    const auto& [a1, a2] = genotypes[first];
    const auto& [b1, b2] = genotypes[second];
    return sharedAllelesAtLocus(value(a1), value(a2), value(b1), value(b2));
}
