/*
 * Turns a genotype file into a new database table. import settles the format from a .ped or VCF
 * file name, else from the caller, else by guessFormat on the text. It then rejects options that
 * belong to another format and takes one of three paths: CSV goes to CsvImport, SNP panels go
 * through readPanel and SnpPanelReader, and GenePop and GenAlEx go through their readers into a
 * GenotypeTable. Both non-CSV paths check the locus count against the engine's column limit before
 * TableImport::create writes anything, and failures come back as a Result holding only a message.
 */
#include "database/imports/GenotypeImport.h"

#include "database/engine/MatingDatabase.h"
#include "database/imports/CsvImport.h"
#include "database/imports/GenAlExReader.h"
#include "database/imports/GenePopReader.h"
#include "database/imports/SnpPanel.h"
#include "files/CsvFile.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

using Format = GenotypeImport::Format;

// The four layouts read by SnpPanelReader rather than into a GenotypeTable.
bool isPanel(Format format) {
    return format == Format::Wide || format == Format::Counts || format == Format::Ped ||
           format == Format::Vcf;
}

// The format as the messages name it.
QString described(Format format) {
    switch (format) {
    case Format::GenePop:
        return u"a GenePop file"_s;
    case Format::GenAlEx:
        return u"a GenAlEx sheet"_s;
    case Format::Csv:
        return u"CSV"_s;
    case Format::Wide:
        return u"a wide SNP table"_s;
    case Format::Counts:
        return u"a SNP counts table"_s;
    case Format::Ped:
        return u"a PLINK .ped file"_s;
    case Format::Vcf:
        return u"VCF"_s;
    }
    return {};
}

// Only the first line decides: a tab with no comma means tab-separated, anything else
// comma-separated; without a line end, left(-1) takes the whole text.
QChar separatorOf(QStringView text) {
    const QStringView first = text.left(text.indexOf(u'\n'));
    return first.contains(u'\t') && !first.contains(u',') ? u'\t' : u',';
}

// The records of a wide or counts table (blank rows dropped) and their lines.
struct Records {
    QList<QStringList> cells;
    QList<int> lines;
    // Callers check this before using cells or lines.
    std::optional<CsvFile::Problem> problem;
};

Records recordsOf(const QString& text) {
    Records out;
    QList<CsvFile::Record> records;
    QStringView body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body = body.mid(1);
    out.problem = CsvFile::splitRecords(body.toString(), separatorOf(body), records);
    for (const CsvFile::Record& r : records) {
        // A row is blank when every cell is whitespace; it leaves both lists together, so lines[i]
        // stays the file line of cells[i].
        const bool blank = std::all_of(r.cells.cbegin(), r.cells.cend(),
                                       [](const QString& c) { return c.trimmed().isEmpty(); });
        if (blank)
            continue;
        out.cells.append(r.cells);
        out.lines.append(r.line);
    }
    return out;
}

TableImport::Result failure(const QString& message) {
    TableImport::Result result;
    result.message = message;
    return result;
}

// A line of 0 or below gives "path: problem", so problems of a whole file carry no line number.
QString located(const QString& path, int line, const QString& problem) {
    return line > 0 ? u"%1 line %2: %3"_s.arg(path, QString::number(line), problem)
                    : u"%1: %2"_s.arg(path, problem);
}

// The engine's column limit, checked before anything is written.
std::optional<QString> tooWide(const MatingDatabase& db, const QString& path, qsizetype loci) {
    // On SQLite maxLoci is 997, so 998 loci fail here, reported as 2 × 998 + 5 = 2001 columns
    // against 2000.
    const int most = GenotypeImport::maxLoci(db);
    if (loci <= most)
        return std::nullopt;
    const bool postgres = db.engine() == MatingDatabase::Engine::Postgres;
    return u"%1: %2 loci need %3 columns, and a table on %4 holds at most %5: at most %6 loci "
           "fit"_s.arg(path)
               .arg(loci)
               .arg(2 * loci + 5)
               .arg(postgres ? u"PostgreSQL"_s : u"SQLite"_s)
               .arg(postgres ? 1600 : 2000)
               .arg(most);
}

// The "ID,population" lines of a populations file, by lower-case ID.
std::optional<QString> readPopulations(const QString& path, QHash<QString, QString>& out) {
    QString text;
    if (const QString error = CsvFile::readText(path, text); !error.isEmpty())
        return error;
    QList<CsvFile::Record> records;
    if (const auto problem = CsvFile::splitRecords(text, u',', records))
        return located(path, problem->line, problem->text);
    // A row of one blank cell, as a blank line gives, is skipped; anything else that is not two
    // cells with a non-empty ID fails at that row's line.
    for (const CsvFile::Record& r : records) {
        if (r.cells.size() == 1 && r.cells.first().trimmed().isEmpty())
            continue;
        if (r.cells.size() != 2 || r.cells.at(0).trimmed().isEmpty())
            return located(path, r.line, u"expected \"ID,population\""_s);
        // Keyed by the trimmed, lower-cased ID so the lookup in import ignores letter case; a
        // repeated ID keeps the later population, as QHash::insert replaces.
        out.insert(r.cells.at(0).trimmed().toLower(), r.cells.at(1).trimmed());
    }
    return std::nullopt;
}

