/*
 * Reads genetics-table rows into per-candidate allele lists and scores each female–male pair by
 * shared alleles. getAlleles finds each ID's row and builds its genotype with genotypeOfRow, which
 * reads cells through AlleleValue::fromVariant. pairDistance counts shared alleles locus by locus,
 * using sameAs for equality, and propSA fills the position-by-male matrix in the order of the ID
 * lists.
 */
#include "pairing/Genotypes.h"

#include "pairing/Relatedness.h"

#include <algorithm>

AlleleValue AlleleValue::empty() {
    AlleleValue v;
    v.m_kind = Kind::Empty;
    return v;
}

AlleleValue AlleleValue::number(double value) {
    AlleleValue v;
    v.m_kind = Kind::Number;
    v.m_number = value;
    return v;
}

AlleleValue AlleleValue::text(const QString& value) {
    AlleleValue v;
    v.m_kind = Kind::Text;
    v.m_text = value;
    return v;
}

// Only the listed numeric types become numbers, so a string cell "12" stays text and never equals
// the number 12. A Yes/No false becomes 0, which sameAs treats as equal to the empty value.
AlleleValue AlleleValue::fromVariant(const QVariant& cell) {
    if (!cell.isValid() || cell.isNull())
        return missing();
    switch (cell.metaType().id()) {
    case QMetaType::Bool:
        return number(cell.toBool() ? -1.0 : 0.0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return number(cell.toDouble());
    default:
        return text(cell.toString());
    }
}

// Empty is tested before the kinds are compared so that it can match a number or a text. The
// relation is not transitive: 0 and the empty text each equal Empty, but they differ from each
// other.
bool AlleleValue::sameAs(const AlleleValue& other) const {
    if (m_kind == Kind::Missing || other.m_kind == Kind::Missing)
        return false;
    if (m_kind == Kind::Empty || other.m_kind == Kind::Empty) {
        const AlleleValue& o = m_kind == Kind::Empty ? other : *this;
        switch (o.m_kind) {
        case Kind::Empty:
            return true;
        case Kind::Number:
            return o.m_number == 0.0;
        case Kind::Text:
            return o.m_text.isEmpty();
        case Kind::Missing:
            return false;
        }
    }
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == Kind::Number)
        return m_number == other.m_number;
    return m_text == other.m_text;
}

Genotype Genotype::absentGenotype(int lociCount) {
    Genotype g;
    // Every cell is Empty rather than Missing, so pairDistance compares all loci of an absent
    // candidate instead of dropping them; scoredLoci stays 0.
    g.alleles.assign(static_cast<std::size_t>(std::max(lociCount, 0)) * 2, AlleleValue::empty());
    g.absent = true;
    return g;
}

// Beyond the header's examples: 11 cells give a half of 5, which is odd, so the result is 6; 9
// cells give 4, which is even, so the result is 4.
int scoredLociOfCells(int presentCells) {
    const int half = presentCells / 2;
    // An odd count leaves a half, which goes to the even neighbour.
    if (presentCells % 2 != 0 && half % 2 != 0)
        return half + 1;
    return half;
}

// A homozygous female counts each male allele equal to hers, so 12/12 against 12/14 gives 1. A
// homozygous male scores at most 1. Otherwise each female allele counts once if either male allele
// matches, so 12/14 against 14/16 gives 1.
int sharedAllelesAtLocus(const AlleleValue& f1, const AlleleValue& f2, const AlleleValue& m1,
                         const AlleleValue& m2) {
    if (f1.sameAs(f2)) {
        return (m1.sameAs(f1) ? 1 : 0) + (m2.sameAs(f1) ? 1 : 0);
    }
    if (m1.sameAs(m2))
        return (m1.sameAs(f1) || m1.sameAs(f2)) ? 1 : 0;
    return ((m1.sameAs(f1) || m2.sameAs(f1)) ? 1 : 0) + ((m1.sameAs(f2) || m2.sameAs(f2)) ? 1 : 0);
}

Genotype genotypeOfRow(const QVariantList& row, const GenotypeLayout& layout) {
    Genotype g;
    const int cells = std::max(layout.lociCount, 0) * 2;
    g.alleles.reserve(static_cast<std::size_t>(cells));
    int present = 0;
    for (int i = 0; i < cells; ++i) {
        const int column = layout.firstLocusColumn + i;
        // Negative columns, columns past the row's end and null cells all read as missing; only
        // present cells feed scoredLoci.
        const AlleleValue v = column >= 0 && column < row.size()
                                  ? AlleleValue::fromVariant(row.at(column))
                                  : AlleleValue::missing();
        if (v.isPresent())
            ++present;
        g.alleles.push_back(v);
    }
    g.scoredLoci = scoredLociOfCells(present);
    return g;
}

namespace {

Genotype readGenotype(const QList<QVariantList>& rows, const GenotypeLayout& layout,
                      const QString& id) {
    // IDs are compared upper-cased. Rows with a null or out-of-range ID cell are skipped, and each
    // ID costs one pass over all rows.
    const QString wanted = id.toUpper();
    for (const QVariantList& row : rows) {
        const int idColumn = layout.uniqueIdColumn;
        if (idColumn < 0 || idColumn >= row.size())
            continue;
        const QVariant& idCell = row.at(idColumn);
        if (idCell.isNull() || idCell.toString().toUpper() != wanted)
            continue;
        return genotypeOfRow(row, layout);
    }
    return Genotype::absentGenotype(layout.lociCount);
}

} // namespace

CandidateGenotypes getAlleles(const QList<QVariantList>& rows, const GenotypeLayout& layout,
                              const QStringList& femaleIds, const QStringList& maleIds) {
    CandidateGenotypes result;
    result.females.reserve(static_cast<std::size_t>(femaleIds.size()));
    for (const QString& id : femaleIds)
        result.females.push_back(readGenotype(rows, layout, id));
    result.males.reserve(static_cast<std::size_t>(maleIds.size()));
    for (const QString& id : maleIds)
        result.males.push_back(readGenotype(rows, layout, id));
    return result;
}

float pairDistance(const Genotype& female, const Genotype& male) {
    const int loci = std::min(female.lociCount(), male.lociCount());
    int total = 2 * loci;
    int shared = 0;
    for (int i = 0; i < loci; ++i) {
        const auto a = static_cast<std::size_t>(2 * i);
        const AlleleValue& f1 = female.alleles[a];
        const AlleleValue& f2 = female.alleles[a + 1];
        const AlleleValue& m1 = male.alleles[a];
        const AlleleValue& m2 = male.alleles[a + 1];
        // A locus with any missing allele leaves both the shared count and the total, so 3 loci
        // with one incomplete compare 4 alleles.
        if (!f1.isPresent() || !f2.isPresent() || !m1.isPresent() || !m2.isPresent())
            total -= 2;
        else
            shared += sharedAllelesAtLocus(f1, f2, m1, m2);
    }
    return distanceOfShared(shared, total);
}

DistanceMatrix propSA(const CandidateGenotypes& genotypes) {
    const int nF = static_cast<int>(genotypes.females.size());
    const int nM = static_cast<int>(genotypes.males.size());
    DistanceMatrix d(nF, nM);
    for (int f = 0; f < nF; ++f) {
        for (int m = 0; m < nM; ++m)
            d.set(f, m, pairDistance(genotypes.females[f], genotypes.males[m]));
    }
    return d;
}
