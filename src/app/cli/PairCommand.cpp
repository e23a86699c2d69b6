#include "app/cli/CliCommands.h"

#include "database/CsvFile.h"

#include "pairing/Genotypes.h"
#include "pairing/MatingDesign.h"
#include "pairing/PairingSearch.h"
#include "pairing/Relatedness.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

// pairloom-cli pair: the pairing engine on genotypes from a CSV file, for scripting, batch
// planning and checking the program's pairs independently.

namespace {

struct PairOptions {
    QString genotypesFile;
    const MatingDesign* design = nullptr;
    QStringList females;
    QStringList males;
    bool optimize = true;
    SearchMethod method = SearchMethod::Fast;
};

// A problem with the input: one line for standard error.
struct InputError {
    QString message;
};

QString listText(const QList<int>& values) {
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return parts.join(QStringLiteral(", "));
}

std::optional<InputError> parseIdList(const QString& option, const QString& value,
                                      QStringList* ids) {
    const QStringList parts = value.split(QLatin1Char(','));
    QSet<QString> seen;
    for (const QString& part : parts) {
        const QString id = part.trimmed().toUpper();
        if (id.isEmpty())
            return InputError{QStringLiteral("%1: an empty ID in \"%2\"").arg(option, value)};
        if (seen.contains(id))
            return InputError{QStringLiteral("%1: %2 is listed twice").arg(option, id)};
        seen.insert(id);
        ids->append(id);
    }
    return std::nullopt;
}

std::optional<InputError> parseOptions(const QStringList& args, PairOptions* options) {
    static const QStringList valued{QStringLiteral("--genotypes"), QStringLiteral("--design"),
                                    QStringLiteral("--females"), QStringLiteral("--males"),
                                    QStringLiteral("--search")};
    QHash<QString, QString> values;
    bool noOptimize = false;
    for (int i = 0; i < args.size(); ++i) {
        QString name = args.at(i);
        std::optional<QString> value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (name == QLatin1String("--no-optimize")) {
            if (value)
                return InputError{QStringLiteral("--no-optimize takes no value")};
            if (noOptimize)
                return InputError{QStringLiteral("--no-optimize is given twice")};
            noOptimize = true;
            continue;
        }
        if (!valued.contains(name))
            return InputError{QStringLiteral("unknown option \"%1\"").arg(args.at(i))};
        if (values.contains(name))
            return InputError{QStringLiteral("%1 is given twice").arg(name)};
        if (!value) {
            if (i + 1 >= args.size())
                return InputError{QStringLiteral("%1 needs a value").arg(name)};
            value = args.at(++i);
        }
        values.insert(name, *value);
    }
    for (const QString& required : valued) {
        if (required != QLatin1String("--search") && !values.contains(required))
            return InputError{QStringLiteral("%1 is missing").arg(required)};
    }

    options->genotypesFile = values.value(QStringLiteral("--genotypes"));
    const QString designName = values.value(QStringLiteral("--design"));
    options->design = MatingDesign::byName(designName);
    if (!options->design) {
        QStringList names;
        for (int i = 0; i < MatingDesign::count; ++i)
            names << QLatin1Char('"') + MatingDesign::byIndex(i).name() + QLatin1Char('"');
        return InputError{QStringLiteral("unknown design \"%1\"; the designs are %2")
                              .arg(designName, names.join(QStringLiteral(", ")))};
    }
    if (auto e = parseIdList(QStringLiteral("--females"), values.value(QStringLiteral("--females")),
                             &options->females))
        return e;
    if (auto e = parseIdList(QStringLiteral("--males"), values.value(QStringLiteral("--males")),
                             &options->males))
        return e;
    for (const QString& id : options->females) {
        if (options->males.contains(id))
            return InputError{QStringLiteral("%1 is listed as a female and as a male").arg(id)};
    }
    const QString search = values.value(QStringLiteral("--search"), QStringLiteral("fast"));
    if (search == QLatin1String("tables"))
        options->method = SearchMethod::Tables;
    else if (search == QLatin1String("fast"))
        options->method = SearchMethod::Fast;
    else
        return InputError{
            QStringLiteral("--search must be \"tables\" or \"fast\", not \"%1\"").arg(search)};
    options->optimize = !noOptimize;

    const MatingDesign& design = *options->design;
    const auto females = static_cast<int>(options->females.size());
    const auto males = static_cast<int>(options->males.size());
    if (!design.femaleCounts().contains(females))
        return InputError{QStringLiteral("the %1 design takes %2 females, not %3")
                              .arg(design.name(), listText(design.femaleCounts()))
                              .arg(females)};
    if (!design.maleCounts().contains(males))
        return InputError{QStringLiteral("the %1 design takes %2 males, not %3")
                              .arg(design.name(), listText(design.maleCounts()))
                              .arg(males)};
    if (const auto message = design.checkNumbers(females, males))
        return InputError{*message};
    return std::nullopt;
}

// The genotypes file: a header line, then one row a candidate.
struct GenotypeFile {
    int lociCount = 0;
    QList<QVariantList> rows;
};

QVariant cellValue(const QString& text, bool idColumn) {
    if (idColumn)
        return text;
    if (text.isEmpty())
        return QVariant(); // a missing allele
    if (CsvFile::isNumber(text))
        return text.toDouble();
    return text;
}

std::optional<InputError> readGenotypeFile(const QString& path, GenotypeFile* file) {
    CsvFile csv;
    if (const QString error = csv.read(path); !error.isEmpty())
        return InputError{error};
    const auto columns = static_cast<int>(csv.header.size());
    if (columns < 1 || (columns - 1) % 2 != 0)
        return InputError{QStringLiteral("%1 line %2: the header has %3 allele columns; "
                                         "each locus needs two")
                              .arg(path)
                              .arg(csv.headerLine)
                              .arg(columns - 1)};
    file->lociCount = (columns - 1) / 2;
    for (const CsvFile::Record& record : csv.records) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << cellValue(record.cells.at(c), c == 0);
        file->rows << row;
    }
    return std::nullopt;
}

