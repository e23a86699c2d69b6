#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One allele cell of the genetics table.
class AlleleValue {
public:
    enum class Kind {
        Missing, // the database null: left out of every comparison
        Empty,   // a value of an animal that is not in the genetics table
        Number,
        Text,
    };

    AlleleValue() = default;
    static AlleleValue missing() { return AlleleValue(); }
    static AlleleValue empty();
    static AlleleValue number(double value);
    static AlleleValue text(const QString& value);
    // A cell as the database returns it: null is missing, numeric types are numbers (a Yes/No
    // value counts as -1 or 0), anything else is its text.
    static AlleleValue fromVariant(const QVariant& cell);

    Kind kind() const { return m_kind; }
    bool isPresent() const { return m_kind != Kind::Missing; }
    double numberValue() const { return m_number; }
    const QString& textValue() const { return m_text; }

    // Equality of two present values: numbers numerically, texts exactly (case significant); the
    // empty value equals another empty value, the number 0 and the empty text. A number never
    // equals a text. Missing values equal nothing.
    bool sameAs(const AlleleValue& other) const;

private:
    Kind m_kind = Kind::Missing;
    double m_number = 0.0;
    QString m_text;
};

// The alleles of one candidate: locus by locus, A before B (2L values), and its scored loci.
struct Genotype {
    std::vector<AlleleValue> alleles;
    int scoredLoci = 0;
    bool absent = false; // not found in the genetics table

    int lociCount() const { return static_cast<int>(alleles.size() / 2); }
    static Genotype absentGenotype(int lociCount);
};

// Where the genotype columns sit in a genetics-table row (0-based column positions).
struct GenotypeLayout {
    int lociCount = 0;
    int firstLocusColumn = 0;
    int uniqueIdColumn = 0;
};

// Scored loci of a number of present allele cells: half of them, a half going to the even
// neighbour (8 -> 4, 7 -> 4, 5 -> 2, 3 -> 2, 1 -> 0).
int scoredLociOfCells(int presentCells);

// Shared alleles at one locus, all four values present: 0, 1 or 2.
int sharedAllelesAtLocus(const AlleleValue& f1, const AlleleValue& f2, const AlleleValue& m1,
                         const AlleleValue& m2);

// The genotype held by one genetics-table row; cells beyond the end of a short row count as
// missing.
Genotype genotypeOfRow(const QVariantList& row, const GenotypeLayout& layout);

// Genotypes of one Proceed: per pairing position (index p-1) and per enabled male (index m-1).
struct CandidateGenotypes {
    std::vector<Genotype> females;
    std::vector<Genotype> males;
};

// Reads the genotypes of the candidates from the query's rows (each row the genetics table's
// cells in column order). For each ID the first row whose unique ID matches it, letter case
// ignored, is used; an ID without a row gets an absent genotype. Cells beyond the end of a short
// row count as missing.
CandidateGenotypes getAlleles(const QList<QVariantList>& rows, const GenotypeLayout& layout,
                              const QStringList& femaleIds, const QStringList& maleIds);

// Distances of every pairing position f and enabled male m, row-major by position.
class DistanceMatrix {
public:
    DistanceMatrix() = default;
    DistanceMatrix(int positions, int males, float fill = 0.0f)
        : m_positions(positions)
        , m_males(males)
        , m_values(static_cast<std::size_t>(positions) * static_cast<std::size_t>(males), fill) {}

    int positions() const { return m_positions; }
    int males() const { return m_males; }
    // 0-based position and male.
    float at(int position, int male) const { return m_values[index(position, male)]; }
    void set(int position, int male, float value) { m_values[index(position, male)] = value; }
    const float* row(int position) const { return m_values.data() + index(position, 0); }

private:
    std::size_t index(int position, int male) const {
        return static_cast<std::size_t>(position) * static_cast<std::size_t>(m_males) +
               static_cast<std::size_t>(male);
    }

    int m_positions = 0;
    int m_males = 0;
    std::vector<float> m_values;
};

// The proportion-of-shared-alleles distance of one pair (see distanceOfShared).
float pairDistance(const Genotype& female, const Genotype& male);

// The distance matrix of all pairing positions and enabled males.
DistanceMatrix propSA(const CandidateGenotypes& genotypes);
