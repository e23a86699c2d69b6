#include "database/imports/GenotypeImport.h"

#include "database/imports/CsvImport.h"
#include "database/imports/GenAlExReader.h"
#include "database/imports/GenePopReader.h"
#include "files/CsvFile.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

std::optional<GenotypeImport::Format> GenotypeImport::formatNamed(const QString& name) {
    const QString lower = name.trimmed().toLower();
    if (lower == u"genepop")
        return Format::GenePop;
    if (lower == u"genalex")
        return Format::GenAlEx;
    if (lower == u"csv")
        return Format::Csv;
    return std::nullopt;
}

GenotypeImport::Format GenotypeImport::guessFormat(const QString& text) {
    if (GenAlExReader::looksLikeGenAlEx(text))
        return Format::GenAlEx;
    // Any line end: a GenePop file may come from an old Mac (CR alone).
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QList<QStringView> lines = QStringView(text).split(lineEnd);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (GenePopReader::isPopLine(lines.at(i)))
            return Format::GenePop;
    }
    return Format::Csv;
}

TableImport::Result GenotypeImport::import(MatingDatabase& db, const QString& path,
                                           const QString& tableName, const Options& options) {
    TableImport::Result result;
    if (tableName.trimmed().isEmpty()) {
        result.message = u"the new table needs a name"_s;
        return result;
    }
    QString text;
    if (const QString error = CsvFile::readText(path, text); !error.isEmpty()) {
        result.message = error;
        return result;
    }
    const Format format = options.format.value_or(guessFormat(text));
    if (format != Format::GenePop && !options.populationNames.isEmpty()) {
        result.message =
            u"%1: population names are given for GenePop files only, and this is "
            "read as %2"_s.arg(path, format == Format::Csv ? u"CSV"_s : u"a GenAlEx sheet"_s);
        return result;
    }
    if (format == Format::Csv)
        return CsvImport::import(db, path, tableName);

    const GenotypeRead read = format == Format::GenePop
                                  ? GenePopReader::parse(text, options.populationNames)
                                  : GenAlExReader::parse(text);
    if (!read.ok()) {
        result.message =
            read.line > 0 ? u"%1 line %2: %3"_s.arg(path, QString::number(read.line), read.problem)
                          : u"%1: %2"_s.arg(path, read.problem);
        return result;
    }
    return TableImport::create(db, tableName, read.table.toTable());
}
