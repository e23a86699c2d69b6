/*
 * Turns four SNP panel layouts into one SnpPanel: wide CSV calls, allele-copy counts, PLINK .ped
 * with .map, and VCF/BCF read through htslib. Each reader first fixes the loci, from a header, the
 * .map or the VCF records. It then fills each individual's calls with numbers handed out by
 * alleleNumber, so each locus numbers its alleles in the order the file first shows them, and 0
 * marks a missing call. Each reader that reaches the end passes its panel to finished for the
 * shared ID checks. columns and row then give two text cells per locus by mapping the numbers back
 * through alleles.
 */
#include "database/imports/SnpPanel.h"

#include "database/imports/GenotypeTable.h"

#include <QHash>
#include <QRegularExpression>

#include <htslib/hts.h>
#include <htslib/vcf.h>

#include <memory>

using namespace Qt::StringLiterals;

// Appends an empty allele list in step with the locus, so alleles[i] always belongs to loci[i];
// alleleNumber and row index both lists by the same locus.
void SnpPanel::addLocus(const QString& name) {
    loci.append(name);
    alleles.append(QStringList());
}

// Numbers are 1-based so that 0 stays free for a missing call. For example, a locus that has seen
// "A" then "G" answers 2 for "G", and a new "T" is appended and answers 3. The lookup is a linear
// search of that locus's alleles, and `locus` must already exist.
quint16 SnpPanel::alleleNumber(int locus, const QString& allele) {
    QStringList& known = alleles[locus];
    const qsizetype at = known.indexOf(allele);
    if (at >= 0)
        return quint16(at + 1);
    known.append(allele);
    return quint16(known.size());
}

// The order here must match row's cell order, because TableImport pairs cells with columns by
// position: four fixed columns, two per locus, then Comments.
QList<ColumnDef> SnpPanel::columns() const {
    QList<ColumnDef> columns{{u"ID"_s, u"Text"_s},
                             {u"Population"_s, u"Text"_s},
                             {u"Sex"_s, u"Text"_s},
                             {u"Cohort"_s, u"Long Integer"_s}};
    for (const QString& locus : loci) {
        columns.append({locus + u"_1"_s, u"Text"_s});
        columns.append({locus + u"_2"_s, u"Text"_s});
    }
    columns.append({u"Comments"_s, u"Text"_s});
    return columns;
}

// Example: a locus rs1 with alleles {"A","G"} and calls {1,2} gives ID, population, null Sex, null
// Cohort, "A", "G" and a null Comments. The reserve counts the four fixed cells, Comments and two
// per locus.
DbRow SnpPanel::row(qsizetype i) const {
    const Individual& individual = individuals[i];
    DbRow row{individual.id, individual.population, QVariant(), QVariant()};
    row.reserve(5 + 2 * loci.size());
    for (qsizetype l = 0; l < loci.size(); ++l) {
        const quint16 first = individual.calls[size_t(2 * l)];
        const quint16 second = individual.calls[size_t(2 * l + 1)];
        // A call is whole or missing: never one allele alone.
        const bool present = first != 0 && second != 0;
        // first - 1 turns the 1-based allele number back into an index into that locus's allele
        // list.
        row.append(present ? QVariant(alleles[l][first - 1]) : QVariant());
        row.append(present ? QVariant(alleles[l][second - 1]) : QVariant());
    }
    // The null Comments cell that closes the row, keeping it as long as columns().
    row.append(QVariant());
    return row;
}

