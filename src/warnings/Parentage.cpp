/*
 * Builds parentage checks from a database and an offspring source and turns their answers into
 * output. readBroodstock loads the genetics table into a ParentagePanel, animal by animal, and the
 * matings table into recorded crosses filtered by batch or season. readOffspring streams offspring
 * from a database table, a CSV file or a GenePop or GenAlEx file, placing each row's alleles in
 * the panel's locus order after matchLoci has paired the loci once. run feeds those offspring in
 * chunks to the engine on several threads and collects Rows in input order. fields, csvRow and csv
 * format Rows, summarise and summaryCsv count them per recorded cross and season, and save writes
 * them to the parentage table.
 */
#include "warnings/Parentage.h"

#include "database/engine/MatingDatabase.h"
#include "database/engine/SexCoding.h"
#include "database/imports/GenAlExReader.h"
#include "database/imports/GenePopReader.h"
#include "database/settings/DatabaseSettings.h"
#include "files/CsvFile.h"
#include "warnings/BreederNumbers.h"

#include <QSet>

#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace Parentage {

namespace {

// A locus is named by its first column without the "_1" the imports give it.
QString locusOfColumn(const QString& column) {
    // Only a trailing "_1", in any case, is removed: "Mhc_1" gives "Mhc", while "Mhc_2" and "Mhc"
    // stay as they are.
    if (column.endsWith(u"_1"_s, Qt::CaseInsensitive))
        return column.chopped(2);
    return column;
}

// Locus columns of a table or CSV header: each pair LOCUS_1, LOCUS_2 side by side.
QList<std::pair<QString, int>> lociOfColumns(const QStringList& columns) {
    QList<std::pair<QString, int>> out;
    // A pair must be adjacent and in order, and the int kept is the index of its _1 column, the _2
    // being the next. With columns ID, A_1, A_2, B_1, C the result is only {A, 1}, because B_1 has
    // no B_2 after it. The loop stops one short of the end because a last column has no partner.
    for (qsizetype c = 0; c + 1 < columns.size(); ++c) {
        const QString& name = columns.at(c);
        if (!name.endsWith(u"_1"_s, Qt::CaseInsensitive))
            continue;
        const QString locus = name.chopped(2);
        if (columns.at(c + 1).compare(locus + u"_2"_s, Qt::CaseInsensitive) == 0) {
            out.append({locus, int(c)});
            // Skips the _2 column just paired so it is not examined as the start of another pair.
            ++c;
        }
    }
    return out;
}

// Gives the batch as text and sets *order to its numeric value for filtering. 3.0 gives "3" with
// order 3 and 2.5 gives "2.5". A cell such as "B7" that is not a number keeps its text and gets
// order infinity, so it never equals a finite batch limit.
QString batchText(const QVariant& cell, double* order) {
    bool ok = false;
    const double v = cell.toDouble(&ok);
    if (!ok) {
        *order = std::numeric_limits<double>::infinity();
        return cell.toString();
    }
    *order = v;
    // Whole numbers print without a decimal point; below 1e15 the cast to qint64 is exact.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString limitsText(const Limits& limits) {
    // A batch limit is named in preference to a season when both are set.
    if (limits.batch)
        return u" of batch %1"_s.arg(QString::number(*limits.batch, 'g', 15));
    if (limits.season)
        return u" in season %1"_s.arg(*limits.season);
    return {};
}

} // namespace

