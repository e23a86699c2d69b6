/*
 * Builds a fixed demonstration SQLite database: seeded random loci and animals over five cohorts
 * and three populations, a genetics table of their records with realistic gaps, the matings tables
 * as the settings screen creates them, three earlier mating batches and a marker table. The engine
 * is seeded with a constant and the distributions are written here, so every run yields the same
 * data on every platform. write() refuses any existing file except an unused demo, builds into a
 * new file beside the target and renames it over the target. The remaining public functions give
 * the settings and column names that match that file.
 */
#include "database/settings/DemoDatabase.h"

#include "database/engine/MatingDatabase.h"
#include "database/imports/InterruptCleanup.h"
#include "database/settings/DatabaseSettingsFile.h"
#include "database/settings/MatingsTables.h"
#include "files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryFile>

#include <cstdio>

#include <array>
#include <cmath>
#include <random>

namespace DemoDatabase {

namespace {

// std::mt19937 gives the same numbers everywhere; the standard distributions do not, so the
// few this needs are written here.
class Random {
public:
    explicit Random(std::uint32_t seed)
        : m_engine(seed) {}
    // 0 .. n-1, without modulo bias
    int below(int n) {
        // Rejection sampling keeps every result equally likely. For n = 16, limit is 4294967280,
        // so the 16 largest raw values are redrawn and the 4294967280 accepted values split evenly
        // into 16 remainders.
        const std::uint32_t range = std::uint32_t(n);
        const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() -
                                    std::numeric_limits<std::uint32_t>::max() % range;
        std::uint32_t x = 0;
        do
            x = std::uint32_t(m_engine());
        while (x >= limit);
        return int(x % range);
    }
    // Divides by 2^32, so the result is in [0, 1) and never reaches 1.
    double unit() { return double(m_engine()) / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    template <typename T>
    const T& pick(const QList<T>& list) {
        return list.at(below(int(list.size())));
    }

private:
    std::mt19937 m_engine;
};

constexpr std::uint32_t seed = 20240415;
// Cohorts run from firstCohort up to firstCohort + cohortCount - 1, each with
// perPopulationAndCohort animals per population: 5 × 3 × 20 = 300 animals.
constexpr int firstCohort = 2019;
constexpr int cohortCount = 5;
constexpr int perPopulationAndCohort = 20;

// An animal's population is an index into this list; the text is what the table stores.
const QStringList populations{QStringLiteral("North Fork"), QStringLiteral("South Fork"),
                              QStringLiteral("Hatchery Creek")};

using Genotype = std::array<std::array<int, 2>, lociCount>; // allele sizes, 0 for missing

// male is the true sex used for breeding, while recordedSex is what the table shows: it may differ
// in form or be empty or null. A missing entry marks an allele cell that is written as null.
struct Animal {
    QString id;
    bool male = false;
    int population = 0;
    int cohort = 0;
    Genotype alleles{};
    QVariant recordedSex;
    QVariant comment;
    QVariant flag;
    bool noGenotype = false;
    std::array<std::array<bool, 2>, lociCount> missing{};
};

// Each per-population list is cumulative, ending near 1, and drawAllele searches it.
struct Locus {
    QList<int> sizes;
    QList<QList<double>> cumulative; // per population
};

// Two-digit locus and one-based allele: locus 0, allele 1 gives "L01_2", and locus 9, allele 0
// gives "L10_1".
QString alleleColumn(int locus, int allele) {
    return QStringLiteral("L%1_%2").arg(locus + 1, 2, 10, QLatin1Char('0')).arg(allele + 1);
}

// Every third locus (0, 3, 6, …) steps by 2, the others by 4. Sizes start at 96 + 23·l, and each
// locus has 5 to 12 alleles. For l = 3 that is 165, 167, 169 and so on. Weights are (u + 0.05)²,
// so some alleles come out much rarer than others; each population gets its own weights,
// normalised into a running sum.
QList<Locus> makeLoci(Random& rnd) {
    QList<Locus> loci;
    for (int l = 0; l < lociCount; ++l) {
        Locus locus;
        const int repeat = l % 3 == 0 ? 2 : 4;
        const int base = 96 + 23 * l;
        const int count = 5 + rnd.below(8);
        for (int k = 0; k < count; ++k)
            locus.sizes << base + repeat * k;
        for (int p = 0; p < populations.size(); ++p) {
            QList<double> w;
            double sum = 0;
            for (int k = 0; k < count; ++k) {
                const double u = rnd.unit() + 0.05;
                w << u * u;
                sum += u * u;
            }
            QList<double> cumulative;
            double acc = 0;
            for (double x : w)
                cumulative << (acc += x / sum);
            locus.cumulative << cumulative;
        }
        loci << locus;
    }
    return loci;
}

// Returns the first size whose cumulative value exceeds u. When rounding leaves the last
// cumulative value just under u, the last size is returned.
int drawAllele(Random& rnd, const Locus& locus, int population) {
    const double u = rnd.unit();
    const QList<double>& c = locus.cumulative[population];
    for (int k = 0; k < c.size(); ++k)
        if (u < c[k])
            return locus.sizes[k];
    return locus.sizes.last();
}

// serial grows by 1 to 37 on every call, hex tags included, so decimal tags strictly increase;
// 12005 gives "999.0000012005". Indices with remainder 11 mod 23 (11, 34, 57, …) get a hex tag,
// and those with remainder 11 mod 46 (11, 57, 103, …) are lower case.
QString pitTag(Random& rnd, int& serial, int index) {
    serial += 1 + rnd.below(37);
    if (index % 23 != 11)
        return QStringLiteral("999.%1").arg(serial, 10, 10, QLatin1Char('0'));
    // Some tags are written in hexadecimal, a few of them stored in lower case.
    QString hex;
    for (int i = 0; i < 10; ++i)
        hex += QLatin1Char("0123456789ABCDEF"[rnd.below(16)]);
    const QString tag = QStringLiteral("3D9.") + hex;
    return index % 46 == 11 ? tag.toLower() : tag;
}

// Bands of u: 78% "M"/"F", 6% lower case, 5% spelled out, 4% "U", 4% empty text, 3% null.
QVariant recordedSex(Random& rnd, bool male) {
    const double u = rnd.unit();
    if (u < 0.78)
        return male ? QStringLiteral("M") : QStringLiteral("F");
    if (u < 0.84)
        return male ? QStringLiteral("m") : QStringLiteral("f");
    if (u < 0.89)
        return male ? QStringLiteral("Male") : QStringLiteral("Female");
    if (u < 0.93)
        return QStringLiteral("U");
    if (u < 0.97)
        return QStringLiteral("");
    return QVariant();
}

// Cohorts are built in order, and parents come only from earlier cohorts of the same population.
// While a population has no dam or no sire, each animal is a founder whose alleles are drawn from
// that population's frequencies, so the first cohort is all founders. Otherwise families of 2 to 5
// siblings share one dam and one sire, and each allele copies one of that parent's two at random.
QList<Animal> makeAnimals(Random& rnd, const QList<Locus>& loci) {
    static const QStringList comments{
        QStringLiteral("Wild caught as juvenile"), QStringLiteral("Tag replaced after loss"),
        QStringLiteral("Small at tagging"),        QStringLiteral("Fin clip: adipose"),
        QStringLiteral("Moved from tank 4"),       QStringLiteral("Resampled for genetics")};
    static const QStringList flags{QStringLiteral("Check sex before mating"),
                                   QStringLiteral("Poor condition - mate last"),
                                   QStringLiteral("Do not release: disease screening pending"),
                                   QStringLiteral("Possible tag mix-up with tank neighbour")};

    QList<Animal> animals;
    int serial = 12000;
    for (int cohort = firstCohort; cohort < firstCohort + cohortCount; ++cohort) {
        for (int p = 0; p < populations.size(); ++p) {
            // Earlier animals of the population, as parents.
            QList<int> dams, sires;
            for (int i = 0; i < animals.size(); ++i)
                if (animals[i].population == p && animals[i].cohort < cohort)
                    (animals[i].male ? sires : dams) << i;
            int made = 0;
            while (made < perPopulationAndCohort) {
                const bool founders = dams.isEmpty() || sires.isEmpty();
                const int family = founders ? 1 : 2 + rnd.below(4);
                const int dam = founders ? -1 : rnd.pick(dams);
                const int sire = founders ? -1 : rnd.pick(sires);
                // The count stops at perPopulationAndCohort even in mid-family, so the last family
                // can be cut short.
                for (int f = 0; f < family && made < perPopulationAndCohort; ++f, ++made) {
                    Animal a;
                    a.id = pitTag(rnd, serial, int(animals.size()));
                    a.male = rnd.chance(0.5);
                    a.population = p;
                    a.cohort = cohort;
                    for (int l = 0; l < lociCount; ++l) {
                        for (int k = 0; k < 2; ++k) {
                            const int parent = k == 0 ? dam : sire;
                            a.alleles[l][k] = parent < 0 ? drawAllele(rnd, loci[l], p)
                                                         : animals[parent].alleles[l][rnd.below(2)];
                        }
                    }
                    animals << a;
                }
            }
        }
    }
    // What the records say, with the gaps and slips of real data.
    for (int i = 0; i < animals.size(); ++i) {
        Animal& a = animals[i];
        a.recordedSex = recordedSex(rnd, a.male);
        // Of 300 animals, indices 40, 137 and 234 have no genotype.
        a.noGenotype = i % 97 == 40; // a few animals were never genotyped
        // 3% of loci lose both alleles. The 0.5% draw for losing only the second allele happens
        // only when the first draw failed.
        for (int l = 0; l < lociCount; ++l) {
            if (rnd.chance(0.03))
                a.missing[l] = {true, true};
            else if (rnd.chance(0.005))
                a.missing[l] = {false, true};
        }
        if (rnd.chance(0.12))
            a.comment = rnd.pick(comments);
        if (rnd.chance(0.035))
            a.flag = rnd.pick(flags);
    }
    return animals;
}

// A locus counts only when both of its alleles are present.
bool scored(const Animal& a, int locus) {
    return !a.noGenotype && !a.missing[locus][0] && !a.missing[locus][1];
}

// Counts the present allele cells and halves the count. Under the default rounding mode ties go to
// even, so 21 cells give 10 and 23 give 12.
int scoredLoci(const Animal& a) {
    int cells = 0;
    for (int l = 0; l < lociCount; ++l)
        for (int k = 0; k < 2; ++k)
            cells += !a.noGenotype && !a.missing[l][k];
    return int(std::nearbyint(cells / 2.0));
}

// The proportion of shared alleles, as the board shows it.
QVariant relatedness(const Animal& f, const Animal& m) {
    int total = 0, shared = 0;
    for (int l = 0; l < lociCount; ++l) {
        if (!scored(f, l) || !scored(m, l))
            continue;
        total += 2;
        const auto& a = f.alleles[l];
        const auto& b = m.alleles[l];
        const bool has0 = b[0] == a[0] || b[1] == a[0];
        const bool has1 = b[0] == a[1] || b[1] == a[1];
        if (a[0] == a[1])
            shared += (b[0] == a[0]) + (b[1] == a[0]);
        else if (b[0] == b[1])
            shared += has0 || has1 ? 1 : 0;
        else
            shared += int(has0) + int(has1);
    }
    if (total == 0)
        return QVariant();
    return std::round(1000.0 * shared / total) / 1000.0;
}

// The column order (ID, Sex, Population, Cohort, the allele pairs, Comments, Flag) fixes the
// positions that settingsFor uses.
void writeGenetics(MatingDatabase& db, const QList<Animal>& animals) {
    QList<ColumnDef> cols{{QStringLiteral("ID"), QStringLiteral("Text")},
                          {QStringLiteral("Sex"), QStringLiteral("Text")},
                          {QStringLiteral("Population"), QStringLiteral("Text")},
                          {QStringLiteral("Cohort"), QStringLiteral("Long Integer")}};
    for (int l = 0; l < lociCount; ++l)
        for (int k = 0; k < 2; ++k)
            cols.append({alleleColumn(l, k), QStringLiteral("Long Integer")});
    cols.append({QStringLiteral("Comments"), QStringLiteral("Text")});
    cols.append({QStringLiteral("Flag"), QStringLiteral("Text")});
    db.createTable(geneticsTable, cols);

    for (const Animal& a : animals) {
        DbValues v{{QStringLiteral("ID"), a.id},
                   {QStringLiteral("Sex"), a.recordedSex},
                   {QStringLiteral("Population"), populations[a.population]},
                   {QStringLiteral("Cohort"), a.cohort}};
        // A cell is written as null when the animal has no genotype or that allele is marked
        // missing.
        for (int l = 0; l < lociCount; ++l)
            for (int k = 0; k < 2; ++k)
                v.append({alleleColumn(l, k), a.noGenotype || a.missing[l][k]
                                                  ? QVariant()
                                                  : QVariant(a.alleles[l][k])});
        v.append({QStringLiteral("Comments"), a.comment});
        v.append({QStringLiteral("Flag"), a.flag});
        db.addRecord(geneticsTable, v);
    }
}

// Three earlier batches of "1 to 1" matings among the 2021 and 2022 cohorts, each population
// on its own, so that pairing those animals again raises the previously-mated warning.
void writeMatings(MatingDatabase& db, const DatabaseSettings& settings, Random& rnd,
                  const QList<Animal>& animals) {
    const QStringList dates{QStringLiteral("04/09/2024"), QStringLiteral("04/16/2024"),
                            QStringLiteral("04/23/2024")};
    const QStringList times{QStringLiteral("09:41:07"), QStringLiteral("10:15:52"),
                            QStringLiteral("13:02:30")};
    QSet<int> used;
    int family = 0;
    for (int batch = 1; batch <= 3; ++batch) {
        // Batch 1 uses population 0, batch 2 population 1 and batch 3 population 2.
        const int p = (batch - 1) % int(populations.size());
        QList<int> females, males;
        for (int i = 0; i < animals.size(); ++i) {
            const Animal& a = animals[i];
            // Animals whose records leave their sex in doubt were not mated.
            const QString sex = a.recordedSex.toString().toUpper();
            // After upper-casing, "m" and "Male" pass, while "U", empty text and null leave the
            // animal out.
            const bool clearSex =
                sex.startsWith(QLatin1Char('M')) || sex.startsWith(QLatin1Char('F'));
            if (a.population != p || a.cohort < 2021 || a.cohort > 2022 || used.contains(i) ||
                a.noGenotype || !clearSex)
                continue;
            (a.male ? males : females) << i;
        }
        // At most 5 pairs, and fewer when either sex has fewer candidates. With no candidates the
        // batch writes nothing.
        const int pairs = std::min<int>(5, int(std::min(females.size(), males.size())));
        QList<int> dams, sires;
        for (int k = 0; k < pairs; ++k) {
            const int d = females.takeAt(rnd.below(int(females.size())));
            const int s = males.takeAt(rnd.below(int(males.size())));
            dams << d;
            sires << s;
            used << d << s;
        }
        // Batches 1 and 3 are optimized and batch 2 is not; in batch 2 the nonopt row repeats the
        // same pair.
        const bool optimized = batch != 2;
        for (int k = 0; k < pairs; ++k) {
            const QString familyId =
                QStringLiteral("F24-%1").arg(++family, 3, 10, QLatin1Char('0'));
            // The pairs as entered: in an optimized batch the search chose other males.
            const int naturalSire = optimized ? sires[(k + 1) % pairs] : sires[k];
            const auto pairValues = [&](const Animal& dam, const Animal& sire) {
                return DbValues{
                    {QStringLiteral("Batch"), batch},
                    {QStringLiteral("Family"), familyId},
                    {QStringLiteral("Dam"), dam.id},
                    {QStringLiteral("Dam_Pop"), populations[dam.population]},
                    {QStringLiteral("Dam_Cohort"), dam.cohort},
                    {QStringLiteral("Dam_Scored_Loci"), scoredLoci(dam)},
                    {QStringLiteral("Sire"), sire.id},
                    {QStringLiteral("Sire_Pop"), populations[sire.population]},
                    {QStringLiteral("Sire_Cohort"), sire.cohort},
                    {QStringLiteral("Sire_Scored_Loci"), scoredLoci(sire)},
                    {QStringLiteral("Metric"), QStringLiteral("Proportion of Shared Alleles")},
                    {QStringLiteral("Relatedness"), relatedness(dam, sire)},
                    {QStringLiteral("Mating_Design"), QStringLiteral("1 to 1")},
                    {QStringLiteral("Date"), dates[batch - 1]},
                    {QStringLiteral("Time"), times[batch - 1]}};
            };
            const Animal& dam = animals[dams[k]];
            DbValues shown = pairValues(dam, animals[sires[k]]);
            // The release flags, the Optimized text and a comment on the first pair of each batch
            // go only into the matings table.
            shown.append({QStringLiteral("Dam_Released"), rnd.chance(0.2) ? 1 : 0});
            shown.append({QStringLiteral("Sire_Released"), rnd.chance(0.2) ? 1 : 0});
            shown.append({QStringLiteral("Optimized"),
                          optimized ? QStringLiteral("YES") : QStringLiteral("NO")});
            if (k == 0)
                shown.append(
                    {QStringLiteral("Comments"), QStringLiteral("Spawned late in the day")});
            db.addRecord(settings.matingsTable, shown);

            // The nonopt row pairs the dam with the next pair's sire, wrapping round: with 5 pairs
            // the fifth dam takes the first sire, and with 1 pair she keeps her own.
            DbValues natural = pairValues(dam, animals[naturalSire]);
            natural.append({QStringLiteral("Optimized"), QStringLiteral("No")});
            db.addRecord(settings.matingsNonoptTable, natural);
        }
    }
}

} // namespace

// Positions follow writeGenetics: the first locus at 4, comments at 4 + 2·lociCount and the flag
// at 5 + 2·lociCount. Matings column i carries its created name at position i. keepSaved makes
// these settings the saved copy from the start.
DatabaseSettings settingsFor(const QString& path) {
    DatabaseSettings s;
    s.databasePath = path;
    s.geneticsTable = geneticsTable;
    s.uniqueIdColumn = {QStringLiteral("ID"), 0};
    s.sexColumn = {QStringLiteral("Sex"), 1};
    s.usePopulation = true;
    s.populationColumn = {QStringLiteral("Population"), 2};
    s.useCohort = true;
    s.cohortColumn = {QStringLiteral("Cohort"), 3};
    s.lociCount = QString::number(lociCount);
    s.firstLocusColumn = {alleleColumn(0, 0), 4};
    s.genCommentsColumn = {QStringLiteral("Comments"), 4 + 2 * lociCount};
    s.useFlag = true;
    s.flagColumn = {QStringLiteral("Flag"), 5 + 2 * lociCount};
    s.matingsTable = matingsTable;
    for (int i = 0; i < matingsColumnCount; ++i)
        s.matingsColumns[size_t(i)] = {DatabaseSettings::createdMatingsColumnName(MatingsColumn(i)),
                                       i};
    s.matingsTableMode = MatingsTableMode::OpenExisting;
    s.keepSaved();
    return s;
}

namespace {

enum class Existing { Demo, Other, Locked };

// What the file at a path is; `cause` is the engine's words when it could not be read.
struct ExistingFile {
    Existing kind;
    QString cause;
};

// The file counts as a demo only when exactly one sqlite_master entry has the marker's name. Any
// DatabaseError makes it Other, or Locked when the lock timed out, with the engine's description
// as the cause.
ExistingFile existingDatabase(const QString& path) {
    try {
        MatingDatabase db;
        db.open(path);
        return {db.query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                         {markerTable})
                            .at(0)
                            .at(0)
                            .toInt() == 1
                    ? Existing::Demo
                    : Existing::Other,
                {}};
    } catch (const DatabaseError& e) {
        return {e.lockTimedOut() ? Existing::Locked : Existing::Other, e.description()};
    }
}

} // namespace

// The tables of a SQLite file and their numbers of rows.
QMap<QString, qint64> tableRows(const QString& path) {
    MatingDatabase db;
    db.open(path);
    QMap<QString, qint64> rows;
    for (const DbRow& table : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
        const QString name = table.at(0).toString();
        rows.insert(name, db.query(QStringLiteral("SELECT count(*) FROM ") + db.quoteName(name))
                              .at(0)
                              .at(0)
                              .toLongLong());
    }
    return rows;
}

// What a demo database holds beyond what the demo writes (`written`): a table of the operator's,
// or rows added to or taken from one of the demo's; empty when it holds the demo alone.
QString usedSince(const QMap<QString, qint64>& written, const QMap<QString, qint64>& existing) {
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        if (!written.contains(it.key()))
            return QStringLiteral("the table '%1', which the demo does not write").arg(it.key());
        if (written.value(it.key()) != it.value())
            return QStringLiteral("%1 rows in the table '%2', where the demo writes %3")
                .arg(it.value())
                .arg(it.key())
                .arg(written.value(it.key()));
    }
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        if (!existing.contains(it.key()))
            return QStringLiteral("no table '%1'").arg(it.key());
    }
    return {};
}