namespace SnpPanelReader {

namespace {

// The allele spellings that make a whole call missing, in wide cells and in .ped column pairs.
bool missingAllele(QStringView allele) {
    return allele == u"0" || allele == u"." || allele == u"-";
}

bool isIdHeader(const QString& cell) {
    return cell.trimmed().compare(u"ID", Qt::CaseInsensitive) == 0;
}

bool isPopulationHeader(const QString& cell) {
    return cell.trimmed().compare(u"Population", Qt::CaseInsensitive) == 0;
}

// The columns of a wide or counts table: where the loci begin, and the population column (-1
// without one).
struct Columns {
    int population = -1;
    int firstLocus = 1;
};

// Population is recognised only as the second header cell, in any letter case. "ID,Population,rs1"
// gives population 1 and firstLocus 2, while "ID,rs1,Population" takes "Population" as a locus
// name.
Columns columnsOf(const QStringList& header) {
    Columns c;
    if (header.size() > 1 && isPopulationHeader(header.at(1))) {
        c.population = 1;
        c.firstLocus = 2;
    }
    return c;
}

// Reads the header's loci into `panel`; a problem as text.
QString readLoci(const QStringList& header, const Columns& columns, SnpPanel& panel) {
    // An empty string means success. Each name is checked against the loci added before it, so
    // duplicates are judged in header order.
    if (header.isEmpty() || !isIdHeader(header.at(0)))
        return u"expected ID as the first column's name"_s;
    for (qsizetype c = columns.firstLocus; c < header.size(); ++c) {
        const QString name = header.at(c).trimmed();
        if (const QString problem = GenotypeChecks::locusProblem(panel.loci, name);
            !problem.isEmpty())
            return problem;
        panel.addLocus(name);
    }
    if (panel.loci.isEmpty())
        return u"expected one locus column or more after ID"_s;
    return {};
}

// The spellings of a missing count in the counts layout; an empty cell is among them.
bool isCountMissing(QStringView cell) {
    return cell.isEmpty() || cell.compare(u"NA", Qt::CaseInsensitive) == 0 || cell == u"-9";
}

// "A/G" as two alleles.
bool parseAllelePair(QStringView cell, QString& first, QString& second) {
    // The slash needs text on both sides: "A/G" gives "A" and "G", "/G" and "A/" fail, and "A/G/T"
    // fails because its second part still holds a slash.
    const qsizetype slash = cell.indexOf(u'/');
    if (slash <= 0 || slash + 1 >= cell.size())
        return false;
    first = cell.left(slash).trimmed().toString();
    second = cell.mid(slash + 1).trimmed().toString();
    return !first.isEmpty() && !second.isEmpty() && !first.contains(u'/') && !second.contains(u'/');
}

// The IDs are checked as every genotype import checks them.
QString idProblem(const SnpPanel& panel, int& line) {
    // Only the ID and the file line go into the table, so the shared check can report the line of
    // a bad ID.
    GenotypeTable ids;
    for (const SnpPanel::Individual& individual : panel.individuals)
        ids.individuals.append({individual.id, {}, {}, individual.line});
    const GenotypeRead read = GenotypeChecks::idProblem(ids);
    line = read.line;
    return read.problem;
}

// Runs after all individuals are read. A failing ID check drops the whole panel for a failure at
// the reported line.
SnpPanelRead finished(SnpPanelRead read) {
    int line = 0;
    if (const QString problem = idProblem(read.panel, line); !problem.isEmpty())
        return SnpPanelRead::failed(line, problem);
    return read;
}

} // namespace

// Both outputs are cleared first, so a missing call leaves them empty; callers test
// first.isEmpty() to skip it.
bool parseCall(QStringView cell, QString& first, QString& second) {
    first.clear();
    second.clear();
    const QStringView call = cell.trimmed();
    if (call.isEmpty() || call == u"00" || call == u"0" || call == u"--" ||
        call.compare(u"NA", Qt::CaseInsensitive) == 0 || call == u"./.")
        return true;
    QStringView a, b;
    // The first '/', ':' or space splits the call: "A/G" gives "A" and "G", and "A/G/T" fails
    // because b holds a second separator. Without a separator only a two-character cell splits, so
    // "AG" gives "A" and "G", and "AGT" fails.
    const qsizetype separator = call.indexOf(QRegularExpression(u"[/: ]"_s));
    if (separator >= 0) {
        a = call.left(separator).trimmed();
        b = call.mid(separator + 1).trimmed();
        if (a.isEmpty() || b.isEmpty() || b.contains(QRegularExpression(u"[/: ]"_s)))
            return false;
    } else if (call.size() == 2) {
        a = call.left(1);
        b = call.mid(1);
    } else {
        return false;
    }
    // One missing allele makes the whole call missing: "A/0" returns true with both outputs empty.
    if (missingAllele(a) || missingAllele(b))
        return true;
    first = a.toString();
    second = b.toString();
    return true;
}

// Needs ID as the first header cell and at least one locus column. It scans at most records 1 to
// 200, and any cell that is not a call rejects the layout.
bool looksWide(const QList<QStringList>& records) {
    if (records.size() < 2 || records.at(0).isEmpty() || !isIdHeader(records.at(0).at(0)))
        return false;
    const Columns columns = columnsOf(records.at(0));
    if (records.at(0).size() <= columns.firstLocus)
        return false;
    bool telling = false;
    QString a, b;
    for (qsizetype r = 1; r < records.size() && r <= 200; ++r) {
        const QStringList& cells = records.at(r);
        for (qsizetype c = columns.firstLocus; c < cells.size(); ++c) {
            const QStringView cell = QStringView(cells.at(c)).trimmed();
            if (!parseCall(cell, a, b))
                return false;
            if (a.isEmpty())
                continue;
            // A cell counts as telling only if it is not a plain integer. "12" parses as alleles
            // "1" and "2", but it reads as a number, so a column of counts never makes the layout
            // look wide.
            bool number = false;
            (void)cell.toInt(&number);
            telling = telling || !number;
        }
    }
    return telling;
}

// Record 1 must have an empty ID cell (and an empty Population cell when that column exists) and
// an allele pair in every cell from firstLocus to its end.
bool looksCounts(const QList<QStringList>& records) {
    if (records.size() < 2 || records.at(0).isEmpty() || !isIdHeader(records.at(0).at(0)))
        return false;
    const Columns columns = columnsOf(records.at(0));
    const QStringList& second = records.at(1);
    if (second.size() <= columns.firstLocus || !second.at(0).trimmed().isEmpty() ||
        (columns.population >= 0 && !second.at(columns.population).trimmed().isEmpty()))
        return false;
    QString a, b;
    for (qsizetype c = columns.firstLocus; c < second.size(); ++c) {
        if (!parseAllelePair(QStringView(second.at(c)).trimmed(), a, b))
            return false;
    }
    return true;
}

// Record 0 is the header. lines maps record indexes to file lines, and lines.value gives 0 for an
// index it lacks.
SnpPanelRead readWide(const QList<QStringList>& records, const QList<int>& lines) {
    SnpPanelRead read;
    SnpPanel& panel = read.panel;
    if (records.isEmpty())
        return SnpPanelRead::failed(0, u"the file is empty"_s);
    const Columns columns = columnsOf(records.at(0));
    if (const QString problem = readLoci(records.at(0), columns, panel); !problem.isEmpty())
        return SnpPanelRead::failed(lines.value(0), problem);
    const auto loci = int(panel.loci.size());
    QString a, b;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const QStringList& cells = records.at(r);
        SnpPanel::Individual individual;
        individual.line = lines.value(r);
        // cells.value gives an empty string past a short row's end, so missing trailing cells
        // become missing calls; cells beyond the loci are ignored.
        individual.id = cells.value(0).trimmed();
        if (columns.population >= 0)
            individual.population = cells.value(columns.population).trimmed();
        // Every call starts at 0 (missing), so a missing locus needs no write.
        individual.calls.assign(size_t(2 * loci), 0);
        for (int l = 0; l < loci; ++l) {
            const QString cell = cells.value(columns.firstLocus + l);
            if (!parseCall(cell, a, b))
                return SnpPanelRead::failed(
                    individual.line,
                    u"expected a call such as AG or A/G at locus \"%1\", found \"%2\""_s.arg(
                        panel.loci.at(l), cell));
            if (a.isEmpty())
                continue;
            // Allele numbers follow first appearance across all individuals read so far, not the
            // alphabet.
            individual.calls[size_t(2 * l)] = panel.alleleNumber(l, a);
            individual.calls[size_t(2 * l + 1)] = panel.alleleNumber(l, b);
        }
        panel.individuals.append(std::move(individual));
    }
    return finished(std::move(read));
}