// Refuses, with a reason in refusal, when the settings give no loci or more loci than the panel
// allows. Once the panel is built it stays in the result even when a later refusal is set.
Broodstock readBroodstock(MatingDatabase& db, const DatabaseSettings& settings,
                          const Limits& limits, bool allParents) {
    Broodstock out;
    // A lociCount that is not an integer reads as 0 and is refused below.
    const int loci = settings.lociCount.toInt();
    const int first = settings.firstLocusColumn.position;
    const QList<ColumnInfo> columns = db.columns(settings.geneticsTable);
    QStringList names;
    // The names come from the first column of each pair, at first, first + 2, and so on; a
    // position past the table's columns gives an empty name.
    for (int l = 0; l < loci; ++l)
        names << locusOfColumn(columns.value(first + 2 * l).name);
    if (loci <= 0 || first < 0) {
        out.refusal = u"the genetics table has no loci in the database settings"_s;
        return out;
    }
    if (loci > ParentagePanel::maxLoci) {
        out.refusal = u"the genetics table has %1 loci; parentage takes at most %2"_s.arg(loci).arg(
            ParentagePanel::maxLoci);
        return out;
    }
    out.panel = std::make_unique<ParentagePanel>(names);
    ParentagePanel& panel = *out.panel;
    // Positions outside the row, including the negative position of an unset column, read as a
    // null QVariant, so a missing sex or ID column gives blanks.
    auto cell = [](const DbRow& row, int position) {
        return position >= 0 && position < row.size() ? row.at(position) : QVariant();
    };
    {
        const QList<DbRow> rows =
            db.query(u"SELECT * FROM "_s + db.quoteName(settings.geneticsTable) + u" ORDER BY "_s +
                     db.storageOrder());
        // Reused for every row: entries 2l and 2l + 1 hold locus l's two alleles, read from
        // columns first + 2l and first + 2l + 1.
        std::vector<AlleleValue> alleles(std::size_t(2 * loci));
        for (const DbRow& row : rows) {
            const QString id = cell(row, settings.uniqueIdColumn.position).toString().trimmed();
            // Rows without an ID are not added to the panel.
            if (id.isEmpty())
                continue;
            const QString sex = sexDisplay(cell(row, settings.sexColumn.position));
            for (int a = 0; a < 2 * loci; ++a)
                alleles[std::size_t(a)] = AlleleValue::fromVariant(cell(row, first + a));
            // Only the exact display texts "Female" and "Male" give a sex; any other value is
            // Unknown.
            panel.addAnimal(id,
                            sex == u"Female"_s ? ParentagePanel::Sex::Female
                            : sex == u"Male"_s ? ParentagePanel::Sex::Male
                                               : ParentagePanel::Sex::Unknown,
                            alleles);
        }
    }
    // Called once, after the last addAnimal and before the panel is queried below.
    panel.finish();

    bool anyOfBatch = false;
    // Without a matings table no cross is recorded; the refusal at the end reports this unless
    // allParents makes recorded crosses unneeded.
    if (!settings.matingsTable.isEmpty()) {
        const QList<DbRow> rows =
            db.query(u"SELECT * FROM "_s + db.quoteName(settings.matingsTable));
        auto column = [&](MatingsColumn c) { return settings.matingsColumn(c).position; };
        QSet<QString> named; // parents already reported missing
        QSet<QString> seen;  // dam, sire and batch of the crosses kept
        for (const DbRow& row : rows) {
            ParentageCross cross;
            cross.recorded = true;
            const QVariant batch = cell(row, column(MatingsColumn::Batch));
            // A null batch has empty text and order infinity; otherwise batchText supplies both.
            cross.batch = batch.isNull() ? QString() : batchText(batch, &cross.batchOrder);
            if (batch.isNull())
                cross.batchOrder = std::numeric_limits<double>::infinity();
            const QDateTime date =
                MatingDatabase::toDateTime(cell(row, column(MatingsColumn::Date)));
            // The season is the calendar year of a valid date; without one the cross has no
            // season.
            if (date.isValid())
                cross.season = date.date().year();
            // Limits compare numerically, so a limit of 3 keeps batch cells 3 and 3.0. A cross
            // without a season never passes a season limit.
            if (limits.batch && cross.batchOrder != *limits.batch)
                continue;
            if (limits.season && cross.season != limits.season)
                continue;
            // Set for any row within the limits, even one dropped below for a missing parent, so
            // the batch refusal fires only when the matings table has no such row at all.
            anyOfBatch = true;
            const QVariant family = cell(row, column(MatingsColumn::FamilyId));
            cross.family = family.isNull() ? QString() : family.toString();
            const QString damId = cell(row, column(MatingsColumn::DamId)).toString().trimmed();
            const QString sireId = cell(row, column(MatingsColumn::SireId)).toString().trimmed();
            const auto dam = panel.animalNamed(damId);
            const auto sire = panel.animalNamed(sireId);
            // Each missing parent ID is reported once, compared without case, with the batch of
            // the first row that names it.
            for (const auto& [found, id, role] : {std::tuple{bool(dam), damId, u"dam"_s},
                                                  std::tuple{bool(sire), sireId, u"sire"_s}}) {
                if (!found && !named.contains(id.toLower())) {
                    named.insert(id.toLower());
                    out.notices << u"the recorded %1 \"%2\" (batch %3) is not in the genetics "
                                   "table; its crosses are left out"_s.arg(role, id, cross.batch);
                }
            }
            // Both parents must be in the panel for the cross to be kept.
            if (!dam || !sire)
                continue;
            cross.dam = *dam;
            cross.sire = *sire;
            // Crosses are deduplicated by the panel indices of dam and sire plus the batch text. A
            // pair recorded twice in batch 3 is kept once, with the family and season of its first
            // row.
            const QString key = u"%1|%2|%3"_s.arg(*dam).arg(*sire).arg(cross.batch);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.recorded.push_back(cross);
        }
    }
    // A batch limit with no matching row is refused here; a season limit with no match falls
    // through to the general refusal below.
    if (limits.batch && !anyOfBatch) {
        out.refusal = u"no recorded batch %1 in the matings table"_s.arg(
            QString::number(*limits.batch, 'g', 15));
        return out;
    }
    bool females = false;
    bool males = false;
    // Checks whether the panel holds at least one female and at least one male.
    for (int a = 0; a < panel.animalCount(); ++a) {
        females = females || panel.sex(a) == ParentagePanel::Sex::Female;
        males = males || panel.sex(a) == ParentagePanel::Sex::Male;
    }
    // No recorded cross is refused unless allParents is on and both sexes exist. The missing-table
    // text is used only when allParents is off. With allParents on but one sex absent, the message
    // is "no recorded crosses" with the limits named.
    if (out.recorded.empty() && !(allParents && females && males))
        out.refusal = settings.matingsTable.isEmpty() && !allParents
                          ? u"the database settings name no matings table"_s
                          : u"no recorded crosses%1 to check against"_s.arg(limitsText(limits));
    return out;
}