// A locked or unreadable file counts as not being a demo.
bool isDemoDatabase(const QString& path) {
    return existingDatabase(path).kind == Existing::Demo;
}

// An existing file that is not a demo, or is locked, raises an error before anything is created.
// An existing demo is checked again after the new copy is built.
void write(const QString& path) {
    const QString source = QStringLiteral("Pairloom demo database");
    if (QFileInfo::exists(path)) {
        const ExistingFile existing = existingDatabase(path);
        switch (existing.kind) {
        case Existing::Demo:
            break;
        case Existing::Locked:
            throw DatabaseError(3010, source,
                                QStringLiteral("'%1' is locked by another program; it is left "
                                               "as it is.")
                                    .arg(path));
        case Existing::Other:
            throw DatabaseError(
                3010, source,
                QStringLiteral("'%1' exists and is not a Pairloom demo database%2; it is left as "
                               "it is.")
                    .arg(path, existing.cause.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (%1)").arg(existing.cause)));
        }
    }
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        throw DatabaseError(
            3024, source,
            QStringLiteral("Cannot create the folder '%1'.").arg(target.absolutePath()));

    // Written to a file of its own beside the target (a new name, never one that was there) and
    // moved over it at the end, so a failure leaves no half file and nothing else is touched.
    QString partial;
    {
        // The temporary name sits beside the target, so the final rename stays within one folder.
        // AutoRemove is off so the file survives once the QTemporaryFile object closes it at the
        // end of this block, before the engine opens it.
        QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".writing-XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            throw DatabaseError(
                3024, source,
                QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
        partial = file.fileName();
    }
    const InterruptCleanup::TemporaryFile partialGuard(partial);
    // Also removes the "-journal" file SQLite may leave beside the partial file.
    const auto removePartial = [&partial] {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
    };
    try {
        // Loci, animals and matings all draw from this one engine, so reordering these calls
        // changes every value drawn after them.
        Random rnd(seed);
        const QList<Locus> loci = makeLoci(rnd);
        const QList<Animal> animals = makeAnimals(rnd, loci);
        DatabaseSettings settings = settingsFor(path);

        MatingDatabase db;
        db.open(partial, MatingDatabase::OpenMode::CreateIfMissing);
        DatabaseTransaction transaction(db);
        writeGenetics(db, animals);
        // The matings tables exactly as the database settings screen creates them.
        db.createTable(matingsTable, MatingsTables::matingsTableDefinition());
        MatingsTables::makeMatNonoptTable(db, settings);
        writeMatings(db, settings, rnd, animals);
        // The marker that existingDatabase looks for is written last, just before the commit.
        db.createTable(markerTable, {{QStringLiteral("Version"), QStringLiteral("Long Integer")}});
        db.addRecord(markerTable, {{QStringLiteral("Version"), 1}});
        transaction.commit();
        db.close();
    } catch (...) {
        removePartial();
        throw;
    }
    // A demo the operator has used since (a table of their own, a batch recorded) is theirs now.
    if (QFileInfo::exists(path)) {
        QString used;
        try {
            used = usedSince(tableRows(partial), tableRows(path));
        } catch (const DatabaseError& e) {
            used = e.description();
        }
        if (!used.isEmpty()) {
            removePartial();
            throw DatabaseError(3010, source,
                                QStringLiteral("'%1' is a demo database that has been used since: "
                                               "it holds %2; it is left as it is.")
                                    .arg(path, used));
        }
    }
    // rename() replaces an earlier demo database in one step.
    if (const Result mode = SafeFile::setMode(partial, SafeFile::modeFor(path)); !mode) {
        // Each failure from here on removes the partial file, and the target stays as it was.
        removePartial();
        throw DatabaseError(3024, source,
                            QStringLiteral("Cannot write '%1': %2").arg(path, mode.error));
    }
    // The target is replaced only when every check above has passed.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
        0) {
        removePartial();
        throw DatabaseError(3024, source, QStringLiteral("Cannot write '%1'.").arg(path));
    }
}

QStringList templateSettingsLines() {
    // Switch on, one entry (the count less one), the entry, the selected text.
    const QString pitTag = QStringLiteral("###.##########");
    return {QStringLiteral("1"), QStringLiteral("0"), pitTag, pitTag};
}

// Two names per locus, in the order writeGenetics creates them: L01_1, L01_2, L02_1, and so on.
QStringList locusColumnNames() {
    QStringList names;
    for (int l = 0; l < lociCount; ++l)
        names << alleleColumn(l, 0) << alleleColumn(l, 1);
    return names;
}

// Gives the same lines saveDbase writes for these settings.
QStringList databaseSettingsLines(const DatabaseSettingsFields& settings) {
    return DbaseFileValues::fromSettings(settings).toFileValues();
}

} // namespace DemoDatabase