SnpPanelRead readCounts(const QList<QStringList>& records, const QList<int>& lines,
                        const QList<QStringList>* alleleLines) {
    SnpPanelRead read;
    SnpPanel& panel = read.panel;
    if (records.isEmpty())
        return SnpPanelRead::failed(0, u"the file is empty"_s);
    const Columns columns = columnsOf(records.at(0));
    if (const QString problem = readLoci(records.at(0), columns, panel); !problem.isEmpty())
        return SnpPanelRead::failed(lines.value(0), problem);
    const auto loci = int(panel.loci.size());
    // The two alleles of each locus.
    QList<std::pair<QString, QString>> pairs(loci);
    // Data rows start at record 1 when an alleles file is given, and at record 2 when record 1
    // names the alleles.
    qsizetype firstAnimal = 1;
    if (alleleLines) {
        // Locus names are matched case-insensitively through lowercase keys.
        QHash<QString, int> locusAt;
        for (int l = 0; l < loci; ++l)
            locusAt.insert(panel.loci.at(l).toLower(), l);
        QList<bool> named(loci, false);
        for (qsizetype i = 0; i < alleleLines->size(); ++i) {
            const QStringList& cells = alleleLines->at(i);
            // Failures here give the line within the alleles file (i + 1), not a line of the panel
            // file.
            if (cells.size() != 3 || cells.at(1).trimmed().isEmpty() ||
                cells.at(2).trimmed().isEmpty())
                return SnpPanelRead::failed(
                    int(i + 1), u"the alleles file: expected \"locus,allele1,allele2\""_s);
            const auto at = locusAt.constFind(cells.at(0).trimmed().toLower());
            if (at == locusAt.cend())
                return SnpPanelRead::failed(
                    int(i + 1),
                    u"the alleles file names the locus \"%1\", which the file has not"_s.arg(
                        cells.at(0).trimmed()));
            // A later line for the same locus overwrites an earlier one.
            pairs[*at] = {cells.at(1).trimmed(), cells.at(2).trimmed()};
            named[*at] = true;
        }
        if (const qsizetype missing = named.indexOf(false); missing >= 0)
            return SnpPanelRead::failed(
                0, u"the alleles file does not name the alleles of \"%1\""_s.arg(
                       panel.loci.at(missing)));
    } else {
        if (!looksCounts(records))
            return SnpPanelRead::failed(
                lines.value(1),
                u"expected the alleles of every locus as A/G under its name, after empty ID "
                "and Population cells (or --alleles FILE)"_s);
        // The return value is ignored because looksCounts has just checked every one of these
        // cells.
        for (int l = 0; l < loci; ++l)
            parseAllelePair(QStringView(records.at(1).at(columns.firstLocus + l)).trimmed(),
                            pairs[l].first, pairs[l].second);
        firstAnimal = 2;
    }
    for (qsizetype r = firstAnimal; r < records.size(); ++r) {
        const QStringList& cells = records.at(r);
        SnpPanel::Individual individual;
        individual.line = lines.value(r);
        individual.id = cells.value(0).trimmed();
        if (columns.population >= 0)
            individual.population = cells.value(columns.population).trimmed();
        individual.calls.assign(size_t(2 * loci), 0);
        for (int l = 0; l < loci; ++l) {
            const QString cell = cells.value(columns.firstLocus + l).trimmed();
            if (isCountMissing(cell))
                continue;
            // Only the exact strings 0, 1 and 2 are taken, so "1.0" fails.
            if (cell != u"0" && cell != u"1" && cell != u"2")
                return SnpPanelRead::failed(
                    individual.line,
                    u"expected 0, 1 or 2 copies at locus \"%1\", found \"%2\""_s.arg(
                        panel.loci.at(l), cell));
            const int copies = cell.toInt();
            // Both alleles are registered at each counted call, so on first use a locus's first
            // allele gets 1 and its second gets 2. A locus with no counted call gets no alleles.
            const quint16 first = panel.alleleNumber(l, pairs[l].first);
            const quint16 second = panel.alleleNumber(l, pairs[l].second);
            // copies counts the second allele: with A/G, 0 gives A,A, 1 gives A,G and 2 gives G,G.
            individual.calls[size_t(2 * l)] = copies == 2 ? second : first;
            individual.calls[size_t(2 * l + 1)] = copies == 0 ? first : second;
        }
        panel.individuals.append(std::move(individual));
    }
    return finished(std::move(read));
}