SnpPanelRead readPanel(Format format, const QString& path, const QString& text,
                       const GenotypeImport::Options& options, QString& fileError) {
    // fileError carries already-worded failures of reading a file or of a second file; the
    // returned SnpPanelRead is then default, and import checks fileError before it.
    switch (format) {
    case Format::Wide:
    case Format::Counts: {
        const Records records = recordsOf(text);
        if (records.problem)
            return SnpPanelRead::failed(records.problem->line, records.problem->text);
        if (format == Format::Wide)
            return SnpPanelReader::readWide(records.cells, records.lines);
        // Without an alleles file readCounts gets a null pointer in place of the allele rows.
        if (options.allelesFile.isEmpty())
            return SnpPanelReader::readCounts(records.cells, records.lines, nullptr);
        QString alleles;
        if (const QString error = CsvFile::readText(options.allelesFile, alleles);
            !error.isEmpty()) {
            fileError = error;
            return {};
        }
        const Records lines = recordsOf(alleles);
        if (lines.problem) {
            fileError = located(options.allelesFile, lines.problem->line, lines.problem->text);
            return {};
        }
        return SnpPanelReader::readCounts(records.cells, records.lines, &lines.cells);
    }
    case Format::Ped: {
        const QFileInfo info(path);
        // The .map shares the .ped's folder and complete base name: "data/run.1.ped" looks for
        // "data/run.1.map".
        const QString mapFile = info.path() + u'/' + info.completeBaseName() + u".map"_s;
        QString map;
        if (!QFileInfo::exists(mapFile)) {
            fileError = u"%1: the .map file %2 that names its loci is missing"_s.arg(path, mapFile);
            return {};
        }
        if (const QString error = CsvFile::readText(mapFile, map); !error.isEmpty()) {
            fileError = error;
            return {};
        }
        return SnpPanelReader::readPed(text, map);
    }
    case Format::Vcf:
        // Read from the path, because import leaves text empty for VCF.
        return SnpPanelReader::readVcf(path);
    case Format::GenePop:
    case Format::GenAlEx:
    case Format::Csv:
        break;
    }
    return {};
}

} // namespace

// Trims and lower-cases the name, then compares it with formatName of each format: " VCF " gives
// Format::Vcf, an unknown name nullopt.
std::optional<GenotypeImport::Format> GenotypeImport::formatNamed(const QString& name) {
    const QString lower = name.trimmed().toLower();
    for (const Format f : {Format::GenePop, Format::GenAlEx, Format::Csv, Format::Wide,
                           Format::Counts, Format::Ped, Format::Vcf})
        if (lower == formatName(f))
            return f;
    return std::nullopt;
}

QString GenotypeImport::formatName(Format format) {
    switch (format) {
    case Format::GenePop:
        return u"genepop"_s;
    case Format::GenAlEx:
        return u"genalex"_s;
    case Format::Csv:
        return u"csv"_s;
    case Format::Wide:
        return u"wide"_s;
    case Format::Counts:
        return u"counts"_s;
    case Format::Ped:
        return u"ped"_s;
    case Format::Vcf:
        return u"vcf"_s;
    }
    return {};
}

std::optional<GenotypeImport::Format> GenotypeImport::formatOfName(const QString& path) {
    const QString name = QFileInfo(path).fileName().toLower();
    if (name.endsWith(u".ped"))
        return Format::Ped;
    // ".vcf.gz" needs its own test, as a name ending ".gz" does not end in ".vcf".
    if (name.endsWith(u".vcf") || name.endsWith(u".vcf.gz") || name.endsWith(u".bcf"))
        return Format::Vcf;
    return std::nullopt;
}

// The first test that matches wins: GenAlEx's numeric first row, then a Pop line, then counts
// before wide; the panel tests are skipped when the text does not split into records.
GenotypeImport::Format GenotypeImport::guessFormat(const QString& text) {
    if (GenAlExReader::looksLikeGenAlEx(text))
        return Format::GenAlEx;
    // Any line end: a GenePop file may come from an old Mac (CR alone).
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QList<QStringView> lines = QStringView(text).split(lineEnd);
    // Starts at index 1 so a GenePop title beginning with "Pop" is not taken for a block.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (GenePopReader::isPopLine(lines.at(i)))
            return Format::GenePop;
    }
    const Records records = recordsOf(text);
    if (!records.problem) {
        if (SnpPanelReader::looksCounts(records.cells))
            return Format::Counts;
        if (SnpPanelReader::looksWide(records.cells))
            return Format::Wide;
    }
    return Format::Csv;
}