// Pairs each offspring locus with a panel locus by name, ignoring case; panelLocus[i] is the panel
// index or -1. It refuses when there are no offspring loci, or when some but not all names are
// unknown. When every name is unknown and the counts match, the loci are paired by position with a
// warning; with differing counts it refuses. For offspring A, B and panel a, b, c the result is 0,
// 1 with no refusal, and panel locus c stays missing in each offspring.
LocusMatch matchLoci(const QStringList& offspringLoci, const QStringList& panelLoci) {
    LocusMatch out;
    QHash<QString, int> panelIndex;
    for (qsizetype l = 0; l < panelLoci.size(); ++l)
        panelIndex.insert(panelLoci.at(l).toLower(), int(l));
    QStringList unknown;
    for (const QString& locus : offspringLoci) {
        const auto it = panelIndex.constFind(locus.toLower());
        out.panelLocus.push_back(it == panelIndex.cend() ? -1 : *it);
        if (it == panelIndex.cend())
            unknown << locus;
    }
    if (offspringLoci.isEmpty()) {
        out.refusal = u"the offspring have no loci"_s;
    } else if (unknown.size() == offspringLoci.size()) {
        if (offspringLoci.size() != panelLoci.size()) {
            out.refusal = u"none of the offspring's %1 loci is a locus of the genetics table (%2 "
                          "loci: %3)"_s.arg(offspringLoci.size())
                              .arg(panelLoci.size())
                              .arg(panelLoci.join(u", "_s));
        } else {
            for (qsizetype l = 0; l < offspringLoci.size(); ++l)
                out.panelLocus[std::size_t(l)] = int(l);
            out.warning = u"no offspring locus name is a locus of the genetics table: the %1 loci "
                          "are matched by position"_s.arg(offspringLoci.size());
        }
    } else if (!unknown.isEmpty()) {
        out.refusal = u"the offspring loci %1 are not loci of the genetics table; a locus is "
                      "matched by name"_s.arg(unknown.join(u", "_s));
    }
    return out;
}

