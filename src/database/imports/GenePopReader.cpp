/*
 * Parses GenePop text line by line into a GenotypeTable. The first line is skipped as the title,
 * and lines before the first Pop line give locus names. Each later non-blank line either opens a
 * new block or is an individual of the latest block. The first genotype written in full fixes the
 * allele width for the whole file. Individuals go into the table or, one at a time, to a sink;
 * after the last line the file is checked for an empty last block, the caller's name count and,
 * without a sink, repeated IDs.
 */
#include "database/imports/GenePopReader.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// True only for a non-empty run of the code units '0' to '9', so "", "12a" and "-1" all fail.
bool allDigits(QStringView text) {
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

// Unlike allDigits, an empty view passes, since the loop finds no non-zero; callers only pass
// checked digit strings or halves of a 4- or 6-digit genotype.
bool allZeros(QStringView text) {
    for (QChar c : text) {
        if (c != u'0')
            return false;
    }
    return true;
}

// One allele code: "00" or "000" is missing, anything else is its number, so "01" gives 1 and
// "104" gives 104.
std::optional<int> allele(QStringView code) {
    return allZeros(code) ? std::nullopt : std::optional<int>(code.toInt());
}

} // namespace

// Works on the trimmed line: "Pop", "POP" and "pop  North" qualify, but "Population" fails because
// its fourth character is not a blank; "Pop North" gives the name "North".
bool GenePopReader::isPopLine(QStringView line, QString* name) {
    const QStringView trimmed = line.trimmed();
    // A comma makes it an individual ("Pop 7, 0102 0304"), as in a CSV row.
    if (!trimmed.startsWith(u"pop", Qt::CaseInsensitive) ||
        (trimmed.size() > 3 && !trimmed.at(3).isSpace()) || trimmed.contains(u','))
        return false;
    if (name)
        *name = trimmed.mid(3).trimmed().toString();
    return true;
}

