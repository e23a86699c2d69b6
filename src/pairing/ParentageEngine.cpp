#include "pairing/ParentageEngine.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------------
// The panel

ParentagePanel::ParentagePanel(QStringList loci)
    : m_loci(std::move(loci))
    , m_alleleCodes(std::size_t(m_loci.size()))
    , m_numberCodes(std::size_t(m_loci.size()))
    , m_counts(std::size_t(m_loci.size()))
    , m_frequencies(std::size_t(m_loci.size()))
    , m_typed(std::size_t(m_loci.size()), 0) {}

std::optional<QString> ParentagePanel::alleleKey(const AlleleValue& value) {
    switch (value.kind()) {
    case AlleleValue::Kind::Number:
        return u"n"_s + QString::number(value.numberValue(), 'g', 17);
    case AlleleValue::Kind::Text:
        if (value.textValue().trimmed().isEmpty())
            return std::nullopt;
        return u"t"_s + value.textValue();
    default:
        return std::nullopt;
    }
}

int ParentagePanel::addAnimal(const QString& id, Sex sex, const std::vector<AlleleValue>& alleles) {
    const int index = animalCount();
    m_ids.push_back(id);
    m_sexes.push_back(sex);
    if (!m_byLowerId.contains(id.toLower()))
        m_byLowerId.insert(id.toLower(), index);
    for (int l = 0; l < lociCount(); ++l) {
        const auto a = alleleKey(alleles.at(std::size_t(2 * l)));
        const auto b = alleleKey(alleles.at(std::size_t(2 * l + 1)));
        if (!a || !b) {
            m_codes.push_back(-1);
            m_codes.push_back(-1);
            continue;
        }
        QHash<QString, int>& codes = m_alleleCodes[std::size_t(l)];
        std::vector<int>& counts = m_counts[std::size_t(l)];
        for (int k = 0; k < 2; ++k) {
            const QString& key = k == 0 ? *a : *b;
            auto it = codes.constFind(key);
            if (it == codes.cend()) {
                it = codes.insert(key, int(counts.size()));
                counts.push_back(0);
                const AlleleValue& value = alleles.at(std::size_t(2 * l + k));
                if (value.kind() == AlleleValue::Kind::Number)
                    m_numberCodes[std::size_t(l)].insert(value.numberValue() + 0.0, *it);
            }
            ++counts[std::size_t(*it)];
            m_codes.push_back(std::int16_t(*it));
        }
        ++m_typed[std::size_t(l)];
    }
    return index;
}

void ParentagePanel::finish() {
    m_biallelic = true;
    for (std::size_t l = 0; l < m_counts.size(); ++l) {
        const std::vector<int>& counts = m_counts[l];
        const double genes = 2.0 * m_typed[l];
        m_frequencies[l].assign(counts.size(), 0.0);
        for (std::size_t c = 0; c < counts.size(); ++c)
            m_frequencies[l][c] = counts[c] / genes;
        if (counts.size() > 2)
            m_biallelic = false;
    }
    std::vector<int> order(m_ids.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const int c = m_ids[std::size_t(a)].compare(m_ids[std::size_t(b)], Qt::CaseInsensitive);
        return c != 0 ? c < 0 : m_ids[std::size_t(a)] < m_ids[std::size_t(b)];
    });
    m_ranks.assign(m_ids.size(), 0);
    for (std::size_t r = 0; r < order.size(); ++r)
        m_ranks[std::size_t(order[r])] = int(r);
}

std::optional<int> ParentagePanel::animalNamed(const QString& id) const {
    const auto it = m_byLowerId.constFind(id.toLower());
    return it == m_byLowerId.cend() ? std::nullopt : std::optional<int>(*it);
}

double ParentagePanel::frequency(int locus, int code) const {
    const std::vector<double>& f = m_frequencies[std::size_t(locus)];
    if (code >= 0 && code < int(f.size()))
        return f[std::size_t(code)];
    return 1.0 / (2.0 * m_typed[std::size_t(locus)] + 1.0);
}

std::optional<int> ParentagePanel::knownCode(int locus, const AlleleValue& value) const {
    if (value.kind() == AlleleValue::Kind::Number)
        return m_numberCodes[std::size_t(locus)].value(value.numberValue() + 0.0, -1);
    const auto key = alleleKey(value);
    if (!key)
        return std::nullopt;
    return m_alleleCodes[std::size_t(locus)].value(*key, -1);
}