// Reads a database table when source.table is set, which needs db; otherwise it reads the file at
// source.path as CSV, GenePop or GenAlEx, with the format given or guessed from the text. Every
// row becomes an Offspring with one slot pair per panel locus and is passed to visit. The result
// is the loci refusal, a read error naming the path, a no-offspring message, or empty after a
// complete read or a stop by visit.
QString readOffspring(const OffspringSource& source, MatingDatabase* db,
                      const QStringList& panelLoci, const OffspringVisitor& visit,
                      QString* warning) {
    std::optional<LocusMatch> match;
    QString refusal;
    qint64 count = 0;
    // Matches the loci once, on the first row; false when they cannot be matched.
    auto useLoci = [&](const QStringList& loci) {
        if (match)
            return match->refusal.isEmpty();
        match = matchLoci(loci, panelLoci);
        if (!match->refusal.isEmpty()) {
            refusal = match->refusal;
            return false;
        }
        if (warning)
            *warning = match->warning;
        return true;
    };
    auto deliver = [&](Offspring&& offspring) {
        // The count includes the row on which visit returns false.
        ++count;
        return visit(std::move(offspring));
    };
    auto place = [&](Offspring& offspring, int locus, AlleleValue a, AlleleValue b) {
        // Only reached after useLoci has succeeded, when every entry of panelLocus is a panel
        // index. For an offspring locus mapped to panel locus 2, its alleles go to slots 4 and 5.
        const int target = match->panelLocus[std::size_t(locus)];
        offspring.alleles[std::size_t(2 * target)] = std::move(a);
        offspring.alleles[std::size_t(2 * target + 1)] = std::move(b);
    };
    auto emptyRow = [&](const QString& id) {
        Offspring o;
        o.id = id;
        // Panel loci the source lacks keep missing alleles.
        o.alleles.assign(std::size_t(2 * panelLoci.size()), AlleleValue::missing());
        return o;
    };
    auto cellValue = [](const QString& cell) {
        const QString text = cell.trimmed();
        if (text.isEmpty())
            return AlleleValue::missing();
        // Blank cells are missing, numeric text becomes a number, and anything else becomes a text
        // allele.
        return CsvFile::isNumber(text) ? AlleleValue::number(text.toDouble())
                                       : AlleleValue::text(text);
    };

    if (!source.table.isEmpty()) {
        const QList<ColumnInfo> columns = db->columns(source.table);
        QStringList names;
        for (const ColumnInfo& c : columns)
            names << c.name;
        const auto loci = lociOfColumns(names);
        QStringList locusNames;
        for (const auto& [name, column] : loci)
            locusNames << name;
        if (!useLoci(locusNames))
            return refusal;
        const QList<DbRow> rows = db->query(u"SELECT * FROM "_s + db->quoteName(source.table) +
                                            u" ORDER BY "_s + db->storageOrder());
        for (const DbRow& row : rows) {
            // The first column is taken as the offspring ID.
            Offspring o = emptyRow(row.value(0).toString().trimmed());
            for (qsizetype l = 0; l < loci.size(); ++l)
                place(o, int(l), AlleleValue::fromVariant(row.value(loci[l].second)),
                      AlleleValue::fromVariant(row.value(loci[l].second + 1)));
            // refusal is empty at this point, so a stop by visit returns an empty string.
            if (!deliver(std::move(o)))
                return refusal;
        }
    } else {
        QString text;
        if (const QString error = CsvFile::readText(source.path, text); !error.isEmpty())
            return error;
        if (text.trimmed().isEmpty())
            return u"%1: the offspring file is empty"_s.arg(source.path);
        const auto format = source.format.value_or(GenotypeImport::guessFormat(text));
        if (format == GenotypeImport::Format::Csv) {
            // CsvFile reads the file again from its path, so the text is released first.
            text.clear();
            CsvFile csv;
            if (const QString error = csv.read(source.path); !error.isEmpty())
                return error;
            const auto loci = lociOfColumns(csv.header);
            QStringList locusNames;
            for (const auto& [name, column] : loci)
                locusNames << name;
            if (!useLoci(locusNames))
                return refusal;
            for (qsizetype r = 0; r < csv.recordCount(); ++r) {
                const QStringList cells = csv.cells(r);
                Offspring o = emptyRow(cells.value(0).trimmed());
                for (qsizetype l = 0; l < loci.size(); ++l)
                    place(o, int(l), cellValue(cells.value(loci[l].second)),
                          cellValue(cells.value(loci[l].second + 1)));
                if (!deliver(std::move(o)))
                    return refusal;
            }
        } else {
            // Called with the file's loci and one individual at a time; returning false stops the
            // parser.
            const GenotypeSink sink = [&](const QStringList& loci,
                                          GenotypeTable::Individual&& individual) {
                if (!useLoci(loci))
                    return false;
                Offspring o = emptyRow(individual.id);
                for (qsizetype l = 0; l < loci.size(); ++l) {
                    auto value = [&](qsizetype a) {
                        // Alleles are stored two per locus, at 2l and 2l + 1 for locus l; an empty
                        // optional means a missing allele.
                        const std::optional<int>& v = individual.alleles.at(a);
                        return v ? AlleleValue::number(*v) : AlleleValue::missing();
                    };
                    place(o, int(l), value(2 * l), value(2 * l + 1));
                }
                return deliver(std::move(o));
            };
            const GenotypeRead read = format == GenotypeImport::Format::GenePop
                                          ? GenePopReader::parse(text, {}, sink)
                                          : GenAlExReader::parse(text, sink);
            // A loci refusal from the sink is reported in preference to whatever the parser
            // returned after being stopped.
            if (!refusal.isEmpty())
                return refusal;
            // A problem of "stopped" is not reported as a read error. Other problems carry the
            // path and, when known, the line.
            if (!read.ok() && read.problem != u"stopped"_s)
                return read.line > 0 ? u"%1 line %2: %3"_s.arg(
                                           source.path, QString::number(read.line), read.problem)
                                     : u"%1: %2"_s.arg(source.path, read.problem);
        }
    }
    // When no row reached useLoci, as with a GenePop or GenAlEx file holding no individuals,
    // matching an empty list gives the "no loci" refusal.
    if (!match)
        useLoci({});
    if (!refusal.isEmpty())
        return refusal;
    // Covers a source whose loci matched but that held no rows.
    if (count == 0)
        return u"%1 holds no offspring"_s.arg(source.table.isEmpty() ? source.path : source.table);
    return {};
}

