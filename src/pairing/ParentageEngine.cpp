#include "pairing/ParentageEngine.h"

#include <QSet>

#include <algorithm>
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
constexpr int copiesOfX[6] = {0, 1, 2, 0, 0, 1};
constexpr int copiesOfY[6] = {0, 0, 0, 1, 2, 1};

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
    int stride = 8;                   // parent states per locus: 8 relative, 4 on SNP panels
    std::vector<qint64> locus;        // per locus, stride x stride scores [dam state][sire state]
    std::vector<qint64> pairs;        // SNP panels: per pair of loci, 256 scores by joined byte
    std::vector<std::uint8_t> states; // per animal and locus, its state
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
        m_crossBytes.resize(m_recorded.size() * std::size_t(m_locusPairs));
        for (std::size_t c = 0; c < m_recorded.size(); ++c) {
            const std::uint8_t* dam =
                m_animalNibbles.data() + std::size_t(m_recorded[c].dam) * m_locusPairs;
            const std::uint8_t* sire =
                m_animalNibbles.data() + std::size_t(m_recorded[c].sire) * m_locusPairs;
            for (int i = 0; i < m_locusPairs; ++i)
                m_crossBytes[c * std::size_t(m_locusPairs) + std::size_t(i)] =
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
        work.pairs.resize(std::size_t(m_locusPairs) * 256);
        for (int i = 0; i < m_locusPairs; ++i) {
            const qint64* first = work.locus.data() + std::size_t(2 * i) * 16;
            const qint64* second =
                2 * i + 1 < loci ? work.locus.data() + std::size_t(2 * i + 1) * 16 : nullptr;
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

    auto scorePair = [&](int dam, int sire) {
        qint64 sum = 0;
        if (snp) {
            const std::uint8_t* d = m_animalNibbles.data() + std::size_t(dam) * m_locusPairs;
            const std::uint8_t* s = m_animalNibbles.data() + std::size_t(sire) * m_locusPairs;
            const qint64* table = work.pairs.data();
            for (int i = 0; i < m_locusPairs; ++i, table += 256)
                sum += table[d[i] | (s[i] << 4)];
        } else {
            const std::uint8_t* d = stateRow(dam);
            const std::uint8_t* s = stateRow(sire);
            const qint64* table = work.locus.data();
            for (int l = 0; l < loci; ++l, table += 64)
                sum += table[d[l] * 8 + s[l]];
        }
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

    for (std::size_t c = 0; c < m_recorded.size(); ++c) {
        ParentageScore score;
        if (snp) {
            const std::uint8_t* bytes = m_crossBytes.data() + c * std::size_t(m_locusPairs);
            const qint64* table = work.pairs.data();
            qint64 sum = 0;
            for (int i = 0; i < m_locusPairs; ++i, table += 256)
                sum += table[bytes[i]];
            score.packed = sum;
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
        // Upper bounds: a dam can score no more than the best sire state at every locus (among
        // the states the sires show there), and the same for a sire.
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
        }
        auto bounds = [&](const std::vector<int>& animals, const std::vector<qint64>& best) {
            std::vector<std::pair<qint64, int>> out;
            out.reserve(animals.size());
            for (int a : animals) {
                const std::uint8_t* row = stateRow(a);
                qint64 sum = 0;
                for (int l = 0; l < loci; ++l)
                    sum += best[std::size_t(l * stride + row[l])];
                out.push_back({ParentageScore{sum}.lodMillionths(), a});
            }
            std::sort(out.begin(), out.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
            return out;
        };
        const auto dams = bounds(m_dams, bestForDamState);
        const auto sires = bounds(m_sires, bestForSireState);

        // A pair is given up as soon as what it has plus the dam's best over the loci left
        // falls below the best other pair.
        std::vector<qint64> left(std::size_t(loci) + 1, 0);
        auto scoreUnlessBelow = [&](int dam, int sire) -> std::optional<ParentageScore> {
            if (!lead.runnerLod)
                return scorePair(dam, sire);
            const qint64 floor = *lead.runnerLod;
            qint64 sum = 0;
            if (snp) {
                const std::uint8_t* d = m_animalNibbles.data() + std::size_t(dam) * m_locusPairs;
                const std::uint8_t* s = m_animalNibbles.data() + std::size_t(sire) * m_locusPairs;
                const qint64* table = work.pairs.data();
                for (int i = 0; i < m_locusPairs; ++i, table += 256) {
                    sum += table[d[i] | (s[i] << 4)];
                    const int next = std::min(loci, 2 * i + 2);
                    if (ParentageScore{sum + left[std::size_t(next)]}.lodMillionths() < floor)
                        return std::nullopt;
                }
            } else {
                const std::uint8_t* d = stateRow(dam);
                const std::uint8_t* s = stateRow(sire);
                const qint64* table = work.locus.data();
                for (int l = 0; l < loci; ++l, table += 64) {
                    sum += table[d[l] * 8 + s[l]];
                    if (ParentageScore{sum + left[std::size_t(l + 1)]}.lodMillionths() < floor)
                        return std::nullopt;
                }
            }
            return ParentageScore{sum};
        };
        ParentageCross cross;
        for (const auto& [damBound, dam] : dams) {
            if (lead.runnerLod && damBound < *lead.runnerLod)
                break;
            const std::uint8_t* row = stateRow(dam);
            for (int l = loci - 1; l >= 0; --l)
                left[std::size_t(l)] =
                    left[std::size_t(l + 1)] + bestForDamState[std::size_t(l * stride + row[l])];
            for (const auto& [sireBound, sire] : sires) {
                if (lead.runnerLod && sireBound < *lead.runnerLod)
                    break;
                const auto score = scoreUnlessBelow(dam, sire);
                // Recorded pairs were scored above; looked up only for the few that score well.
                if (!score ||
                    m_recordedPairs.contains((quint64(quint32(dam)) << 32) | quint32(sire)))
                    continue;
                cross.dam = dam;
                cross.sire = sire;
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