// The .map is read before the .ped because the locus count fixes the .ped's column count. Lines
// are trimmed (which drops '\r'), blank and '#' lines are skipped, and reported line numbers count
// the skipped lines too.
SnpPanelRead readPed(const QString& pedText, const QString& mapText) {
    SnpPanelRead read;
    SnpPanel& panel = read.panel;
    static const QRegularExpression blanks(u"\\s+"_s);
    const QList<QStringView> mapLines = QStringView(mapText).split(u'\n');
    for (qsizetype i = 0; i < mapLines.size(); ++i) {
        const QStringView line = mapLines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<QStringView> cells = line.split(blanks);
        if (cells.size() < 3)
            return SnpPanelRead::failed(
                int(i + 1), u"the .map file: expected chromosome, locus name and position"_s);
        // The second whitespace-separated field of a map line is the locus name; chromosome and
        // position are not kept.
        const QString name = cells.at(1).toString();
        if (const QString problem = GenotypeChecks::locusProblem(panel.loci, name);
            !problem.isEmpty())
            return SnpPanelRead::failed(int(i + 1), u"the .map file: "_s + problem);
        panel.addLocus(name);
    }
    if (panel.loci.isEmpty())
        return SnpPanelRead::failed(0, u"the .map file names no locus"_s);
    const auto loci = int(panel.loci.size());
    const QList<QStringView> lines = QStringView(pedText).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<QStringView> cells = line.split(blanks);
        // The field count must be exact: 3 loci need 6 + 6 = 12 fields.
        if (cells.size() != 6 + 2 * loci)
            return SnpPanelRead::failed(
                int(i + 1), u"expected 6 columns and 2 alleles for each of the %1 loci of the "
                            ".map file (%2 columns), found %3"_s.arg(loci)
                                .arg(6 + 2 * loci)
                                .arg(cells.size()));
        SnpPanel::Individual individual;
        individual.line = int(i + 1);
        // The family ID becomes the population; father, mother, sex and phenotype (fields 2 to 5)
        // are not read.
        individual.population = cells.at(0).toString();
        individual.id = cells.at(1).toString();
        individual.calls.assign(size_t(2 * loci), 0);
        for (int l = 0; l < loci; ++l) {
            const QStringView a = cells.at(6 + 2 * l), b = cells.at(7 + 2 * l);
            if (missingAllele(a) || missingAllele(b))
                continue;
            individual.calls[size_t(2 * l)] = panel.alleleNumber(l, a.toString());
            individual.calls[size_t(2 * l + 1)] = panel.alleleNumber(l, b.toString());
        }
        panel.individuals.append(std::move(individual));
    }
    return finished(std::move(read));
}