QString csvField(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

int runPairCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    PairOptions options;
    if (const auto e = parseOptions(args, &options)) {
        err << "pair: " << e->message << Qt::endl;
        return 2;
    }
    GenotypeFile file;
    if (const auto e = readGenotypeFile(options.genotypesFile, &file)) {
        err << "pair: " << e->message << Qt::endl;
        return 2;
    }

    const MatingDesign& design = *options.design;
    const int k = design.malesPerFemale();
    const auto females = static_cast<int>(options.females.size());
    // Each female fills k consecutive pairing positions.
    QStringList positionIds;
    for (const QString& id : options.females) {
        for (int j = 0; j < k; ++j)
            positionIds << id;
    }
    const CandidateGenotypes genotypes =
        getAlleles(file.rows, GenotypeLayout{file.lociCount, 1, 0}, positionIds, options.males);
    const DistanceMatrix distances = propSA(genotypes);

    PermutationTables tables;
    if (options.optimize && options.method == SearchMethod::Tables)
        tables.build();
    const PairingResult result =
        options.optimize ? optimizePairing(design, females, distances, options.method, &tables)
                         : naturalPairing(distances, k, design.isGroupDesign());
    if (result.isEmpty()) {
        err << "pair: no pairing for these numbers of females and males" << Qt::endl;
        return 2;
    }

    auto scored = [&](int position, int male) {
        return genotypes.females[std::size_t(position - 1)].scoredLoci > 0 &&
               genotypes.males[std::size_t(male - 1)].scoredLoci > 0;
    };
    const QLocale c = QLocale::c();
    out << "row,female,male,relatedness,natural_female,natural_male,natural_relatedness\n";
    for (int p = 1; p <= result.positions(); ++p) {
        const auto i = std::size_t(p - 1);
        const int shown = result.shownPosition[i];
        const int male = result.chosenMale[i];
        const int natural = result.naturalMale[i];
        const float naturalRelatedness = relatednessOfDistance(distances.at(p - 1, natural - 1));
        out << (p - 1) << ',' << csvField(positionIds.at(shown - 1)) << ','
            << csvField(options.males.at(male - 1)) << ','
            << relatednessText(result.pairRelatedness[i], scored(shown, male), c) << ','
            << csvField(positionIds.at(p - 1)) << ',' << csvField(options.males.at(natural - 1))
            << ',' << relatednessText(naturalRelatedness, scored(p, natural), c) << '\n';
    }
    out.flush();
    return 0;
}
