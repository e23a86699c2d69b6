/*
 * Exports the genetics table as a genotype file in GenePop, GenAlEx, CSV or .ped form. write reads
 * the table's rows by the column positions in the settings, keeps those that pass the population
 * and cohort filters, and groups them by lower-cased population name. For each locus it then
 * decides whether every allele can be written as it is or the whole locus must be recoded to 1..n.
 * It builds the text in memory and saves any side files (.map, recoding key) before the main file.
 * alleleOf gives each cell the key that identifies it, takesAsIs sets the format's limits, and
 * save replaces each file whole through QSaveFile.
 */
#include "database/settings/GenotypeExport.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "files/CsvFile.h"
#include "files/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using Format = GenotypeExport::Format;

// One allele cell: its identity (numbers by value, texts exactly, as the program compares
// alleles), the text written for it, and its value as a whole number where it is one.
struct Allele {
    QString key; // empty when missing
    QString text;
    std::optional<qint64> whole;
};

// Null or invalid cells give an empty key, which marks the allele missing. A cell counts as a
// number only when its variant is not a string or byte array and converts to double. So the number
// 150 gets key "n:150", while the text "150" gets "t:150": two different alleles, though both have
// whole 150. Adding 0.0 turns -0.0 into 0.0, so both zeros share one key.
Allele alleleOf(const QVariant& cell) {
    if (!cell.isValid() || cell.isNull())
        return {};
    bool number = false;
    const double value = cell.toDouble(&number);
    const int type = cell.metaType().id();
    const bool numeric = type != QMetaType::QString && type != QMetaType::QByteArray && number;
    if (numeric) {
        Allele a{
            u"n:"_s + QString::number(value + 0.0, 'g', 17), QString::number(value, 'g', 17), {}};
        // whole is set only for finite integral values below 1e15 in size, where the conversion to
        // qint64 is exact. For example, 150.0 gives 150, while 150.5 and infinity give none.
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
            a.whole = qint64(value);
        return a;
    }
    const QString text = cell.toString();
    Allele a{u"t:"_s + text, text, {}};
    // A text of digits (without a leading zero) is the number it spells.
    bool digits = !text.isEmpty() && text.size() < 10 && text.at(0) != u'0';
    for (const QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    if (digits)
        a.whole = text.toLongLong();
    return a;
}

// Whether a format takes an allele as it is.
bool takesAsIs(Format format, const Allele& a) {
    switch (format) {
    case Format::GenePop:
        return a.whole && *a.whole >= 1 && *a.whole <= 999;
    case Format::GenAlEx:
        return a.whole && *a.whole >= 1 && *a.whole <= std::numeric_limits<int>::max();
    case Format::Ped: {
        if (a.text.isEmpty() || a.text == u"0")
            return false;
        for (const QChar c : a.text)
            if (c.isSpace())
                return false;
        return true;
    }
    case Format::Csv:
        break;
    }
    return true;
}

// The code each allele of a locus is written as.
struct LocusCodes {
    QString name;
    bool recoded = false;
    // Filled for every allele of the locus: the original text when not recoded, else the code
    // 1..n.
    QHash<QString, QString> codes;      // allele key -> what is written
    // Stays empty unless the locus is recoded. It feeds the .key.csv file.
    QList<std::pair<QString, int>> key; // allele text and its number, when recoded
};

struct Individual {
    QString id;
    QString population;
    QString sex;
    QList<Allele> alleles; // two per locus
};

// Drops the "_1" suffix of a locus's first allele column, so "Ssa85_1" gives "Ssa85". A column
// named just "_1" is kept as it is.
QString locusName(const QString& firstColumn) {
    return firstColumn.endsWith(u"_1"_s) && firstColumn.size() > 2 ? firstColumn.chopped(2)
                                                                   : firstColumn;
}

QString cellText(const QVariant& cell) {
    return cell.isNull() ? QString() : cell.toString().trimmed();
}

// Saves `bytes` whole at `path`: the old file stays when anything fails.
QString save(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return u"%1 cannot be written: %2"_s.arg(path, file.errorString());
    Result written = SafeFile::writeAll(file, bytes);
    if (written)
        written = SafeFile::setMode(file, SafeFile::modeFor(path));
    if (!written)
        return u"%1 cannot be written: %2"_s.arg(path, written.error);
    if (!file.commit())
        return u"%1 cannot be written: %2"_s.arg(path, file.errorString());
    return {};
}

QString mapPath(const QString& path) {
    // "out.PED" gives "out.map", and "out.txt" gives "out.txt.map".
    return path.endsWith(u".ped"_s, Qt::CaseInsensitive) ? path.chopped(4) + u".map"_s
                                                         : path + u".map"_s;
}

} // namespace