SnpPanelRead readVcf(const QString& path) {
    SnpPanelRead read;
    SnpPanel& panel = read.panel;
    const QByteArray file = path.toLocal8Bit();
    const std::unique_ptr<htsFile, decltype(&hts_close)> in(hts_open(file.constData(), "r"),
                                                            &hts_close);
    if (!in)
        return SnpPanelRead::failed(0, u"cannot be opened as VCF or BCF"_s);
    const std::unique_ptr<bcf_hdr_t, decltype(&bcf_hdr_destroy)> header(bcf_hdr_read(in.get()),
                                                                        &bcf_hdr_destroy);
    if (!header)
        return SnpPanelRead::failed(0, u"has no VCF header"_s);
    const int samples = bcf_hdr_nsamples(header.get());
    if (samples == 0)
        return SnpPanelRead::failed(0, u"names no sample"_s);
    // Individuals are created before any record, with empty calls; each record then grows every
    // sample's calls by one pair.
    for (int s = 0; s < samples; ++s) {
        SnpPanel::Individual individual;
        individual.id = QString::fromUtf8(header->samples[s]);
        panel.individuals.append(individual);
    }
    const std::unique_ptr<bcf1_t, decltype(&bcf_destroy)> record(bcf_init(), &bcf_destroy);
    int32_t* gt = nullptr;
    int gtSize = 0;
    // bcf_get_genotypes grows gt as records need it, so the buffer is freed once, when the
    // function returns.
    const auto freeGt = qScopeGuard([&] { free(gt); });
    int status = 0;
    int recordNumber = 0;
    // bcf_read returns 0 for a record, -1 at the end and less than -1 on an error, which is tested
    // after the loop.
    while ((status = bcf_read(in.get(), header.get(), record.get())) == 0) {
        ++recordNumber;
        bcf1_t* rec = record.get();
        bcf_unpack(rec, BCF_UN_STR | BCF_UN_FMT);
        const QString chromPos =
            u"%1:%2"_s.arg(QString::fromUtf8(bcf_seqname(header.get(), rec))).arg(rec->pos + 1);
        const QString id = QString::fromUtf8(rec->d.id);
        // Without an ID the locus is named chrom:pos, with pos made 1-based.
        const QString name = id.isEmpty() || id == u"." ? chromPos : id;
        // Multi-allelic records are listed and skipped before addLocus, so they never take a
        // column.
        if (rec->n_allele > 2) {
            read.skipped.append(u"%1 (%2, %3 alleles)"_s.arg(name, chromPos).arg(rec->n_allele));
            continue;
        }
        const int values = bcf_get_genotypes(header.get(), rec, &gt, &gtSize);
        if (values <= 0)
            return SnpPanelRead::failed(recordNumber,
                                        u"the record %1 has no GT genotypes"_s.arg(name));
        // Each sample must give exactly two GT values.
        if (values != 2 * samples)
            return SnpPanelRead::failed(
                recordNumber,
                u"the record %1 is not diploid: only diploid GT calls are read"_s.arg(name));
        if (const QString problem = GenotypeChecks::locusProblem(panel.loci, name);
            !problem.isEmpty())
            return SnpPanelRead::failed(recordNumber, problem);
        panel.addLocus(name);
        // Registering the record's alleles in order gives REF the number 1 and the first ALT 2,
        // whichever samples carry them.
        const auto l = int(panel.loci.size() - 1);
        for (int k = 0; k < rec->n_allele; ++k) // REF first, then ALT
            panel.alleleNumber(l, QString::fromUtf8(rec->d.allele[k]));
        for (int s = 0; s < samples; ++s) {
            std::vector<quint16>& calls = panel.individuals[s].calls;
            calls.resize(size_t(2 * (l + 1)), 0);
            const int32_t x = gt[2 * s], y = gt[2 * s + 1];
            // Missing alleles and vector-end padding leave the pair at 0 (missing).
            if (bcf_gt_is_missing(x) || bcf_gt_is_missing(y) || x == bcf_int32_vector_end ||
                y == bcf_int32_vector_end)
                continue;
            const int a = bcf_gt_allele(x), b = bcf_gt_allele(y);
            // An allele index outside the record's alleles also leaves the call missing.
            if (a < 0 || b < 0 || a >= rec->n_allele || b >= rec->n_allele)
                continue;
            calls[size_t(2 * l)] = panel.alleleNumber(l, QString::fromUtf8(rec->d.allele[a]));
            calls[size_t(2 * l + 1)] = panel.alleleNumber(l, QString::fromUtf8(rec->d.allele[b]));
        }
    }
    // The damage is reported at the record after the last one read.
    if (status < -1)
        return SnpPanelRead::failed(recordNumber + 1, u"the file is damaged after this record"_s);
    if (panel.loci.isEmpty())
        return SnpPanelRead::failed(0, u"has no biallelic record to read"_s);
    return finished(std::move(read));
}

} // namespace SnpPanelReader
