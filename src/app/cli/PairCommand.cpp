/*
 * Runs the pair command. The options are read into PairOptions, and the genotypes CSV is read once
 * into the rows of the named candidates, plus allele frequencies over every animal when the metric
 * needs them. IDs without a row or without any allele are then reported. Each female is expanded
 * into as many pairing positions as the design gives males per female, the metric's distance and
 * relatedness matrices are built, and the pairing is either optimized or left natural. The result
 * is written as CSV, one line per position, with the chosen and the natural male side by side.
 */
#include "app/cli/CliCommands.h"
#include "app/cli/CommandLine.h"
#include "app/cli/PairingOptions.h"

#include "files/CsvFile.h"
#include "files/NumberText.h"
#include "pairing/AlleleFrequencies.h"

#include "pairing/Genotypes.h"
#include "pairing/MatingDesign.h"
#include "pairing/PairingSearch.h"
#include "pairing/Relatedness.h"
#include "pairing/RelatednessEstimators.h"
#include "pairing/RelatednessMetric.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

// pairloom-cli pair: the pairing engine on genotypes from a CSV file, for scripting, batch
// planning and checking the program's pairs independently.

namespace {

// Filled only by parseOptions. design stays null until that succeeds, and runPairCommand
// dereferences it only afterwards.
struct PairOptions {
    QString genotypesFile;
    const MatingDesign* design = nullptr;
    QStringList females;
    QStringList males;
    bool optimize = true;
    SearchMethod method = SearchMethod::Fast;
    RelatednessMetric metric = RelatednessMetrics::defaultMetric;
};

// A problem with the input: one line for standard error.
struct InputError {
    QString message;
};

// The command line of pair.
struct PairCommandLine {
    CommandLine line{QStringLiteral("pair"),
                     QStringLiteral("--genotypes FILE.csv --design DESIGN --females IDS --males "
                                    "IDS [--no-optimize] [--search tables|fast] [--metric NAME]"),
                     QStringLiteral("Finds the least related pairing of the females and males "
                                    "named, from the genotypes in a CSV file (a header, then one "
                                    "row a candidate: ID, then two allele columns a locus).")};
    QCommandLineOption genotypes{QStringLiteral("genotypes"),
                                 QStringLiteral("The genotypes CSV file."), QStringLiteral("FILE")};
    // Adds the shared pairing options to the parser; read() later gives back the design, females,
    // males, optimize flag and metric.
    PairingOptions pairing{QStringLiteral("The estimators take their allele frequencies from "
                                          "every animal in the file.")};
    // The last argument makes "fast" the value when --search is not given.
    QCommandLineOption search{QStringLiteral("search"),
                              QStringLiteral("The search: the permutation tables or the fast "
                                             "search that gives the same result (default)."),
                              QStringLiteral("tables|fast"), QStringLiteral("fast")};