std::optional<GenotypeExport::Format> GenotypeExport::formatNamed(const QString& name) {
    // Matching ignores case and surrounding spaces. Any other name gives nullopt.
    const QString lower = name.trimmed().toLower();
    if (lower == u"genepop")
        return Format::GenePop;
    if (lower == u"genalex")
        return Format::GenAlEx;
    if (lower == u"csv")
        return Format::Csv;
    if (lower == u"ped")
        return Format::Ped;
    return std::nullopt;
}

QString GenotypeExport::keyPath(const QString& path) {
    return path + u".key.csv"_s;
}

GenotypeExport::Result GenotypeExport::write(MatingDatabase& db, const DatabaseSettings& settings,
                                             const QString& path, const Options& options) {
    // Every early return leaves result.ok false and puts the reason in result.message.
    Result result;
    const int loci = settings.lociCount.toInt();
    const bool usePopulation = settings.usePopulation && settings.populationColumn.isSet();
    const bool useCohort = settings.useCohort && settings.cohortColumn.isSet();
    if (!options.population.isEmpty() && !usePopulation) {
        result.message = u"--population needs a population column in the database settings"_s;
        return result;
    }
    if (options.cohort && !useCohort) {
        result.message = u"--cohort needs a cohort column in the database settings"_s;
        return result;
    }
    if (loci <= 0) {
        result.message = u"the database settings name no locus"_s;
        return result;
    }
    // The same query runs twice: once for the column names and once for the rows. The allele
    // columns are the 2 × loci adjacent columns starting at firstLocusColumn, two per locus.
    const QString select = u"SELECT * FROM "_s + db.quoteName(settings.geneticsTable);
    const QStringList columnNames = db.queryColumnNames(select);
    const int first = settings.firstLocusColumn.position;
    // For example, 12 loci starting at position 3 need at least 27 columns.
    if (first < 0 || first + 2 * loci > columnNames.size()) {
        result.message = u"the genetics table has fewer allele columns than the %1 loci of the "
                         "database settings"_s.arg(loci);
        return result;
    }

    // The individuals of each population, populations in ascending order of name.
    QMap<QString, QList<Individual>> byPopulation; // lower-case name
    // Keys are lower-cased, so "North" and "north" join one group, and QMap yields groups in
    // ascending key order. spelling keeps the smallest variant seen ("North" before "north").
    // Without a population column, every individual falls into the one "" group.
    QHash<QString, QString> spelling;              // lower-case name -> first in code-point order
    int withoutPopulation = 0;
    auto cell = [](const DbRow& row, int position) {
        // An unset column (position -1) or a short row gives an invalid QVariant, which reads as
        // empty text or a missing allele.
        return position >= 0 && position < row.size() ? row.at(position) : QVariant();
    };
    for (const DbRow& row : db.query(select)) {
        Individual individual;
        individual.id = cellText(cell(row, settings.uniqueIdColumn.position));
        if (usePopulation) {
            individual.population = cellText(cell(row, settings.populationColumn.position));
            // Rows with an empty population are left out and counted, even when no population
            // filter is given.
            if (individual.population.isEmpty()) {
                ++withoutPopulation;
                continue;
            }
            if (!options.population.isEmpty() &&
                individual.population.compare(options.population, Qt::CaseInsensitive) != 0)
                continue;
        }
        if (options.cohort) {
            bool ok = false;
            // The cohort cell is compared as a double, and a cell that does not convert is left
            // out.
            const double cohort = cell(row, settings.cohortColumn.position).toDouble(&ok);
            if (!ok || cohort != *options.cohort)
                continue;
        }
        individual.sex = cellText(cell(row, settings.sexColumn.position));
        for (int i = 0; i < 2 * loci; ++i)
            individual.alleles.append(alleleOf(cell(row, first + i)));
        const QString key = individual.population.toLower();
        // operator[] inserts an empty entry for a new key, so the first individual of each group
        // sets the spelling.
        QString& name = spelling[key];
        if (name.isEmpty() || individual.population < name)
            name = individual.population;
        byPopulation[key].append(std::move(individual));
    }
    int count = 0;
    for (const auto& group : std::as_const(byPopulation))
        count += int(group.size());
    if (count == 0) {
        // The message depends on whether a filter was asked for.
        result.message = options.population.isEmpty() && !options.cohort
                             ? u"the genetics table holds no individual to write"_s
                             : u"no individual of the genetics table is of that population "
                               "and cohort"_s;
        return result;
    }

    // What each allele is written as.
    QList<LocusCodes> codes(loci);
    for (int l = 0; l < loci; ++l) {
        LocusCodes& locus = codes[l];
        locus.name = locusName(columnNames.at(first + 2 * l));
        // Keys are gathered in the order first seen, walking the groups in sorted order. Missing
        // alleles get no code.
        QStringList order; // allele keys in the order first seen
        QHash<QString, QString> texts;
        for (const auto& group : std::as_const(byPopulation))
            for (const Individual& individual : group)
                for (int k = 0; k < 2; ++k) {
                    const Allele& a = individual.alleles.at(2 * l + k);
                    if (a.key.isEmpty() || texts.contains(a.key))
                        continue;
                    texts.insert(a.key, a.text);
                    order.append(a.key);
                    locus.recoded = locus.recoded || !takesAsIs(options.format, a);
                }
        // Recoded codes run up to order.size(), so GenePop can hold at most 999 distinct alleles
        // at a locus.
        if (locus.recoded && options.format == Format::GenePop && order.size() > 999) {
            result.message = u"the locus \"%1\" has %2 alleles: GenePop's three digits hold "
                             "999"_s.arg(locus.name)
                                 .arg(order.size());
            return result;
        }
        // Example in GenePop: alleles 150 then 0 at one locus. 0 fails takesAsIs, so 150 is
        // written as "1" and 0 as "2".
        for (qsizetype k = 0; k < order.size(); ++k) {
            const QString& key = order.at(k);
            if (locus.recoded) {
                locus.codes.insert(key, QString::number(k + 1));
                locus.key.append({texts.value(key), int(k + 1)});
            } else {
                locus.codes.insert(key, texts.value(key));
            }
        }
    }
    // Missing alleles become the given mark: "0" in GenePop and GenAlEx, an empty cell in CSV.
    auto code = [&](int l, const Allele& a, const QString& missing) {
        return a.key.isEmpty() ? missing : codes[l].codes.value(a.key);
    };

    // Names the format cannot hold.
    for (const auto& group : std::as_const(byPopulation)) {
        for (const Individual& individual : group) {
            const bool blank =
                individual.id.isEmpty() || std::any_of(individual.id.cbegin(), individual.id.cend(),
                                                       [](QChar c) { return c.isSpace(); });
            if (options.format == Format::GenePop && individual.id.contains(u',')) {
                result.message = u"the ID \"%1\" holds a comma, which ends a name in GenePop"_s.arg(
                    individual.id);
                return result;
            }
            if (options.format == Format::Ped && blank) {
                result.message = u"the ID \"%1\" is empty or holds a space, which a .ped file "
                                 "cannot hold"_s.arg(individual.id);
                return result;
            }
        }
    }

    QString text;
    QTextStream out(&text);
    const QStringList groups = byPopulation.keys();
    switch (options.format) {
    // GenePop layout: a title line, one locus name per line, then "Pop" before each group. Each
    // locus's two codes are zero-padded to three digits, so code "7" with a missing allele gives
    // "007000".
    case Format::GenePop: {
        out << "Pairloom genetics table " << settings.geneticsTable << '\n';
        for (const LocusCodes& locus : codes)
            out << locus.name << '\n';
        for (const QString& g : groups) {
            out << "Pop\n";
            for (const Individual& individual : byPopulation[g]) {
                out << individual.id << " ,";
                for (int l = 0; l < loci; ++l) {
                    out << ' ';
                    for (int k = 0; k < 2; ++k)
                        out << code(l, individual.alleles.at(2 * l + k), u"0"_s)
                                   .rightJustified(3, u'0');
                }
                out << '\n';
            }
        }
        break;
    }
    case Format::GenAlEx: {
        // GenAlEx header rows: the locus count, total individuals, group count and each group's
        // size. Then a title row with two empty cells and the group names. Then column names, each
        // locus name followed by an empty cell for its second allele. A group with no name is
        // written as "Pop".
        out << loci << ',' << count << ',' << groups.size();
        for (const QString& g : groups)
            out << ',' << byPopulation[g].size();
        out << "\nPairloom genetics table " << CsvFile::field(settings.geneticsTable) << ",,";
        for (const QString& g : groups)
            out << ','
                << CsvFile::field(spelling.value(g).isEmpty() ? u"Pop"_s : spelling.value(g));
        out << "\nID,Pop";
        for (const LocusCodes& locus : codes)
            out << ',' << CsvFile::field(locus.name) << ',';
        out << '\n';
        for (const QString& g : groups) {
            const QString name = spelling.value(g).isEmpty() ? u"Pop"_s : spelling.value(g);
            for (const Individual& individual : byPopulation[g]) {
                out << CsvFile::field(individual.id) << ',' << CsvFile::field(name);
                for (int l = 0; l < loci; ++l)
                    for (int k = 0; k < 2; ++k)
                        out << ',' << code(l, individual.alleles.at(2 * l + k), u"0"_s);
                out << '\n';
            }
        }
        break;
    }
    case Format::Csv: {
        // The header keeps the table's own allele column names, and alleles are written as they
        // are.
        out << "ID";
        if (usePopulation)
            out << ",Population";
        for (int i = 0; i < 2 * loci; ++i)
            out << ',' << CsvFile::field(columnNames.at(first + i));
        out << '\n';
        for (const QString& g : groups) {
            for (const Individual& individual : byPopulation[g]) {
                out << CsvFile::field(individual.id);
                if (usePopulation)
                    out << ',' << CsvFile::field(individual.population);
                for (int l = 0; l < loci; ++l)
                    for (int k = 0; k < 2; ++k)
                        out << ',' << CsvFile::field(code(l, individual.alleles.at(2 * l + k), {}));
                out << '\n';
            }
        }
        break;
    }
    case Format::Ped: {
        for (const QString& g : groups) {
            for (const Individual& individual : byPopulation[g]) {
                // The family is the population, or the individual's own ID when there is no
                // population column. Whitespace becomes "_" so the field stays whole. Both parents
                // are written as 0, sex as 1 for M, 2 for F or else 0, and the phenotype as -9.
                QString family =
                    individual.population.isEmpty() ? individual.id : individual.population;
                family.replace(QRegularExpression(u"\\s"_s), u"_"_s);
                const QString sex = individual.sex.toUpper();
                out << family << ' ' << individual.id << " 0 0 "
                    << (sex.startsWith(u'M')   ? "1"
                        : sex.startsWith(u'F') ? "2"
                                               : "0")
                    << " -9";
                for (int l = 0; l < loci; ++l) {
                    const Allele& a = individual.alleles.at(2 * l);
                    const Allele& b = individual.alleles.at(2 * l + 1);
                    // A call is whole or missing in a .ped file.
                    const bool called = !a.key.isEmpty() && !b.key.isEmpty();
                    out << ' ' << (called ? code(l, a, {}) : u"0"_s) << ' '
                        << (called ? code(l, b, {}) : u"0"_s);
                }
                out << '\n';
            }
        }
        break;
    }
    }
    out.flush();

    // The side files first: the main file is replaced only when they are written.
    if (options.format == Format::Ped) {
        // One line per locus, in the column order of the genotype columns, with the whitespace in
        // names replaced.
        QString map;
        for (const LocusCodes& locus : codes)
            map += u"0 "_s + QString(locus.name).replace(QRegularExpression(u"\\s"_s), u"_"_s) +
                   u" 0 0\n"_s;
        if (const QString problem = save(mapPath(path), map.toUtf8()); !problem.isEmpty()) {
            result.message = problem;
            return result;
        }
        result.files << mapPath(path);
    }
    bool anyRecoded = false;
    // Only recoded loci add rows, since locus.key stays empty for the others.
    QString key = u"locus,allele,code\n"_s;
    for (const LocusCodes& locus : codes) {
        anyRecoded = anyRecoded || locus.recoded;
        for (const auto& [allele, number] : locus.key)
            key += CsvFile::field(locus.name) + u","_s + CsvFile::field(allele) + u","_s +
                   QString::number(number) + u'\n';
    }
    if (anyRecoded) {
        if (const QString problem = save(keyPath(path), key.toUtf8()); !problem.isEmpty()) {
            result.message = problem;
            return result;
        }
        result.files << keyPath(path);
    }
    if (const QString problem = save(path, text.toUtf8()); !problem.isEmpty()) {
        result.message = problem;
        return result;
    }
    // The main path is put first in the list, ahead of the side files.
    result.files.prepend(path);
    // A key left by an earlier export would give this file's codes a wrong meaning.
    if (!anyRecoded && QFileInfo::exists(keyPath(path)))
        QFile::remove(keyPath(path));
    result.ok = true;
    // The summary names the groups by their kept spellings, in the order they were written.
    QStringList order;
    for (const QString& g : groups)
        order << (spelling.value(g).isEmpty() ? u"(no population column)"_s : spelling.value(g));
    result.message =
        u"wrote %1 individuals and %2 loci to %3 (populations: %4)"_s.arg(count).arg(loci).arg(
            path, order.join(u", "_s));
    if (anyRecoded)
        result.message += u"; allele codes in "_s + keyPath(path);
    if (withoutPopulation > 0)
        result.message +=
            u"; %1 individuals without a population left out"_s.arg(withoutPopulation);
    return result;
}