// Collects offspring into chunks of up to 256 and assigns each chunk in parallel, appending Rows
// in the source's order. progress is called after each chunk with the running total; a false
// return marks the run cancelled and stops reading.
Run run(const ParentageEngine& engine, const OffspringSource& source, MatingDatabase* db,
        const std::function<bool(qint64 done)>& progress, int threads) {
    Run out;
    // hardware_concurrency may return 0, so at least one worker is used.
    const int workers =
        threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    constexpr std::size_t chunkSize = 256; // offspring held at once
    std::vector<std::pair<QString, std::vector<std::int16_t>>> chunk;
    std::vector<ParentageAssignment> answers;
    qint64 done = 0;
    auto flush = [&] {
        answers.assign(chunk.size(), {});
        auto work = [&](int first) {
            // Worker t handles indices t, t + workers, and so on: with 4 workers, worker 1 takes
            // 1, 5, 9. Each answer slot is written by one worker only.
            for (std::size_t i = std::size_t(first); i < chunk.size(); i += std::size_t(workers))
                answers[i] = engine.assign(chunk[i].second);
        };
        // A single worker or a single offspring runs on this thread without starting any others.
        if (workers == 1 || chunk.size() == 1) {
            work(0);
        } else {
            std::vector<std::thread> pool;
            for (int t = 1; t < workers; ++t)
                pool.emplace_back(work, t);
            // This thread acts as worker 0, so only workers - 1 threads are started.
            work(0);
            for (std::thread& t : pool)
                t.join();
        }
        // Rows follow chunk order, not the order in which workers finish.
        for (std::size_t i = 0; i < chunk.size(); ++i)
            out.rows.append(Row{chunk[i].first, std::move(answers[i])});
        done += qint64(chunk.size());
        chunk.clear();
        if (progress && !progress(done))
            out.cancelled = true;
        return !out.cancelled;
    };
    const ParentagePanel& panel = engine.panel();
    out.refusal = readOffspring(
        source, db, panel.loci(),
        [&](Offspring&& offspring) {
            chunk.emplace_back(offspring.id, panel.offspringCodes(offspring.alleles));
            // flush runs only when the chunk reaches 256. Its result, false on cancel, becomes the
            // visitor's answer and stops readOffspring.
            return chunk.size() < chunkSize || flush();
        },
        &out.warning);
    // The last partial chunk is assigned only after a read that was neither refused nor cancelled.
    if (out.refusal.isEmpty() && !out.cancelled && !chunk.empty())
        flush();
    return out;
}

