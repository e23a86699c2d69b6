#pragma once

#include "pairing/Genotypes.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The broodstock as parentage sees it: the genetics table's loci, the alleles seen at each with
// their frequencies over every animal typed there, and each animal's genotype as small allele
// codes. Animals are added one at a time, then finish() works out the frequencies.
class ParentagePanel {
public:
    enum class Sex { Unknown, Female, Male };

    // Scores are kept in whole millionths, with a cross's mismatch and compared-loci counts in
    // the low bits of the same number, so that a sum over loci is exact in any order; a panel
    // therefore holds at most maxLoci loci.
    static constexpr int maxLoci = 1023;

    explicit ParentagePanel(QStringList loci);

    const QStringList& loci() const { return m_loci; }
    int lociCount() const { return int(m_loci.size()); }

    // `alleles` holds two values per locus in locus order; missing and empty values are untyped.
    // Returns the animal's index.
    int addAnimal(const QString& id, Sex sex, const std::vector<AlleleValue>& alleles);
    void finish();

    int animalCount() const { return int(m_ids.size()); }
    const QString& id(int animal) const { return m_ids[std::size_t(animal)]; }
    Sex sex(int animal) const { return m_sexes[std::size_t(animal)]; }
    // Animals ordered by ID without regard to letter case: the rank breaks ties between crosses.
    int idRank(int animal) const { return m_ranks[std::size_t(animal)]; }
    // The animal whose ID equals `id` without regard to letter case (the first added).
    std::optional<int> animalNamed(const QString& id) const;

    // Allele codes of an animal: two per locus, -1 where the locus is untyped.
    const std::int16_t* codes(int animal) const {
        return m_codes.data() + std::size_t(animal) * std::size_t(2 * lociCount());
    }
    int alleleCount(int locus) const { return int(m_frequencies[std::size_t(locus)].size()); }
    // Frequency of a code at a locus; a code the table lacks (>= alleleCount) takes 1 / (2n + 1)
    // with n the animals typed there.
    double frequency(int locus, int code) const;
    // Every locus has at most two alleles in the table (a SNP panel).
    bool biallelic() const { return m_biallelic; }

    // An offspring's genotype as codes: two per locus, -1 where untyped; an allele the table
    // lacks takes a code of its own from alleleCount() up, the same value the same code.
    std::vector<std::int16_t> offspringCodes(const std::vector<AlleleValue>& alleles) const;

    // How an allele value is recognised across the table and the offspring files: numbers by
    // value, texts exactly; none for a missing or empty value.
    static std::optional<QString> alleleKey(const AlleleValue& value);

private:
    QStringList m_loci;
    std::vector<QString> m_ids;
    std::vector<Sex> m_sexes;
    std::vector<int> m_ranks;
    QHash<QString, int> m_byLowerId;
    std::vector<std::int16_t> m_codes;
    // The code of a present allele at a locus, -1 when the table lacks it; none when missing.
    std::optional<int> knownCode(int locus, const AlleleValue& value) const;

    std::vector<QHash<QString, int>> m_alleleCodes; // per locus, by alleleKey
    std::vector<QHash<double, int>> m_numberCodes;  // per locus, the numbers among them
    std::vector<std::vector<int>> m_counts;         // per locus, per code
    std::vector<std::vector<double>> m_frequencies; // per locus, per code
    std::vector<int> m_typed;                       // animals with both alleles, per locus
    bool m_biallelic = true;
};

// A candidate cross: a pair recorded in the matings table, or with every parent considered a
// female and a male never recorded together.
struct ParentageCross {
    int dam = -1;
    int sire = -1;
    bool recorded = false;
    QString batch;             // as the matings table holds it; empty for a pair never recorded
    double batchOrder = 0.0;   // earlier batches first
    QString family;            // the recorded family ID
    std::optional<int> season; // the year of the recorded date
};

// A cross's score against one offspring.
struct ParentageScore {
    qint64 packed = 0; // millionths of the LOD times 2^20, plus mismatches times 2^10, plus loci