// Integer division: SQLite gives (2000 - 5) / 2 = 997 loci, PostgreSQL (1600 - 5) / 2 = 797.
int GenotypeImport::maxLoci(const MatingDatabase& db) {
    const int columns = db.engine() == MatingDatabase::Engine::Postgres ? 1600 : 2000;
    return (columns - 5) / 2;
}

TableImport::Result GenotypeImport::import(MatingDatabase& db, const QString& path,
                                           const QString& tableName, const Options& options) {
    if (tableName.trimmed().isEmpty())
        return failure(u"the new table needs a name"_s);
    // Only .ped and VCF names fix a format; any other name leaves it to the caller or the text.
    const std::optional<Format> byName = formatOfName(path);
    // A binary or compressed file is not read as text.
    QString text;
    // For VCF, text stays empty and guessFormat is not called, as byName already holds the format.
    if (byName != Format::Vcf) {
        if (const QString error = CsvFile::readText(path, text); !error.isEmpty())
            return failure(error);
    }
    const Format guessed = byName ? *byName : guessFormat(text);
    // The caller's format wins over the guess, but the checks below still compare it with the
    // guess and the name: a text guessed as a panel cannot be read another way, while a panel
    // layout may be asked for on a text guessed as CSV.
    const Format format = options.format.value_or(guessed);
    // A SNP panel is read by its own layout only: CSV would make one useless column of it.
    if (isPanel(guessed) && guessed != format)
        return failure(u"%1 holds a SNP panel (%2 layout), not %3: read it with --format %2"_s.arg(
            path, formatName(guessed), formatName(format)));
    // readPanel finds the .map from the .ped's path and reads VCF from the path, so these two need
    // a matching file name.
    if ((format == Format::Ped || format == Format::Vcf) && byName != format)
        return failure(u"%1: --format %2 reads files named .%3"_s.arg(
            path, formatName(format),
            format == Format::Ped ? u"ped"_s : u"vcf, .vcf.gz or .bcf"_s));
    // Each option belongs to one format; giving it with another fails before anything is written.
    if (format != Format::GenePop && !options.populationNames.isEmpty())
        return failure(u"%1: population names are given for GenePop files only, and this is "
                       "read as %2"_s.arg(path, described(format)));
    if (format != Format::Counts && !options.allelesFile.isEmpty())
        return failure(u"%1: --alleles names the alleles of a counts table, and this is read as "
                       "%2"_s.arg(path, described(format)));
    if (format != Format::Vcf && !options.populationsFile.isEmpty())
        return failure(u"%1: --populations names the groups of a VCF's samples, and this is "
                       "read as %2"_s.arg(path, described(format)));
    // CsvImport gets the path and reads the file itself; text is not passed on.
    if (format == Format::Csv)
        return CsvImport::import(db, path, tableName);

    if (isPanel(format)) {
        QString fileError;
        SnpPanelRead read = readPanel(format, path, text, options, fileError);
        if (!fileError.isEmpty())
            return failure(fileError);
        if (!read.ok())
            return failure(located(path, read.line, read.problem));
        SnpPanel& panel = read.panel;
        // Populations are set by case-insensitive ID after reading; samples missing from the file
        // get an empty population.
        if (!options.populationsFile.isEmpty()) {
            QHash<QString, QString> populations;
            if (const auto problem = readPopulations(options.populationsFile, populations))
                return failure(*problem);
            for (SnpPanel::Individual& individual : panel.individuals)
                individual.population = populations.value(individual.id.toLower());
        }
        if (const auto problem = tooWide(db, path, panel.loci.size()))
            return failure(*problem);
        // Rows come from the panel on demand by index, not as a list built first.
        TableImport::Result result =
            TableImport::create(db, tableName, panel.columns(), panel.individuals.size(),
                                [&panel](qsizetype r) { return panel.row(r); });
        // Skipped records become notes on the result and do not fail the import.
        for (const QString& skipped : read.skipped)
            result.notes.append(
                u"%1: skipped the record %2: only biallelic records are read"_s.arg(path, skipped));
        return result;
    }

    // Read without a sink, so the whole table is held and repeated IDs are checked.
    const GenotypeRead read = format == Format::GenePop
                                  ? GenePopReader::parse(text, options.populationNames)
                                  : GenAlExReader::parse(text);
    if (!read.ok())
        return failure(located(path, read.line, read.problem));
    if (const auto problem = tooWide(db, path, read.table.loci.size()))
        return failure(*problem);
    return TableImport::create(db, tableName, read.table.toTable());
}