QString csvHeader() {
    return u"offspring,dam,sire,batch,family,loci_compared,mismatches,lod,delta,status\n"_s;
}

QStringList fields(const Row& row, const ParentagePanel& panel) {
    const ParentageAssignment& a = row.assignment;
    // An unmatched offspring has only its ID, zero counts and the status "no-match".
    if (!a.found)
        return {row.offspring, {}, {}, {}, {}, u"0"_s, u"0"_s, {}, {}, u"no-match"_s};
    // LOD and delta have three decimals; delta is empty when the assignment has none.
    return {row.offspring,
            panel.id(a.cross.dam),
            panel.id(a.cross.sire),
            a.cross.batch,
            a.cross.family,
            QString::number(a.score.compared()),
            QString::number(a.score.mismatches()),
            QString::number(a.score.lod(), 'f', 3),
            a.delta ? QString::number(*a.delta, 'f', 3) : QString(),
            parentageStatusText(a.status)};
}

QString csvRow(const Row& row, const ParentagePanel& panel) {
    QString out;
    for (const QString& field : fields(row, panel))
        out += (out.isEmpty() ? QString() : u","_s) + CsvFile::field(field);
    return out + u'\n';
}

QString csv(const QList<Row>& rows, const ParentagePanel& panel) {
    QString out = csvHeader();
    for (const Row& row : rows)
        out += csvRow(row, panel);
    return out;
}

// Creates one FamilyCount per recorded cross of the engine, in its order. It counts offspring
// found with status Recorded whose cross has the same dam, sire and batch. Families are then
// grouped by season into SeasonCounts with breeder numbers.
Summary summarise(const QList<Row>& rows, const ParentageEngine& engine) {
    Summary out;
    const std::vector<ParentageCross>& crosses = engine.recordedCrosses();
    QHash<QString, int> index; // dam|sire|batch -> family
    auto key = [](const ParentageCross& c) {
        return u"%1|%2|%3"_s.arg(c.dam).arg(c.sire).arg(c.batch);
    };
    for (const ParentageCross& c : crosses) {
        // If two crosses share a key, the later one's index replaces the earlier, so that family
        // receives the counts.
        index.insert(key(c), int(out.families.size()));
        out.families.append(FamilyCount{c, 0});
    }
    for (const Row& row : rows) {
        if (row.assignment.found && row.assignment.status == ParentageStatus::Recorded) {
            if (const auto it = index.constFind(key(row.assignment.cross)); it != index.cend())
                ++out.families[*it].offspring;
        }
    }
    // Known seasons come first in ascending order and the unknown season last: 2021, none, 2019
    // sort as 2019, 2021, unknown.
    auto seasonOrder = [](const std::optional<int>& a, const std::optional<int>& b) {
        if (a && b)
            return *a < *b;
        return bool(a) && !b;
    };
    std::map<std::optional<int>, QList<const FamilyCount*>, decltype(seasonOrder)> bySeason(
        seasonOrder);
    // The pointers address out.families directly, which is not changed afterwards, so they stay
    // valid while bySeason is in use.
    for (const FamilyCount& f : std::as_const(out.families))
        bySeason[f.cross.season].append(&f);
    for (const auto& [season, families] : bySeason) {
        SeasonCount s;
        s.season = season;
        s.families = int(families.size());
        // Keyed by panel index. A parent whose families have no offspring still counts among the
        // season's dams or sires, with a total of 0.
        QHash<int, int> dams;
        QHash<int, int> sires;
        QList<std::pair<QString, QString>> pairs;
        for (const FamilyCount* f : families) {
            dams[f->cross.dam] += f->offspring;
            sires[f->cross.sire] += f->offspring;
            s.offspring += f->offspring;
            pairs.append({QString::number(f->cross.dam), QString::number(f->cross.sire)});
        }
        s.dams = int(dams.size());
        s.sires = int(sires.size());
        // nbRecorded uses the parent pairs of the recorded families, and nbRealized uses the
        // offspring totals per dam and per sire.
        s.nbRecorded = BreederNumbers::fromRecordedFamilies(pairs);
        s.nbRealized = BreederNumbers::fromFamilySizes(dams.values(), sires.values());
        out.seasons.append(s);
    }
    return out;
}