    static constexpr qint64 lodUnit = qint64(1) << 20;
    static qint64 pack(qint64 lodMillionths, int mismatches, int compared) {
        return lodMillionths * lodUnit + qint64(mismatches) * 1024 + compared;
    }
    qint64 lodMillionths() const { return packed >> 20; }
    double lod() const { return double(lodMillionths()) / 1e6; }
    int mismatches() const { return int((packed >> 10) & 1023); }
    int compared() const { return int(packed & 1023); }
};

enum class ParentageStatus { TooFewLoci, Recorded, NotRecorded, NoMatch };
QString parentageStatusText(ParentageStatus status);

// One offspring's answer: the best cross and how far ahead of the next pair it stands.
struct ParentageAssignment {
    bool found = false; // false only when there is no candidate cross at all
    ParentageCross cross;
    ParentageScore score;
    std::optional<double> delta; // LOD minus that of the best other pair
    ParentageStatus status = ParentageStatus::NoMatch;
};

struct ParentageOptions {
    double errorRate = 0.01;
    std::optional<int> maxMismatches; // none: max(1, ceil(3% of the loci a cross compares))
    bool allParents = false;
};

// Finds, per offspring, the cross that explains its genotype best. A cross scores, over the
// loci typed in all three, LOD = sum ln(((1 - E) T + E P) / P) with T the Mendelian probability
// of the offspring's genotype from the pair and P its Hardy-Weinberg frequency; a locus where T
// is 0 is a mismatch. Thread-safe: assign() may run on several threads at once.
class ParentageEngine {
public:
    // `recorded`: the crosses of the matings table that count as recorded (their parents in the
    // panel). With allParents every female x male of the panel is a candidate too.
    ParentageEngine(const ParentagePanel& panel, std::vector<ParentageCross> recorded,
                    ParentageOptions options);

    const ParentagePanel& panel() const { return m_panel; }
    const std::vector<ParentageCross>& recordedCrosses() const { return m_recorded; }
    const ParentageOptions& options() const { return m_options; }

    ParentageAssignment assign(const std::vector<std::int16_t>& offspring) const;
    // The same answer from scoring every candidate cross one locus at a time, without tables or
    // bounds: the yardstick the fast path is checked against.
    ParentageAssignment assignByEveryCross(const std::vector<std::int16_t>& offspring) const;

    // The score of one pair, computed directly from the genotypes.
    ParentageScore scoreDirectly(const std::vector<std::int16_t>& offspring, int dam,
                                 int sire) const;
    // The LOD of one locus in millionths, T and P as above.
    static qint64 locusLod(double transmission, double hardyWeinberg, double errorRate);

    int maxMismatchesFor(int compared) const;

private:
    struct Work;
    ParentageAssignment finish(const ParentageCross& best, ParentageScore bestScore,
                               std::optional<qint64> runnerLod,
                               std::optional<qint64> bestRecordedLod) const;
    bool better(const ParentageCross& a, ParentageScore sa, const ParentageCross& b,
                ParentageScore sb) const;

    const ParentagePanel& m_panel;
    std::vector<ParentageCross> m_recorded;
    ParentageOptions m_options;
    std::vector<int> m_dams;             // females of the panel, with allParents
    std::vector<int> m_sires;            // males of the panel, with allParents
    std::vector<int> m_recordedParents;  // every dam and sire of a recorded cross, once
    QHash<quint64, int> m_recordedPairs; // dam << 32 | sire -> a recorded cross
    // SNP panels: per animal, two loci per byte (two bits each); per pair of loci, the dam's
    // and sire's bytes of every recorded cross joined, the crosses side by side.
    std::vector<std::uint8_t> m_animalNibbles;
    std::vector<std::uint8_t> m_animalStates; // per animal and locus, two bits
    std::vector<std::uint8_t> m_crossBytes;
    // SNP panels: per animal three bit planes of `m_words` words each, one bit per locus, for
    // the states 0, 1 and 2 (an untyped locus is in none).
    std::vector<quint64> m_statePlanes;
    int m_words = 0;
    int m_locusPairs = 0;
};
