/*
 * Reads GenAlEx genotype text: a counts row (loci, samples, populations, then each population's
 * size), a title row with the population names, a row of column names with each locus over the
 * first of its two columns, then one row per sample with ID, population and two allele codes per
 * locus. parse() splits the text with CsvFile, drops blank rows, checks each header row in turn
 * and then every sample against them, returning at the first problem with the record's own line
 * number. Each sample goes into the returned table or, when given, to the sink, which can stop the
 * read by returning false.
 */
#include "database/imports/GenAlExReader.h"

#include "files/CsvFile.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// A spreadsheet saves its whole used width on every row: cells are trimmed and the empty ones at
// the end of a row dropped.
QStringList trimmedCells(const QStringList& cells) {
    // Example: " A ,B,, " gives "A","B"; inner empty cells are kept, so "A,,B" stays three cells.
    QStringList out;
    for (const QString& cell : cells)
        out << cell.trimmed();
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// A count or an allele code: digits only, within 32 bits.
std::optional<int> wholeNumber(const QString& cell) {
    if (cell.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, so signs, spaces and decimal points are refused before toInt(),
    // which then refuses values past 2147483647.
    for (QChar c : cell) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = cell.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The separator is a tab when the first line holds one, otherwise a comma.
QChar separatorOf(QStringView text) {
    const QStringView first = text.left(text.indexOf(u'\n'));
    return first.contains(u'\t') ? u'\t' : u',';
}

} // namespace

// Only a first record starting with three digit-only cells counts, as a counts row does; text
// CsvFile cannot split is not GenAlEx.
bool GenAlExReader::looksLikeGenAlEx(const QString& text) {
    QList<CsvFile::Record> records;
    if (CsvFile::splitRecords(text, separatorOf(text), records) || records.isEmpty())
        return false;
    const QStringList first = trimmedCells(records.first().cells);
    return first.size() >= 3 && wholeNumber(first[0]) && wholeNumber(first[1]) &&
           wholeNumber(first[2]);
}

GenotypeRead GenAlExReader::parse(const QString& text, const GenotypeSink& sink) {
    QList<CsvFile::Record> records;
    if (const auto problem = CsvFile::splitRecords(text, separatorOf(text), records))
        return GenotypeRead::failed(problem->line, problem->text);
    // Rows of empty cells are blank lines to a spreadsheet.
    records.removeIf([](const CsvFile::Record& r) { return trimmedCells(r.cells).isEmpty(); });

    // Row 1: the counts.
    if (records.isEmpty())
        return GenotypeRead::failed(1, u"expected the numbers of loci, samples and populations, "
                                       "found an empty file"_s);
    const int countsLine = records[0].line;
    // Example: "3,10,2,6,4" reads 3 loci, 10 samples and 2 populations sized 6 and 4, whose sum 10
    // matches the sample count.
    const QStringList counts = trimmedCells(records[0].cells);
    const char16_t* const countNames[] = {u"loci", u"samples", u"populations"};
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto n = wholeNumber(counts.value(i));
        if (!n)
            return GenotypeRead::failed(countsLine, u"expected the number of %1 in column %2, "
                                                    "found \"%3\""_s.arg(countNames[i])
                                                        .arg(i + 1)
                                                        .arg(counts.value(i)));
        numbers[i] = *n;
    }
    const int lociCount = numbers[0];
    const int sampleCount = numbers[1];
    const int popCount = numbers[2];
    // Zero samples passes here and fails later, when no sample row is found.
    if (lociCount == 0 || popCount == 0)
        return GenotypeRead::failed(countsLine,
                                    u"expected at least one locus and one population"_s);
    QList<int> sizes;
    for (int p = 0; p < popCount; ++p) {
        const auto n = wholeNumber(counts.value(3 + p));
        if (!n)
            return GenotypeRead::failed(countsLine, u"expected the size of population %1 in "
                                                    "column %2, found \"%3\""_s.arg(p + 1)
                                                        .arg(4 + p)
                                                        .arg(counts.value(3 + p)));
        sizes << *n;
    }
    // Summed in 64 bits so many sizes near the 32-bit limit cannot wrap before the comparison.
    qint64 sizeSum = 0;
    for (int size : sizes)
        sizeSum += size;
    if (sizeSum != sampleCount)
        return GenotypeRead::failed(countsLine,
                                    u"the population sizes add up to %1, the first "
                                    "row gives %2 as the number of samples"_s.arg(sizeSum)
                                        .arg(sampleCount));

    // Row 2: the title, then the population names.
    if (records.size() < 2)
        return GenotypeRead::failed(countsLine + 1,
                                    u"expected the title and the population names, found the "
                                    "end of the file"_s);
    const int namesLine = records[1].line;
    QStringList popNames;
    // The first cell is the title; empty cells are skipped and names past popCount ignored, so
    // "Title,,North,South,Extra" with 2 populations gives North and South.
    for (const QString& cell : trimmedCells(records[1].cells).mid(1)) {
        if (!cell.isEmpty() && popNames.size() < popCount)
            popNames << cell;
    }
    if (popNames.size() < popCount)
        return GenotypeRead::failed(namesLine, u"expected %1 population names after the title, "
                                               "found %2"_s.arg(popCount)
                                                   .arg(popNames.size()));
    // Keyed in lower case, so "North" and "north" are one name given twice, and sample rows match
    // a population in any letter case.
    QHash<QString, int> popIndex; // lower-case name -> place in the header
    for (int p = 0; p < popCount; ++p) {
        if (popIndex.contains(popNames[p].toLower()))
            return GenotypeRead::failed(namesLine,
                                        u"the population \"%1\" is named twice"_s.arg(popNames[p]));
        popIndex.insert(popNames[p].toLower(), p);
    }

    // Row 3: the column names, the locus over the first of its two columns.
    if (records.size() < 3)
        return GenotypeRead::failed(namesLine + 1,
                                    u"expected the column names, found the end of the file"_s);
    const int columnsLine = records[2].line;
    const QStringList columnNames = trimmedCells(records[2].cells);
    GenotypeRead read;
    GenotypeTable& table = read.table;
    // Loci sit at 0-based columns 2, 4, 6 and so on; the second column of each pair is not read.
    for (qsizetype c = 2; c < columnNames.size(); c += 2) {
        const QString name = columnNames[c];
        if (name.isEmpty())
            return GenotypeRead::failed(columnsLine, u"expected a locus name in column %1, found "
                                                     "an empty cell"_s.arg(c + 1));
        if (const QString problem = GenotypeChecks::locusProblem(table.loci, name);
            !problem.isEmpty())
            return GenotypeRead::failed(columnsLine, problem);
        table.loci << name;
    }
    if (table.loci.size() != lociCount)
        return GenotypeRead::failed(columnsLine, u"the first row gives %1 as the number of loci, "
                                                 "the column names hold %2"_s.arg(lociCount)
                                                     .arg(table.loci.size()));

    // The samples.
    const qsizetype alleleCount = 2 * qsizetype(lociCount);
    QList<int> found(popCount, 0);
    qsizetype samples = 0;
    for (qsizetype r = 3; r < records.size(); ++r) {
        const int line = records[r].line;
        const QStringList cells = trimmedCells(records[r].cells);
        // Example: 3 loci need 6 codes, so a sample row must hold 8 cells after trailing empty
        // cells are dropped; max() keeps a one-cell row from giving a negative count.
        const qsizetype codes = std::max<qsizetype>(0, cells.size() - 2);
        if (codes != alleleCount)
            return GenotypeRead::failed(
                line, u"expected %1 allele codes, found %2"_s.arg(alleleCount).arg(codes));
        GenotypeTable::Individual individual;
        // With at least one locus the count check leaves at least four cells, so cells[0] and
        // cells[1] exist.
        individual.id = cells[0];
        individual.population = cells[1];
        individual.line = line;
        const auto p = popIndex.constFind(individual.population.toLower());
        if (p == popIndex.cend())
            return GenotypeRead::failed(line, u"expected one of the populations named on line "
                                              "%1, found \"%2\""_s.arg(namesLine)
                                                  .arg(individual.population));
        ++found[*p];
        for (qsizetype c = 2; c < cells.size(); ++c) {
            const auto code = wholeNumber(cells[c]);
            if (!code)
                return GenotypeRead::failed(line, u"expected a whole-number allele code in "
                                                  "column %1, found \"%2\""_s.arg(c + 1)
                                                      .arg(cells[c]));
            // Code 0 is stored as a missing allele, any other code as given.
            individual.alleles << (*code == 0 ? std::nullopt : code);
        }
        ++samples;
        // With a sink the table keeps only the loci and the individual moves to the sink; a false
        // return ends the read as "stopped" on that row's line.
        if (!sink)
            table.individuals << individual;
        else if (!sink(table.loci, std::move(individual)))
            return GenotypeRead::failed(line, u"stopped"_s);
    }
    if (samples == 0)
        return GenotypeRead::failed(columnsLine + 1,
                                    u"expected the samples, found the end of the file"_s);
    // Reported on the counts row, which made the claim; per-population sizes are compared after
    // the total.
    if (samples != sampleCount)
        return GenotypeRead::failed(countsLine, u"the first row gives %1 as the number of "
                                                "samples, the file holds %2"_s.arg(sampleCount)
                                                    .arg(samples));
    for (int p = 0; p < popCount; ++p) {
        if (found[p] != sizes[p])
            return GenotypeRead::failed(
                countsLine, u"the first row gives %1 as the size of \"%2\", "
                            "the file holds %3 samples of it"_s.arg(
                                QString::number(sizes[p]), popNames[p], QString::number(found[p])));
    }
    if (GenotypeRead ids = GenotypeChecks::idProblem(table); !ids.ok())
        return ids;
    return read;
}