// Writes two CSV sections separated by a blank line: one row per family, then one per season. A
// group without a season is labelled "unknown", and breeder numbers have one decimal or are empty
// when absent.
QString summaryCsv(const Summary& summary, const ParentagePanel& panel) {
    auto number = [](const std::optional<double>& v) {
        return v ? QString::number(*v, 'f', 1) : QString();
    };
    QString out = u"batch,family,dam,sire,offspring\n"_s;
    for (const FamilyCount& f : summary.families) {
        out += CsvFile::field(f.cross.batch) + u',' + CsvFile::field(f.cross.family) + u',' +
               CsvFile::field(panel.id(f.cross.dam)) + u',' +
               CsvFile::field(panel.id(f.cross.sire)) + u',' + QString::number(f.offspring) + u'\n';
    }
    out += u"\nseason,families,dams,sires,offspring,nb_realized,nb_recorded\n"_s;
    for (const SeasonCount& s : summary.seasons) {
        out += (s.season ? QString::number(*s.season) : u"unknown"_s) + u',' +
               QString::number(s.families) + u',' + QString::number(s.dams) + u',' +
               QString::number(s.sires) + u',' + QString::number(s.offspring) + u',' +
               number(s.nbRealized) + u',' + number(s.nbRecorded) + u'\n';
    }
    return out;
}

// Drops any existing results table and recreates it inside a single transaction, adding one record
// per row.
void save(MatingDatabase& db, const QList<Row>& rows, const ParentagePanel& panel) {
    const QString table = QString::fromUtf16(tableName);
    const QList<ColumnDef> columns{
        {u"Offspring"_s, u"Text"_s},
        {u"Dam"_s, u"Text"_s},
        {u"Sire"_s, u"Text"_s},
        {u"Batch"_s, u"Text"_s},
        {u"Family"_s, u"Text"_s},
        {u"Loci_Compared"_s, u"Long Integer"_s},
        {u"Mismatches"_s, u"Long Integer"_s},
        {u"LOD"_s, u"Double"_s},
        {u"Delta"_s, u"Double"_s},
        {u"Status"_s, u"Text"_s},
    };
    db.runTransaction([&] {
        if (db.tableExists(table))
            db.dropTable(table);
        db.createTable(table, columns);
        for (const Row& row : rows) {
            const ParentageAssignment& a = row.assignment;
            // An unmatched offspring's dam, sire and LOD are stored as null, as are an absent
            // delta and an empty batch or family. The two counts are always written.
            auto text = [&](const QString& s) { return a.found ? QVariant(s) : QVariant(); };
            db.addRecord(
                table,
                DbValues{{u"Offspring"_s, row.offspring},
                         {u"Dam"_s, text(a.found ? panel.id(a.cross.dam) : QString())},
                         {u"Sire"_s, text(a.found ? panel.id(a.cross.sire) : QString())},
                         {u"Batch"_s, a.cross.batch.isEmpty() ? QVariant() : a.cross.batch},
                         {u"Family"_s, a.cross.family.isEmpty() ? QVariant() : a.cross.family},
                         {u"Loci_Compared"_s, a.score.compared()},
                         {u"Mismatches"_s, a.score.mismatches()},
                         {u"LOD"_s, a.found ? QVariant(a.score.lod()) : QVariant()},
                         {u"Delta"_s, a.delta ? QVariant(*a.delta) : QVariant()},
                         {u"Status"_s, parentageStatusText(a.status)}});
        }
    });
}

} // namespace Parentage