GenotypeRead GenePopReader::parse(const QString& input, const QStringList& populationNames,
                                  const GenotypeSink& sink) {
    QStringView text = input;
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);
    // CR LF, LF and the CR alone of old Mac files all end a line.
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    const QList<QStringView> lines = text.split(lineEnd);
    static const QRegularExpression blanks(u"\\s+"_s);

    GenotypeRead read;
    GenotypeTable& table = read.table;
    int blocks = 0;
    int blockLine = 0;       // the line of the current block's Pop
    qsizetype blockSize = 0; // individuals in the current block
    QString blockName;
    qsizetype width = 0; // digits per genotype, set by the first one written in full
    auto emptyBlock = [&] {
        return GenotypeRead::failed(blockLine,
                                    u"expected individuals (\"name, genotypes\") after Pop, found "
                                    "none"_s);
    };

    if (text.trimmed().isEmpty())
        return GenotypeRead::failed(1, u"expected a title line, found an empty file"_s);
    // Lets a file without a Pop line be reported at its last non-blank line; it stays 1 when only
    // the title has text.
    int lastLine = 1; // the last line that is not blank
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int lineNumber = int(i + 1);
        const QStringView line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        lastLine = lineNumber;
        QString popName;
        if (isPopLine(line, &popName)) {
            if (table.loci.isEmpty())
                return GenotypeRead::failed(lineNumber,
                                            u"expected locus names before the first Pop"_s);
            // A Pop line while the previous block still holds nobody fails at that previous
            // block's Pop line.
            if (blocks > 0 && blockSize == 0)
                return emptyBlock();
            ++blocks;
            blockLine = lineNumber;
            blockSize = 0;
            // Block N takes the name at index N-1; value() gives an empty name when the list is
            // short, and the count mismatch is reported only after the whole file is read.
            if (!populationNames.isEmpty())
                blockName = populationNames.value(blocks - 1);
            else
                blockName = popName.isEmpty() ? u"Pop %1"_s.arg(blocks) : popName;
            continue;
        }
        if (blocks == 0) {
            // Locus names, one a line or several separated by commas.
            const QList<QStringView> names = line.split(u',');
            for (qsizetype n = 0; n < names.size(); ++n) {
                const QString name = names.at(n).trimmed().toString();
                // One trailing comma ("A, B,") is allowed, but any other empty name, as in "A,,B"
                // or a line holding only ",", reaches locusProblem and fails.
                if (name.isEmpty() && n == names.size() - 1 && n > 0)
                    break; // a comma at the end of the line
                if (const QString problem = GenotypeChecks::locusProblem(table.loci, name);
                    !problem.isEmpty())
                    return GenotypeRead::failed(lineNumber, problem);
                table.loci.append(name);
            }
            continue;
        }

        // Only the first comma separates ID from genotypes; the rest is split on runs of
        // whitespace.
        const qsizetype comma = line.indexOf(u',');
        if (comma < 0)
            return GenotypeRead::failed(
                lineNumber, u"expected an individual as \"name, genotypes\", found no comma"_s);
        GenotypeTable::Individual individual;
        individual.id = line.left(comma).trimmed().toString();
        individual.population = blockName;
        individual.line = lineNumber;
        const QStringList genotypes =
            line.mid(comma + 1).toString().split(blanks, Qt::SkipEmptyParts);
        if (genotypes.size() != table.loci.size())
            return GenotypeRead::failed(
                lineNumber,
                u"expected %1 genotypes, found %2"_s.arg(table.loci.size()).arg(genotypes.size()));
        for (const QString& genotype : genotypes) {
            if (!allDigits(genotype))
                return GenotypeRead::failed(
                    lineNumber, u"expected a genotype of digits, found \"%1\""_s.arg(genotype));
            // "0", "00" or "000" makes the whole genotype missing without setting width; "0000"
            // goes on, fixes the width and becomes two missing alleles through allele().
            if (genotype.size() <= 3 && allZeros(genotype)) {
                individual.alleles << std::nullopt << std::nullopt;
                continue;
            }
            if (genotype.size() != 4 && genotype.size() != 6)
                return GenotypeRead::failed(
                    lineNumber,
                    u"expected a genotype of 4 or 6 digits, found \"%1\""_s.arg(genotype));
            // After a first "0102", every later full genotype must have 4 digits, so "102104" then
            // fails though 6 digits are allowed on their own.
            if (width == 0)
                width = genotype.size();
            if (genotype.size() != width)
                return GenotypeRead::failed(
                    lineNumber, u"expected a genotype of %1 digits as in the rest of the file, "
                                "found \"%2\""_s.arg(width)
                                    .arg(genotype));
            const QStringView codes = genotype;
            // Cut in half by width: "0102" gives alleles 1 and 2; "102000" gives 102 and a missing
            // allele.
            individual.alleles << allele(codes.left(width / 2)) << allele(codes.mid(width / 2));
        }
        // Counted whether or not a sink takes the individual, so the empty-block checks hold
        // either way.
        ++blockSize;
        // With a sink the individual is moved out and the table keeps none, so the ID check after
        // the loop has nothing to compare.
        if (!sink)
            table.individuals.append(individual);
        else if (!sink(table.loci, std::move(individual)))
            return GenotypeRead::failed(lineNumber, u"stopped"_s);
    }
    if (blocks == 0)
        return GenotypeRead::failed(lastLine, u"expected a Pop line, found the end of the file"_s);
    if (blockSize == 0)
        return emptyBlock();
    if (!populationNames.isEmpty() && populationNames.size() != blocks)
        return GenotypeRead::failed(
            0, u"%1 population names were given for %2 Pop blocks"_s.arg(populationNames.size())
                   .arg(blocks));
    if (GenotypeRead ids = GenotypeChecks::idProblem(table); !ids.ok())
        return ids;
    return read;
}