std::vector<std::int16_t>
ParentagePanel::offspringCodes(const std::vector<AlleleValue>& alleles) const {
    std::vector<std::int16_t> out(std::size_t(2 * lociCount()), -1);
    for (int l = 0; l < lociCount(); ++l) {
        const AlleleValue& va = alleles.at(std::size_t(2 * l));
        const AlleleValue& vb = alleles.at(std::size_t(2 * l + 1));
        const auto a = knownCode(l, va);
        const auto b = knownCode(l, vb);
        if (!a || !b)
            continue;
        // Alleles the table lacks take codes from `known` up, one per value.
        const int known = int(m_counts[std::size_t(l)].size());
        const int ca = *a >= 0 ? *a : known;
        const int cb = *b >= 0 ? *b : (*a < 0 && va.sameAs(vb) ? ca : known + 1);
        out[std::size_t(2 * l)] = std::int16_t(ca);
        out[std::size_t(2 * l + 1)] = std::int16_t(cb);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Scoring

QString parentageStatusText(ParentageStatus status) {
    switch (status) {
    case ParentageStatus::TooFewLoci:
        return u"too-few-loci"_s;
    case ParentageStatus::Recorded:
        return u"recorded"_s;
    case ParentageStatus::NotRecorded:
        return u"not-recorded"_s;
    case ParentageStatus::NoMatch:
        break;
    }
    return u"no-match"_s;
}

namespace {

// A parent's genotype at a locus as the offspring's genotype (x, y) sees it: how many copies of
// x and of y it carries, as one of six states; 7 when the parent is untyped there.
constexpr int untyped = 7;
constexpr int stateOf[3][3] = {{0, 3, 4}, {1, 5, -1}, {2, -1, -1}}; // [copies of x][copies of y]
// State 6 is never taken; it counts as carrying neither.
constexpr int copiesOfX[7] = {0, 1, 2, 0, 0, 1, 0};
constexpr int copiesOfY[7] = {0, 0, 0, 1, 2, 1, 0};

int relativeState(std::int16_t p1, std::int16_t p2, int x, int y) {
    if (p1 < 0 || p2 < 0)
        return untyped;
    const int cx = (p1 == x) + (p2 == x);
    const int cy = x == y ? 0 : (p1 == y) + (p2 == y);
    return stateOf[cx][cy];
}

// The two-bit state of a parent at a locus of a SNP panel: 0 and 1 homozygous for code 0 or
// code 1 (as 0 and 2), the heterozygote 1, untyped 3.
int absoluteState(std::int16_t p1, std::int16_t p2) {
    if (p1 < 0 || p2 < 0)
        return 3;
    return p1 + p2;
}
constexpr std::int16_t absoluteAlleles[3][2] = {{0, 0}, {0, 1}, {1, 1}};

// Shares of one locus's scores (`stride` states, the last untyped): share(a) + share(b) is at
// least the LOD of states a and b for every pair. Each typed state starts from half its score
// with a parent alike; a pair still short raises both its shares by half the shortfall (shares
// only grow, so pairs already met stay met). The untyped state scores 0 with any other, so its
// share only makes up for the most negative share.
void shareScores(const qint64* table, int stride, qint64* share) {
    auto lod = [&](int a, int b) { return ParentageScore{table[a * stride + b]}.lodMillionths(); };
    const int typed = stride - 1;
    for (int a = 0; a < typed; ++a)
        share[a] = lod(a, a) >> 1;
    for (int a = 0; a < typed; ++a) {
        for (int b = a; b < typed; ++b) {
            const qint64 shortfall = lod(a, b) - share[a] - share[b];
            if (shortfall > 0) {
                share[a] += (shortfall + 1) / 2;
                if (b != a)
                    share[b] += (shortfall + 1) / 2;
            }
        }
    }
    share[typed] = 0;
    for (int a = 0; a < typed; ++a)
        share[typed] = std::max(share[typed], -share[a]);
}

} // namespace

namespace {

// The sires a dam may still make the best or second pair with, on SNP panels, from the bit
// planes of each sire in `sires` (per sire: the loci it excludes, then its states 0, 1 and 2,
// `words` words each), in the order of `shares` (descending). A sire costs the dam below her
// bound `slack` per mismatch where it excludes the offspring and she does not (damMasks[0])
// or both are in a state that fails it alike (damMasks[1 + state]), and `costlyLoss` per
// locus where its state costs her that much (damMasks[4 + state]). Sires whose share falls
// below `sharesFloor` end the list; those with a bound below `boundFloor` or costing more
// than `room` are left out. Writes the indices of the others to `kept` and, per kept sire,
// what it costs from each word on to `lostAfter` (words + 1 each); returns how many. On x86-64
// a copy uses the CPU's bit count where it has one.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("popcnt", "default")))
#endif
int keptSires(const quint64* damMasks, const quint64* sires, const qint64* shares,
              const qint64* bounds, int count, int words, qint64 slack, qint64 costlyLoss,
              qint64 room, qint64 sharesFloor, qint64 boundFloor, int* kept, qint64* lostAfter) {
    int out = 0;
    for (int j = 0; j < count; ++j) {
        if (shares[j] < sharesFloor)
            break;
        if (bounds[j] < boundFloor)
            continue;
        const quint64* excluded = sires + std::size_t(j) * 4 * std::size_t(words);
        const quint64* planes = excluded + words;
        qint64* lost = lostAfter + std::size_t(out) * std::size_t(words + 1);
        qint64 total = 0;
        bool tooMuch = false;
        for (int w = 0; w < words; ++w) {
            const quint64 mismatches = (excluded[w] & damMasks[w]) |
                                       (planes[w] & damMasks[words + w]) |
                                       (planes[words + w] & damMasks[2 * words + w]) |
                                       (planes[2 * words + w] & damMasks[3 * words + w]);
            const quint64 costly = (planes[w] & damMasks[4 * words + w]) |
                                   (planes[words + w] & damMasks[5 * words + w]) |
                                   (planes[2 * words + w] & damMasks[6 * words + w]);
            lost[w] = slack * std::popcount(mismatches) + costlyLoss * std::popcount(costly);
            total += lost[w];
            if (total > room) {
                tooMuch = true;
                break;
            }
        }
        if (tooMuch)
            continue;
        lost[words] = 0;
        for (int w = words - 1; w >= 0; --w)
            lost[w] += lost[w + 1];
        kept[out++] = j;
    }
    return out;
}

} // namespace

qint64 ParentageEngine::locusLod(double transmission, double hardyWeinberg, double errorRate) {
    const double ratio =
        ((1.0 - errorRate) * transmission + errorRate * hardyWeinberg) / hardyWeinberg;
    return std::llround(std::log(ratio) * 1e6);
}

int ParentageEngine::maxMismatchesFor(int compared) const {
    if (m_options.maxMismatches)
        return *m_options.maxMismatches;
    return std::max(1, (3 * compared + 99) / 100);
}

// What one offspring needs while its crosses are scored, kept per thread between offspring.
struct ParentageEngine::Work {
    int stride = 8;                     // parent states per locus: 8 relative, 4 on SNP panels
    std::vector<qint64> locus;          // per locus, stride x stride scores [dam state][sire state]
    std::vector<qint64> pairs;          // SNP panels: per pair of loci, 256 scores by joined byte
    std::vector<std::int32_t> pairLods; // the same, the LOD alone
    std::vector<std::int32_t> lods;     // per locus, the LOD alone
    std::vector<qint64> crossLods;      // per recorded cross
    std::vector<std::uint8_t> states;   // per animal and locus, its state
    // With every female x male: per locus and state its share of a pair's score bound, per
    // pair of loci (SNP panels) the two shares by the animal's byte, and per dam and sire the
    // shares summed from each checkpoint on.
    std::vector<qint64> shares;
    std::vector<qint64> pairShares;
    std::vector<qint64> damSuffixes;
    std::vector<qint64> sireSuffixes;
    // SNP panels with every female x male: per state, the loci where it excludes the
    // offspring and where two parents in it fail it; per dam and sire the loci it excludes.
    std::vector<quint64> excluding;
    std::vector<quint64> failingAlike;
    std::vector<quint64> damExcluded;
    std::vector<quint64> sireExcluded;
    std::vector<quint64> damMasks;
    std::vector<qint64> damTable;  // per pair of loci, by the sire's byte
    std::vector<quint64> sirePack; // per sire in order: excluded loci, then its planes
    std::vector<qint64> sireShares;
    std::vector<qint64> sireBounds;
    std::vector<int> keptSires;
    std::vector<qint64> lostAfter;    // per sire left, what it costs from each word on
    std::vector<std::uint8_t> costly; // per locus and dam state, the sire states that cost   // per
                                      // sire left, its counted mismatches from each word on
};

ParentageEngine::ParentageEngine(const ParentagePanel& panel, std::vector<ParentageCross> recorded,
                                 ParentageOptions options)
    : m_panel(panel)
    , m_recorded(std::move(recorded))
    , m_options(options) {
    QSet<int> parents;
    for (std::size_t c = 0; c < m_recorded.size(); ++c) {
        const ParentageCross& cross = m_recorded[c];
        parents.insert(cross.dam);
        parents.insert(cross.sire);
        m_recordedPairs.insert((quint64(quint32(cross.dam)) << 32) | quint32(cross.sire), int(c));
    }
    m_recordedParents.assign(parents.cbegin(), parents.cend());
    std::sort(m_recordedParents.begin(), m_recordedParents.end());
    if (m_options.allParents) {
        for (int a = 0; a < panel.animalCount(); ++a) {
            if (panel.sex(a) == ParentagePanel::Sex::Female)
                m_dams.push_back(a);
            else if (panel.sex(a) == ParentagePanel::Sex::Male)
                m_sires.push_back(a);
        }
    }
    if (panel.biallelic()) {
        const int loci = panel.lociCount();
        m_locusPairs = (loci + 1) / 2;
        m_animalNibbles.assign(std::size_t(panel.animalCount()) * std::size_t(m_locusPairs), 0);
        m_animalStates.resize(std::size_t(panel.animalCount()) * std::size_t(loci));
        for (int a = 0; a < panel.animalCount(); ++a) {
            const std::int16_t* codes = panel.codes(a);
            for (int l = 0; l < loci; ++l)
                m_animalStates[std::size_t(a) * std::size_t(loci) + std::size_t(l)] =
                    std::uint8_t(absoluteState(codes[2 * l], codes[2 * l + 1]));
            for (int i = 0; i < m_locusPairs; ++i) {
                const int first = absoluteState(codes[4 * i], codes[4 * i + 1]);
                const int second =
                    2 * i + 1 < loci ? absoluteState(codes[4 * i + 2], codes[4 * i + 3]) : 3;
                m_animalNibbles[std::size_t(a) * std::size_t(m_locusPairs) + std::size_t(i)] =
                    std::uint8_t(first | (second << 2));
            }
        }
        m_words = (loci + 63) / 64;
        m_statePlanes.assign(std::size_t(panel.animalCount()) * 3 * std::size_t(m_words), 0);
        for (int a = 0; a < panel.animalCount(); ++a) {
            quint64* planes = m_statePlanes.data() + std::size_t(a) * 3 * std::size_t(m_words);
            for (int l = 0; l < loci; ++l) {
                const int state =
                    m_animalStates[std::size_t(a) * std::size_t(loci) + std::size_t(l)];
                if (state < 3)
                    planes[state * m_words + l / 64] |= quint64(1) << (l % 64);
            }
        }
        m_crossBytes.resize(m_recorded.size() * std::size_t(m_locusPairs));
        for (std::size_t c = 0; c < m_recorded.size(); ++c) {
            const std::uint8_t* dam =
                m_animalNibbles.data() + std::size_t(m_recorded[c].dam) * m_locusPairs;
            const std::uint8_t* sire =
                m_animalNibbles.data() + std::size_t(m_recorded[c].sire) * m_locusPairs;
            for (int i = 0; i < m_locusPairs; ++i)
                m_crossBytes[std::size_t(i) * m_recorded.size() + c] =
                    std::uint8_t(dam[i] | (sire[i] << 4));
        }
    }
}

bool ParentageEngine::better(const ParentageCross& a, ParentageScore sa, const ParentageCross& b,
                             ParentageScore sb) const {
    if (sa.lodMillionths() != sb.lodMillionths())
        return sa.lodMillionths() > sb.lodMillionths();
    if (sa.mismatches() != sb.mismatches())
        return sa.mismatches() < sb.mismatches();
    if (a.recorded != b.recorded)
        return a.recorded;
    if (a.recorded && a.batchOrder != b.batchOrder)
        return a.batchOrder < b.batchOrder;
    if (a.dam != b.dam)
        return m_panel.idRank(a.dam) < m_panel.idRank(b.dam);
    return m_panel.idRank(a.sire) < m_panel.idRank(b.sire);
}

namespace {

// The best cross and the best of another pair, as crosses arrive in any order.
struct Leaders {
    const ParentageCross* best = nullptr;
    ParentageScore bestScore;
    ParentageCross bestCopy; // for crosses made on the fly
    std::optional<qint64> runnerLod;
    std::optional<qint64> bestRecordedLod;
};

} // namespace

ParentageAssignment ParentageEngine::finish(const ParentageCross& best, ParentageScore bestScore,
                                            std::optional<qint64> runnerLod,
                                            std::optional<qint64> bestRecordedLod) const {
    ParentageAssignment out;
    out.found = true;
    out.cross = best;
    out.score = bestScore;
    if (runnerLod)
        out.delta = double(bestScore.lodMillionths() - *runnerLod) / 1e6;
    const int compared = bestScore.compared();
    const bool withinK = bestScore.mismatches() <= maxMismatchesFor(compared);
    if (2 * compared < m_panel.lociCount())
        out.status = ParentageStatus::TooFewLoci;
    else if (best.recorded && withinK)
        out.status = ParentageStatus::Recorded;
    else if (m_options.allParents && !best.recorded && withinK &&
             (!bestRecordedLod || bestScore.lodMillionths() > *bestRecordedLod))
        out.status = ParentageStatus::NotRecorded;
    else
        out.status = ParentageStatus::NoMatch;
    return out;
}

ParentageAssignment ParentageEngine::assign(const std::vector<std::int16_t>& offspring) const {
    thread_local Work work;
    const int loci = m_panel.lociCount();
    const double e = m_options.errorRate;
    const bool snp = m_panel.biallelic();
    const int stride = snp ? 4 : 8;
    const int cells = stride * stride;
    work.stride = stride;
    work.locus.assign(std::size_t(loci) * std::size_t(cells), 0);

    // Per locus the score of every pair of parent states.
    for (int l = 0; l < loci; ++l) {
        const int x = offspring[std::size_t(2 * l)];
        const int y = offspring[std::size_t(2 * l + 1)];
        if (x < 0 || y < 0)
            continue;
        const bool het = x != y;
        const double fx = m_panel.frequency(l, x);
        const double p = het ? 2.0 * fx * m_panel.frequency(l, y) : fx * fx;
        qint64 byQuarters[5] = {};
        for (int t : {0, 1, 2, 4})
            byQuarters[t] = locusLod(t / 4.0, p, e);
        auto relativeScore = [&](int ds, int ss) {
            if (ds == untyped || ss == untyped)
                return qint64(0);
            const int t = het ? copiesOfX[ds] * copiesOfY[ss] + copiesOfY[ds] * copiesOfX[ss]
                              : copiesOfX[ds] * copiesOfX[ss];
            return ParentageScore::pack(byQuarters[t], t == 0 ? 1 : 0, 1);
        };
        qint64* table = work.locus.data() + std::size_t(l) * std::size_t(cells);
        if (snp) {
            int relative[4] = {0, 0, 0, untyped};
            for (int a = 0; a < 3; ++a)
                relative[a] = relativeState(absoluteAlleles[a][0], absoluteAlleles[a][1], x, y);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b)
                    table[a * 4 + b] = relativeScore(relative[a], relative[b]);
        } else {
            for (int a = 0; a < 8; ++a)
                for (int b = 0; b < 8; ++b)
                    table[a * 8 + b] = relativeScore(a, b);
        }
    }

    // Each parent's state per locus: on SNP panels the same for every offspring.
    if (!snp)
        work.states.resize(std::size_t(m_panel.animalCount()) * std::size_t(loci));
    auto fillStates = [&](int animal) {
        const std::int16_t* codes = m_panel.codes(animal);
        std::uint8_t* row = work.states.data() + std::size_t(animal) * std::size_t(loci);
        for (int l = 0; l < loci; ++l)
            row[l] = std::uint8_t(relativeState(codes[2 * l], codes[2 * l + 1],
                                                offspring[std::size_t(2 * l)],
                                                offspring[std::size_t(2 * l + 1)]));
    };
    auto stateRow = [&](int animal) {
        const std::vector<std::uint8_t>& states = snp ? m_animalStates : work.states;
        return states.data() + std::size_t(animal) * std::size_t(loci);
    };
    if (snp) {
        // Scores of two loci at once, by the byte that joins the dam's and the sire's states.
        // The recorded crosses need only the LOD, in 32 bits (two loci stay far within).
        // Mismatches and loci are counted only for a cross that can become the best.
        work.lods.resize(std::size_t(loci) * 16);
        for (std::size_t k = 0; k < work.lods.size(); ++k)
            work.lods[k] = std::int32_t(ParentageScore{work.locus[k]}.lodMillionths());
        if (m_options.allParents)
            work.pairs.resize(std::size_t(m_locusPairs) * 256);
        work.pairLods.resize(std::size_t(m_locusPairs) * 256);
        for (int i = 0; i < m_locusPairs; ++i) {
            const qint64* first = work.locus.data() + std::size_t(2 * i) * 16;
            const qint64* second =
                2 * i + 1 < loci ? work.locus.data() + std::size_t(2 * i + 1) * 16 : nullptr;
            const std::int32_t* firstLod = work.lods.data() + std::size_t(2 * i) * 16;
            const std::int32_t* secondLod = second ? firstLod + 16 : nullptr;
            // Byte b joins the states d0 | d1 << 2 | s0 << 4 | s1 << 6.
            std::int32_t* lods = work.pairLods.data() + std::size_t(i) * 256;
            for (int s1 = 0; s1 < 4; ++s1) {
                for (int s0 = 0; s0 < 4; ++s0) {
                    std::int32_t* row = lods + (s1 << 6 | s0 << 4);
                    for (int d1 = 0; d1 < 4; ++d1) {
                        const std::int32_t add = secondLod ? secondLod[d1 * 4 + s1] : 0;
                        for (int d0 = 0; d0 < 4; ++d0)
                            row[d1 * 4 + d0] = firstLod[d0 * 4 + s0] + add;
                    }
                }
            }
            if (!m_options.allParents)
                continue;
            qint64* out = work.pairs.data() + std::size_t(i) * 256;
            for (int b = 0; b < 256; ++b) {
                const int d0 = b & 3, d1 = (b >> 2) & 3, s0 = (b >> 4) & 3, s1 = (b >> 6) & 3;
                out[b] = first[d0 * 4 + s0] + (second ? second[d1 * 4 + s1] : 0);
            }
        }
    } else {
        for (int animal : m_recordedParents)
            fillStates(animal);
    }

    // Microsatellite panels (SNP panels score a span at a time, below).
    auto scorePair = [&](int dam, int sire) {
        const std::uint8_t* d = stateRow(dam);
        const std::uint8_t* s = stateRow(sire);
        const qint64* table = work.locus.data();
        qint64 sum = 0;
        for (int l = 0; l < loci; ++l, table += 64)
            sum += table[d[l] * 8 + s[l]];
        return ParentageScore{sum};
    };

    Leaders lead;
    auto consider = [&](const ParentageCross& cross, ParentageScore score, bool onTheFly) {
        if (!lead.best) {
            lead.bestCopy = cross;
            lead.best = onTheFly ? &lead.bestCopy : &cross;
            lead.bestScore = score;
            return;
        }
        if (better(cross, score, *lead.best, lead.bestScore)) {
            if (cross.dam != lead.best->dam || cross.sire != lead.best->sire)
                lead.runnerLod = lead.bestScore.lodMillionths();
            lead.bestCopy = cross;
            lead.best = onTheFly ? &lead.bestCopy : &cross;
            lead.bestScore = score;
        } else if ((cross.dam != lead.best->dam || cross.sire != lead.best->sire) &&
                   (!lead.runnerLod || score.lodMillionths() > *lead.runnerLod)) {
            lead.runnerLod = score.lodMillionths();
        }
    };

    if (snp) {
        // Pair of loci by pair of loci over every cross, so that each table is read while it
        // is at hand.
        const std::size_t crosses = m_recorded.size();
        work.crossLods.assign(crosses, 0);
        qint64* sums = work.crossLods.data();
        for (int i = 0; i < m_locusPairs; ++i) {
            const std::int32_t* table = work.pairLods.data() + std::size_t(i) * 256;
            const std::uint8_t* bytes = m_crossBytes.data() + std::size_t(i) * crosses;
            for (std::size_t c = 0; c < crosses; ++c)
                sums[c] += table[bytes[c]];
        }
    }
    for (std::size_t c = 0; c < m_recorded.size(); ++c) {
        ParentageScore score;
        if (snp) {
            const qint64 lod = work.crossLods[c];
            if (!lead.best || lod >= lead.bestScore.lodMillionths()) {
                // It may be the best: its counts decide ties.
                const std::uint8_t* d = stateRow(m_recorded[c].dam);
                const std::uint8_t* s = stateRow(m_recorded[c].sire);
                const qint64* locus = work.locus.data();
                qint64 sum = 0;
                for (int l = 0; l < loci; ++l, locus += 16)
                    sum += locus[d[l] * 4 + s[l]];
                score.packed = sum;
            } else {
                score.packed = ParentageScore::pack(lod, 0, 0);
            }
        } else {
            score = scorePair(m_recorded[c].dam, m_recorded[c].sire);
        }
        if (!lead.bestRecordedLod || score.lodMillionths() > *lead.bestRecordedLod)
            lead.bestRecordedLod = score.lodMillionths();
        consider(m_recorded[c], score, false);
    }
    if (m_options.allParents && !m_dams.empty() && !m_sires.empty()) {
        if (!snp) {
            for (int animal : m_dams)
                fillStates(animal);
            for (int animal : m_sires)
                fillStates(animal);
        }
        // Upper bounds of a pair that stay below the best other pair skip it unscored.
        //  - A dam can score no more than the best sire state at every locus (among the states
        //    the sires show there), and the same for a sire.
        //  - Per locus each state gets a share with share(a) + share(b) >= the score of a and b,
        //    so a pair scores at most F(dam) + F(sire), F an animal's shares summed. The shares
        //    start from half the score of two parents alike; on an offspring homozygous for x,
        //    ln((1-E) pd ps / P + E) <= the mean of ln((1-E) pd^2 / P + E) and the same for ps
        //    (pd, ps the chances that dam and sire give x; (pd ps + E')^2 <= (pd^2 + E')(ps^2 +
        //    E')), so there they already hold; elsewhere a shortfall is split between the two.
        std::vector<std::uint16_t> sireStates(std::size_t(loci), 0);
        std::vector<std::uint16_t> damStates(std::size_t(loci), 0);
        for (int s : m_sires) {
            const std::uint8_t* row = stateRow(s);
            for (int l = 0; l < loci; ++l)
                sireStates[std::size_t(l)] |= std::uint16_t(1u << row[l]);
        }
        for (int d : m_dams) {
            const std::uint8_t* row = stateRow(d);
            for (int l = 0; l < loci; ++l)
                damStates[std::size_t(l)] |= std::uint16_t(1u << row[l]);
        }
        std::vector<qint64> bestForDamState(std::size_t(loci) * std::size_t(stride));
        std::vector<qint64> bestForSireState(std::size_t(loci) * std::size_t(stride));
        work.shares.resize(std::size_t(loci) * std::size_t(stride));
        for (int l = 0; l < loci; ++l) {
            const qint64* table = work.locus.data() + std::size_t(l) * std::size_t(cells);
            for (int a = 0; a < stride; ++a) {
                qint64 forDam = std::numeric_limits<qint64>::min();
                qint64 forSire = std::numeric_limits<qint64>::min();
                for (int b = 0; b < stride; ++b) {
                    if (sireStates[std::size_t(l)] & (1u << b))
                        forDam = std::max(forDam, table[a * stride + b]);
                    if (damStates[std::size_t(l)] & (1u << b))
                        forSire = std::max(forSire, table[b * stride + a]);
                }
                bestForDamState[std::size_t(l * stride + a)] = forDam;
                bestForSireState[std::size_t(l * stride + a)] = forSire;
            }
            shareScores(table, stride, work.shares.data() + std::size_t(l) * std::size_t(stride));
        }

        // SNP panels: mismatches a pair cannot avoid, counted on bit planes. Where the sire's
        // state excludes the offspring (it can give none of the offspring's alleles) and the
        // dam's does not, the pair scores at least `slack` below the dam's bound there; the
        // same where both parents are in a state that fails the offspring only when the two
        // are alike (the same homozygote for a heterozygous offspring). So a pair scores at
        // most the dam's bound less `slack` per such locus.
        const int words = m_words;
        qint64 slack = std::numeric_limits<qint64>::max();
        constexpr qint64 costlyAtLeast = 500000;
        qint64 costlyLoss = std::numeric_limits<qint64>::max();
        if (snp) {
            work.excluding.assign(3 * std::size_t(words), 0);
            work.failingAlike.assign(3 * std::size_t(words), 0);
            work.costly.assign(std::size_t(loci) * 3, 0);
            auto lodOf = [](qint64 packed) { return ParentageScore{packed}.lodMillionths(); };
            for (int l = 0; l < loci; ++l) {
                if (offspring[std::size_t(2 * l)] < 0 || offspring[std::size_t(2 * l + 1)] < 0)
                    continue;
                const qint64* table = work.locus.data() + std::size_t(l) * 16;
                auto mismatch = [&](int a, int b) {
                    return ParentageScore{table[a * 4 + b]}.mismatches() != 0;
                };
                bool excludes[3];
                for (int a = 0; a < 3; ++a)
                    excludes[a] = mismatch(a, 0) && mismatch(a, 1) && mismatch(a, 2);
                const quint64 bit = quint64(1) << (l % 64);
                const std::size_t word = std::size_t(l / 64);
                for (int a = 0; a < 3; ++a) {
                    if (excludes[a]) {
                        work.excluding[std::size_t(a * words) + word] |= bit;
                        continue;
                    }
                    const qint64 damBest = lodOf(bestForDamState[std::size_t(l * 4 + a)]);
                    for (int b = 0; b < 3; ++b) {
                        if (excludes[b] && (sireStates[std::size_t(l)] & (1u << b)))
                            slack = std::min(slack, damBest - lodOf(table[a * 4 + b]));
                    }
                    const bool alikeFails = mismatch(a, a);
                    if (alikeFails && (sireStates[std::size_t(l)] & (1u << a))) {
                        work.failingAlike[std::size_t(a * words) + word] |= bit;
                        slack = std::min(slack, damBest - lodOf(table[a * 4 + a]));
                    }
                    // Sire states that cost the dam at least `costlyLoss` here without a
                    // mismatch counted above (a parent passing on one allele of two where the
                    // other kind gives it always: ln 2 less).
                    for (int b = 0; b < 3; ++b) {
                        if (excludes[b] || (b == a && alikeFails))
                            continue;
                        const qint64 loss = damBest - lodOf(table[a * 4 + b]);
                        if (loss >= costlyAtLeast) {
                            work.costly[std::size_t(l * 3 + a)] |= std::uint8_t(1u << b);
                            costlyLoss = std::min(costlyLoss, loss);
                        }
                    }
                }
            }
            if (slack == std::numeric_limits<qint64>::max())
                slack = 0;
            slack = std::max<qint64>(slack, 0);
            if (costlyLoss == std::numeric_limits<qint64>::max())
                costlyLoss = 0;
            auto excluded = [&](const std::vector<int>& animals, std::vector<quint64>& out) {
                out.assign(animals.size() * std::size_t(words), 0);
                for (std::size_t k = 0; k < animals.size(); ++k) {
                    const quint64* planes =
                        m_statePlanes.data() + std::size_t(animals[k]) * 3 * std::size_t(words);
                    for (int w = 0; w < words; ++w) {
                        quint64 x = 0;
                        for (int a = 0; a < 3; ++a)
                            x |= planes[a * words + w] & work.excluding[std::size_t(a * words + w)];
                        out[k * std::size_t(words) + std::size_t(w)] = x;
                    }
                }
            };
            excluded(m_dams, work.damExcluded);
            excluded(m_sires, work.sireExcluded);
        }

        // Per animal its shares summed from every checkpoint (each `span` loci) to the end;
        // the first is F. On SNP panels by the animal's byte of two loci.
        constexpr int span = 16;
        const int checkpoints = (loci + span - 1) / span + 1;
        if (snp) {
            work.pairShares.resize(std::size_t(m_locusPairs) * 16);
            for (int i = 0; i < m_locusPairs; ++i) {
                const qint64* first = work.shares.data() + std::size_t(2 * i) * 4;
                const qint64* second = 2 * i + 1 < loci ? first + 4 : nullptr;
                for (int n = 0; n < 16; ++n)
                    work.pairShares[std::size_t(i) * 16 + std::size_t(n)] =
                        first[n & 3] + (second ? second[n >> 2] : 0);
            }
        }
        struct Candidate {
            qint64 shares; // F
            qint64 bound;  // with the best partner state at every locus
            int animal;
            const qint64* suffix;
            std::size_t index; // in m_dams or m_sires
        };
        auto candidates = [&](const std::vector<int>& animals, const std::vector<qint64>& best,
                              std::vector<qint64>& suffixes) {
            suffixes.assign(animals.size() * std::size_t(checkpoints), 0);
            std::vector<Candidate> out;
            out.reserve(animals.size());
            for (std::size_t k = 0; k < animals.size(); ++k) {
                const int a = animals[k];
                const std::uint8_t* row = stateRow(a);
                qint64* suffix = suffixes.data() + k * std::size_t(checkpoints);
                qint64 bound = 0;
                for (int l = 0; l < loci; ++l)
                    bound += best[std::size_t(l * stride + row[l])];
                if (snp) {
                    const std::uint8_t* nibbles =
                        m_animalNibbles.data() + std::size_t(a) * std::size_t(m_locusPairs);
                    const qint64* table = work.pairShares.data();
                    for (int i = 0; i < m_locusPairs; ++i, table += 16)
                        suffix[(2 * i) / span] += table[nibbles[i]];
                } else {
                    const qint64* shares = work.shares.data();
                    for (int l = 0; l < loci; ++l, shares += stride)
                        suffix[l / span] += shares[row[l]];
                }
                for (int c = checkpoints - 2; c >= 0; --c)
                    suffix[c] += suffix[c + 1];
                out.push_back({suffix[0], ParentageScore{bound}.lodMillionths(), a, suffix, k});
            }
            std::sort(out.begin(), out.end(),
                      [](const Candidate& x, const Candidate& y) { return x.shares > y.shares; });
            return out;
        };
        const auto dams = candidates(m_dams, bestForDamState, work.damSuffixes);
        const auto sires = candidates(m_sires, bestForSireState, work.sireSuffixes);

        // A pair is given up as soon as what it has plus a bound of the loci left falls below
        // the best other pair: the dam's best over them, and at each checkpoint both shares.
        std::vector<qint64> left(std::size_t(loci) + 1, 0);
        auto fillLeft = [&](const std::uint8_t* damRow) {
            for (int l = loci - 1; l >= 0; --l)
                left[std::size_t(l)] =
                    left[std::size_t(l + 1)] + bestForDamState[std::size_t(l * stride + damRow[l])];
        };
        auto scoreUnlessBelow = [&](const Candidate& dam,
                                    const Candidate& sire) -> std::optional<ParentageScore> {
            if (!lead.runnerLod)
                return scorePair(dam.animal, sire.animal);
            const qint64 floor = *lead.runnerLod;
            auto below = [&](qint64 sum, int next) {
                return ParentageScore{sum + left[std::size_t(next)]}.lodMillionths() < floor ||
                       (next % span == 0 && ParentageScore{sum}.lodMillionths() +
                                                    dam.suffix[next / span] +
                                                    sire.suffix[next / span] <
                                                floor);
            };
            const std::uint8_t* d = stateRow(dam.animal);
            const std::uint8_t* s = stateRow(sire.animal);
            const qint64* table = work.locus.data();
            qint64 sum = 0;
            for (int l = 0; l < loci; ++l, table += 64) {
                sum += table[d[l] * 8 + s[l]];
                if (below(sum, l + 1))
                    return std::nullopt;
            }
            return ParentageScore{sum};
        };
        if (snp) {
            // The sires' planes side by side in their order, and their shares and bounds.
            work.sirePack.resize(sires.size() * 4 * std::size_t(words));
            work.sireShares.resize(sires.size());
            work.sireBounds.resize(sires.size());
            for (std::size_t j = 0; j < sires.size(); ++j) {
                quint64* pack = work.sirePack.data() + j * 4 * std::size_t(words);
                std::copy_n(work.sireExcluded.data() + sires[j].index * std::size_t(words), words,
                            pack);
                std::copy_n(m_statePlanes.data() +
                                std::size_t(sires[j].animal) * 3 * std::size_t(words),
                            3 * words, pack + words);
                work.sireShares[j] = sires[j].shares;
                work.sireBounds[j] = sires[j].bound;
            }
            work.keptSires.resize(sires.size());
            work.lostAfter.resize(sires.size() * std::size_t(words + 1));
        }
        ParentageCross cross;
        // SNP panels: the sires left for a dam, scored a span of loci at a time from the dam's
        // scores by the sire's byte (small enough to stay at hand); a sire is dropped at the
        // first span after which a bound falls below the best other pair.
        struct Alive {
            const Candidate* sire;
            qint64 sum;
            std::size_t lost; // in work.lostAfter
        };
        std::vector<Alive> alive;
        alive.reserve(sires.size());
        auto scoreAlive = [&](const Candidate& dam) {
            if (alive.empty())
                return;
            fillLeft(stateRow(dam.animal));
            const std::uint8_t* damBytes =
                m_animalNibbles.data() + std::size_t(dam.animal) * m_locusPairs;
            work.damTable.resize(std::size_t(m_locusPairs) * 16);
            for (int i = 0; i < m_locusPairs; ++i) {
                const qint64* pairs = work.pairs.data() + std::size_t(i) * 256;
                for (int n = 0; n < 16; ++n)
                    work.damTable[std::size_t(i * 16 + n)] = pairs[damBytes[i] | (n << 4)];
            }
            for (int first = 0; first < m_locusPairs && !alive.empty(); first += span / 2) {
                const int last = std::min(m_locusPairs, first + span / 2);
                const int next = std::min(loci, 2 * last);
                std::size_t kept = 0;
                for (std::size_t k = 0; k < alive.size(); ++k) {
                    auto [sire, sum, lost] = alive[k];
                    const std::uint8_t* sireBytes =
                        m_animalNibbles.data() + std::size_t(sire->animal) * m_locusPairs;
                    const qint64* table = work.damTable.data() + std::size_t(first) * 16;
                    for (int i = first; i < last; ++i, table += 16)
                        sum += table[sireBytes[i]];
                    if (lead.runnerLod) {
                        const qint64 floor = *lead.runnerLod;
                        const qint64 lostLater =
                            work.lostAfter[lost + std::size_t((next + 63) / 64)];
                        if (ParentageScore{sum + left[std::size_t(next)]}.lodMillionths() -
                                    lostLater <
                                floor ||
                            (next % span == 0 && ParentageScore{sum}.lodMillionths() +
                                                         dam.suffix[next / span] +
                                                         sire->suffix[next / span] <
                                                     floor))
                            continue;
                    }
                    alive[kept++] = {sire, sum, lost};
                }
                alive.resize(kept);
            }
            for (const auto& [sire, sum, lost] : alive) {
                if (m_recordedPairs.contains((quint64(quint32(dam.animal)) << 32) |
                                             quint32(sire->animal)))
                    continue;
                cross.dam = dam.animal;
                cross.sire = sire->animal;
                consider(cross, ParentageScore{sum}, true);
            }
        };
        const qint64 bestSireShares = sires.front().shares;
        for (const Candidate& dam : dams) {
            if (lead.runnerLod && dam.shares + bestSireShares < *lead.runnerLod)
                break;
            if (lead.runnerLod && dam.bound < *lead.runnerLod)
                continue;
            const std::uint8_t* row = stateRow(dam.animal);
            if (!snp)
                fillLeft(row);
            if (snp) {
                // The dam's loci typed and not excluded (where a sire excluding costs), and
                // per state where she fails the offspring with a sire alike.
                const quint64* planes =
                    m_statePlanes.data() + std::size_t(dam.animal) * 3 * std::size_t(words);
                const quint64* damExcluded =
                    work.damExcluded.data() + dam.index * std::size_t(words);
                work.damMasks.assign(7 * std::size_t(words), 0);
                for (int w = 0; w < words; ++w) {
                    work.damMasks[std::size_t(w)] =
                        (planes[w] | planes[words + w] | planes[2 * words + w]) & ~damExcluded[w];
                    for (int a = 0; a < 3; ++a)
                        work.damMasks[std::size_t((a + 1) * words + w)] =
                            planes[a * words + w] & work.failingAlike[std::size_t(a * words + w)];
                }
                // Per sire state, the loci where it costs this dam `costlyLoss`.
                for (int l = 0; l < loci; ++l) {
                    if (row[l] > 2)
                        continue;
                    const unsigned costly = work.costly[std::size_t(l * 3 + row[l])];
                    for (int b = 0; b < 3; ++b) {
                        if (costly & (1u << b))
                            work.damMasks[std::size_t((4 + b) * words + l / 64)] |= quint64(1)
                                                                                    << (l % 64);
                    }
                }
            }
            alive.clear();
            if (snp) {
                constexpr qint64 none = std::numeric_limits<qint64>::min();
                const int kept =
                    keptSires(work.damMasks.data(), work.sirePack.data(), work.sireShares.data(),
                              work.sireBounds.data(), int(sires.size()), words, slack, costlyLoss,
                              lead.runnerLod ? dam.bound - *lead.runnerLod
                                             : std::numeric_limits<qint64>::max(),
                              lead.runnerLod ? *lead.runnerLod - dam.shares : none,
                              lead.runnerLod ? *lead.runnerLod : none, work.keptSires.data(),
                              work.lostAfter.data());
                for (int k = 0; k < kept; ++k)
                    alive.push_back({&sires[std::size_t(work.keptSires[std::size_t(k)])], 0,
                                     std::size_t(k) * std::size_t(words + 1)});
                scoreAlive(dam);
                continue;
            }
            for (const Candidate& sire : sires) {
                if (lead.runnerLod && dam.shares + sire.shares < *lead.runnerLod)
                    break;
                if (lead.runnerLod && sire.bound < *lead.runnerLod)
                    continue;
                const auto score = scoreUnlessBelow(dam, sire);
                // Recorded pairs were scored above; looked up only for the few that score well.
                if (!score || m_recordedPairs.contains((quint64(quint32(dam.animal)) << 32) |
                                                       quint32(sire.animal)))
                    continue;
                cross.dam = dam.animal;
                cross.sire = sire.animal;
                consider(cross, *score, true);
            }
        }
    }

    if (!lead.best)
        return {};
    return finish(*lead.best, lead.bestScore, lead.runnerLod, lead.bestRecordedLod);
}

ParentageScore ParentageEngine::scoreDirectly(const std::vector<std::int16_t>& offspring, int dam,
                                              int sire) const {
    const std::int16_t* d = m_panel.codes(dam);
    const std::int16_t* s = m_panel.codes(sire);
    qint64 sum = 0;
    for (int l = 0; l < m_panel.lociCount(); ++l) {
        const int x = offspring[std::size_t(2 * l)];
        const int y = offspring[std::size_t(2 * l + 1)];
        if (x < 0 || y < 0 || d[2 * l] < 0 || s[2 * l] < 0)
            continue;
        // The probability that a parent passes on an allele: half per copy it carries.
        auto passes = [&](const std::int16_t* parent, int allele) {
            return ((parent[2 * l] == allele) + (parent[2 * l + 1] == allele)) / 2.0;
        };
        const double t = x == y ? passes(d, x) * passes(s, x)
                                : passes(d, x) * passes(s, y) + passes(d, y) * passes(s, x);
        const double p = x == y ? m_panel.frequency(l, x) * m_panel.frequency(l, x)
                                : 2.0 * m_panel.frequency(l, x) * m_panel.frequency(l, y);
        sum += ParentageScore::pack(locusLod(t, p, m_options.errorRate), t == 0.0 ? 1 : 0, 1);
    }
    return ParentageScore{sum};
}

ParentageAssignment
ParentageEngine::assignByEveryCross(const std::vector<std::int16_t>& offspring) const {
    std::vector<ParentageCross> crosses = m_recorded;
    for (int dam : m_dams) {
        for (int sire : m_sires) {
            if (!m_recordedPairs.contains((quint64(quint32(dam)) << 32) | quint32(sire))) {
                ParentageCross c;
                c.dam = dam;
                c.sire = sire;
                crosses.push_back(c);
            }
        }
    }
    std::vector<ParentageScore> scores;
    for (const ParentageCross& c : crosses)
        scores.push_back(scoreDirectly(offspring, c.dam, c.sire));
    if (crosses.empty())
        return {};
    std::size_t best = 0;
    for (std::size_t c = 1; c < crosses.size(); ++c) {
        if (better(crosses[c], scores[c], crosses[best], scores[best]))
            best = c;
    }
    std::optional<qint64> runner;
    std::optional<qint64> bestRecorded;
    for (std::size_t c = 0; c < crosses.size(); ++c) {
        const qint64 lod = scores[c].lodMillionths();
        if (crosses[c].recorded && (!bestRecorded || lod > *bestRecorded))
            bestRecorded = lod;
        const bool samePair =
            crosses[c].dam == crosses[best].dam && crosses[c].sire == crosses[best].sire;
        if (!samePair && (!runner || lod > *runner))
            runner = lod;
    }
    return finish(crosses[best], scores[best], runner, bestRecorded);
}