    // The options are registered in the constructor, so the parser knows all of them before
    // parse() runs.
    PairCommandLine() {
        line.parser().addOption(genotypes);
        pairing.addTo(line.parser());
        line.parser().addOption(search);
    }
};

std::optional<InputError> parseOptions(PairCommandLine& cl, PairOptions* options) {
    const QCommandLineParser& parser = cl.line.parser();
    // Only --genotypes is listed here; the shared pairing options are checked by read() on the
    // next lines.
    if (auto missing = PairingOptions::checkGiven(parser, {&cl.genotypes}))
        return InputError{*missing};
    PairingOptions::Values values;
    if (auto problem = cl.pairing.read(parser, &values))
        return InputError{*problem};
    options->genotypesFile = parser.value(cl.genotypes);
    if (options->genotypesFile.isEmpty())
        return InputError{QStringLiteral("--genotypes needs a file name")};
    // Any value other than the two names is refused, quoting what was typed.
    const QString search = parser.value(cl.search);
    if (search == QLatin1String("tables"))
        options->method = SearchMethod::Tables;
    else if (search == QLatin1String("fast"))
        options->method = SearchMethod::Fast;
    else
        return InputError{
            QStringLiteral("--search must be \"tables\" or \"fast\", not \"%1\"").arg(search)};
    options->design = values.design;
    options->females = values.females;
    options->males = values.males;
    options->optimize = values.optimize;
    // An unset metric falls back to RelatednessMetrics::defaultMetric.
    options->metric = values.metric.value_or(RelatednessMetrics::defaultMetric);
    return std::nullopt;
}

// The genotypes file: a header line, then one row a candidate.
struct GenotypeFile {
    int lociCount = 0;
    // The first row of each candidate found, and of no other animal: a large file is not held
    // as cells.
    QList<QVariantList> rows;
    QSet<QString> found;   // upper case, as the lookup compares IDs
    QSet<QString> untyped; // candidates whose row holds no allele at all
    // The estimators' reference population: every animal in the file, each counted once by its
    // first row (as the lookup reads it), when the metric asks for it.
    AlleleFrequencies frequencies;
};

// The ID column is kept as text even when it looks like a number. An allele cell becomes null when
// empty, a number when parseCell reads one, and otherwise its text.
QVariant cellValue(const QString& text, bool idColumn) {
    if (idColumn)
        return text;
    if (text.isEmpty())
        return QVariant(); // a missing allele
    if (const auto number = NumberText::parseCell(text))
        return *number;
    return text;
}

std::optional<InputError> readGenotypeFile(const QString& path, const QSet<QString>& candidates,
                                           bool withFrequencies, GenotypeFile* file) {
    CsvFile csv;
    if (const QString error = csv.read(path); !error.isEmpty())
        return InputError{error};
    const auto columns = static_cast<int>(csv.header.size());
    // The header needs the ID column plus an even number of allele columns. For example, 5 columns
    // give 2 loci, while 4 columns (3 allele columns) are refused.
    if (columns < 1 || (columns - 1) % 2 != 0)
        return InputError{QStringLiteral("%1 line %2: the header has %3 allele columns; "
                                         "each locus needs two")
                              .arg(path)
                              .arg(csv.headerLine)
                              .arg(columns - 1)};
    // A header of only the ID column passes the parity test above and is caught here.
    if (columns == 1)
        return InputError{
            QStringLiteral("%1 has no loci: its header names only the ID column").arg(path)};
    if (csv.recordCount() == 0)
        return InputError{QStringLiteral("%1 has no rows below its header").arg(path)};
    file->lociCount = (columns - 1) / 2;
    const GenotypeLayout layout{file->lociCount, 1, 0};
    file->frequencies = AlleleFrequencies(file->lociCount);
    QSet<QString> counted;
    // Each record is examined once. A row is converted to cells only when it is a candidate's
    // first row or, with frequencies wanted, the first row of its ID.
    for (qsizetype r = 0; r < csv.recordCount(); ++r) {
        const QString id = csv.cell(r, 0).toUpper();
        // An ID already in found is no longer a candidate, so a second row for the same ID is
        // skipped.
        const bool candidate = candidates.contains(id) && !file->found.contains(id);
        const bool reference = withFrequencies && !counted.contains(id);
        if (!candidate && !reference)
            continue;
        const QStringList cells = csv.cells(r);
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << cellValue(cells.at(c), c == 0);
        if (reference) {
            counted.insert(id);
            // Each ID contributes one genotype to the frequencies, whether or not it is a
            // candidate.
            file->frequencies.count(genotypeOfRow(row, layout));
        }
        if (candidate) {
            file->found.insert(id);
            file->rows << row;
            // A row without a single allele compares nothing: it is named as a missing row is.
            if (std::none_of(row.cbegin() + 1, row.cend(),
                             [](const QVariant& cell) { return !cell.isNull(); }))
                file->untyped.insert(id);
        }
    }
    // finish() runs even when nothing was counted, as when the metric uses no allele frequencies.
    file->frequencies.finish();
    return std::nullopt;
}

} // namespace

int runPairCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    PairCommandLine commandLine;
    if (const auto status = commandLine.line.parse(args, out, err))
        return *status;
    PairOptions options;
    if (const auto e = parseOptions(commandLine, &options)) {
        err << "pair: " << e->message << Qt::endl;
        return 2;
    }
    GenotypeFile file;
    // Females first, then males; the set built from this list is what the file's IDs are matched
    // against.
    const QStringList candidates = options.females + options.males;
    if (const auto e = readGenotypeFile(
            options.genotypesFile, QSet<QString>(candidates.cbegin(), candidates.cend()),
            RelatednessMetrics::usesAlleleFrequencies(options.metric), &file)) {
        err << "pair: " << e->message << Qt::endl;
        return 2;
    }
    // Without a female or without a male in the file no pair can be compared, and the search
    // would only shuffle the pairs.
    QStringList missing;
    QStringList untyped;
    for (const QString& id : candidates) {
        // An untyped ID is also in found, so it is tested first and listed only as having no
        // allele.
        if (file.untyped.contains(id))
            untyped << id;
        else if (!file.found.contains(id))
            missing << id;
    }
    QStringList absent;
    if (!missing.isEmpty())
        absent << options.genotypesFile + QStringLiteral(" has no row for ") +
                      missing.join(QStringLiteral(", "));
    if (!untyped.isEmpty())
        absent << options.genotypesFile + QStringLiteral(" has no allele for ") +
                      untyped.join(QStringLiteral(", "));
    // An ID counts only when its row exists and holds at least one allele.
    auto anyFound = [&file](const QStringList& ids) {
        return std::any_of(ids.cbegin(), ids.cend(), [&file](const QString& id) {
            return file.found.contains(id) && !file.untyped.contains(id);
        });
    };
    // Example: females A and B, male C, and B has no row. A and C are usable, so the run goes on
    // with a warning that B's pairs show NA. With no usable male, the run stops with status 2
    // instead.
    if (!anyFound(options.females) || !anyFound(options.males)) {
        err << "pair: " << absent.join(QStringLiteral("; ")) << "; no pair can be compared"
            << Qt::endl;
        return 2;
    }
    if (!absent.isEmpty())
        err << "pair: warning: " << absent.join(QStringLiteral("; ")) << "; their pairs show NA"
            << Qt::endl;

    const MatingDesign& design = *options.design;
    // With k = 2 and females A and B, the positions are A, A, B, B.
    const int k = design.malesPerFemale();
    const auto females = static_cast<int>(options.females.size());
    // Each female fills k consecutive pairing positions.
    QStringList positionIds;
    for (const QString& id : options.females) {
        for (int j = 0; j < k; ++j)
            positionIds << id;
    }
    // Genotypes are looked up per position, so genotypes.females has one entry per position, not
    // one per female.
    const CandidateGenotypes genotypes =
        getAlleles(file.rows, GenotypeLayout{file.lociCount, 1, 0}, positionIds, options.males);
    // file.frequencies is passed for every metric; it holds counts only when the metric uses
    // allele frequencies.
    const MetricMatrices matrices = metricMatrices(options.metric, genotypes, &file.frequencies);
    const DistanceMatrix& distances = matrices.distances;

    PermutationTables tables;
    // The permutation tables are built only for an optimized run with the tables search.
    if (options.optimize && options.method == SearchMethod::Tables)
        tables.build();
    // Without --no-optimize, the design's search runs. Otherwise the natural pairing is taken from
    // the distances, k and whether the design is a group design.
    PairingResult result =
        options.optimize ? optimizePairing(design, females, distances, options.method, &tables)
                         : naturalPairing(distances, k, design.isGroupDesign());
    // An empty result means no pairing fits these numbers of females and males; this is treated as
    // bad input, status 2.
    if (result.isEmpty()) {
        err << "pair: no pairing for these numbers of females and males" << Qt::endl;
        return 2;
    }

    applyRelatedness(result, matrices.relatedness);

    // A pair is scored only when both the position's female and the male have at least one scored
    // locus. Positions and males are numbered from 1.
    auto scored = [&](int position, int male) {
        return genotypes.females[std::size_t(position - 1)].scoredLoci > 0 &&
               genotypes.males[std::size_t(male - 1)].scoredLoci > 0;
    };
    // The C locale keeps the decimal separator a point whatever the system locale is.
    const QLocale c = QLocale::c();
    out << "row,female,male,relatedness,natural_female,natural_male,natural_relatedness\n";
    // Positions run from 1, but the row column starts at 0. shownPosition, chosenMale and
    // naturalMale hold 1-based numbers, hence the -1 on each lookup.
    for (int p = 1; p <= result.positions(); ++p) {
        const auto i = std::size_t(p - 1);
        // The female and the scored check of the chosen pair use shownPosition, while the natural
        // columns use p itself.
        const int shown = result.shownPosition[i];
        const int male = result.chosenMale[i];
        const int natural = result.naturalMale[i];
        // The natural pair's relatedness is read from the matrix at this position, while the
        // chosen pair's comes from what applyRelatedness put into the result.
        const float naturalRelatedness = matrices.relatedness.at(p - 1, natural - 1);
        out << (p - 1) << ',' << CsvFile::field(positionIds.at(shown - 1)) << ','
            << CsvFile::field(options.males.at(male - 1)) << ','
            << relatednessText(result.pairRelatedness[i], scored(shown, male), c) << ','
            << CsvFile::field(positionIds.at(p - 1)) << ','
            << CsvFile::field(options.males.at(natural - 1)) << ','
            << relatednessText(naturalRelatedness, scored(p, natural), c) << '\n';
    }
    // Lines end in a plain newline rather than Qt::endl, so the stream is flushed once here.
    out.flush();
    return 0;
}
