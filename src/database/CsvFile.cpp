/*
 * Reads a UTF-8 CSV file into a header and data records, and formats single fields for writing
 * CSV. read() runs readText(), which checks and decodes the file, then parse(), which calls
 * splitRecords() with a comma separator, takes the first record as the header and checks that
 * every later record has as many cells. splitRecords() makes one pass over the text with a running
 * line counter, so each record and each problem carries a 1-based line number. parse() overwrites
 * header, headerLine and records on each call, so one CsvFile can be reused.
 */
#include "database/CsvFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

bool CsvFile::isNumber(const QString& cell) {
    // Accepts an optional sign, then digits with an optional fraction or a fraction alone: "7."
    // and ".5" match, while ".", "1e3" and "1,5" do not.
    static const QRegularExpression decimal(u"^[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)$"_s);
    if (!decimal.match(cell).hasMatch())
        return false;
    // A number only while a double holds every digit: a longer code (a long digit string) stays
    // the text it is, so two codes never collapse into one value.
    qsizetype digits = 0;
    // A zero stays leading until the first nonzero digit, even past the point: "0.000123" counts 3
    // digits, while "1234567890123456" counts 16 and stays text.
    bool leading = true;
    for (QChar c : cell) {
        if (!c.isDigit() || (leading && c == u'0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits <= 15;
}

QString CsvFile::field(const QString& text) {
    // Only these four characters force quoting. For example a"b becomes "a""b" and a,b becomes
    // "a,b".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString CsvFile::readText(const QString& path, QString& text) {
    const QFileInfo info(path);
    // A missing path passes this check (its size reads as 0) and is reported by the failed open
    // below.
    if (info.exists() && !info.isFile())
        return u"%1 is not a regular file"_s.arg(path);
    if (info.size() > maxFileSize)
        return u"%1 is larger than %2 bytes"_s.arg(path).arg(maxFileSize);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return u"cannot read %1: %2"_s.arg(path, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return u"cannot read %1: %2"_s.arg(path, f.errorString());
    // Stateless: a file that ends inside a UTF-8 sequence is an error too, not a sequence left
    // waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError())
        return u"%1 is not valid UTF-8 text"_s.arg(path);
    // The mark is dropped so that the first header name does not begin with it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return {};
}

QString CsvFile::read(const QString& path) {
    QString text;
    if (const QString error = readText(path, text); !error.isEmpty())
        return error;
    return parse(text, path);
}

std::optional<CsvFile::Problem> CsvFile::splitRecords(const QString& input, QChar separator,
                                                      QList<Record>& records) {
    records.clear();
    QStringView text = input;
    // The mark is dropped here as well, because text handed to parse() directly has not gone
    // through readText().
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);

    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const int recordLine = line;
        QStringList cells;
        QString cell;
        bool quotedCell = false;
        bool endOfRecord = false;
        while (!endOfRecord) {
            // A quote opens a quoted cell only as the cell's first character and only once per
            // cell. A quote later in an unquoted cell is reported as an error further down.
            if (i < n && text.at(i) == u'"' && cell.isEmpty() && !quotedCell) {
                quotedCell = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == u'"') {
                        // A doubled quote inside the quotes stands for one literal quote: "a""b"
                        // reads as a"b.
                        if (i + 1 < n && text.at(i + 1) == u'"') {
                            cell += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // Line breaks inside quotes belong to the cell, but they still advance the
                    // line counter so later messages name the right line. A lone CR does not count
                    // as a line.
                    if (c == u'\n')
                        ++line;
                    cell += c;
                    ++i;
                }
                if (!closed)
                    return Problem{recordLine, u"a quoted cell is not closed"_s};
                // After the closing quote only a separator, a line break or the end of the text
                // may follow; "ab"c is refused.
                if (i < n && text.at(i) != separator && text.at(i) != u'\r' && text.at(i) != u'\n')
                    return Problem{line, u"text after the closing quote of a cell"_s};
                continue;
            }
            // At the end of the text the last cell is kept. For example "a," at the end gives two
            // cells, "a" and an empty one.
            if (i >= n) {
                cells << cell;
                break;
            }
            const QChar c = text.at(i);
            if (c == separator) {
                cells << cell;
                cell.clear();
                quotedCell = false;
                ++i;
            } else if (c == u'\r' || c == u'\n') {
                cells << cell;
                // CR LF counts as one line ending. A lone CR or LF also ends the record.
                if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                    ++i;
                ++i;
                ++line;
                endOfRecord = true;
            } else if (c == u'"') {
                return Problem{line, u"a quote inside an unquoted cell"_s};
            } else {
                cell += c;
                ++i;
            }
        }
        // A blank line holds no record.
        if (cells.size() == 1 && cells.front().isEmpty() && !quotedCell)
            continue;
        records.append({recordLine, cells});
    }
    return std::nullopt;
}

QString CsvFile::parse(const QString& input, const QString& name) {
    // Members are reset first so that values from an earlier call do not survive a failed parse of
    // the header.
    header.clear();
    headerLine = 0;
    records.clear();
    if (const auto problem = splitRecords(input, u',', records))
        return u"%1 line %2: %3"_s.arg(name).arg(problem->line).arg(problem->text);
    if (records.isEmpty())
        return u"%1 line 1: the header line is missing"_s.arg(name);
    // The header is taken out of records, so records holds only the data rows.
    const Record first = records.takeFirst();
    header = first.cells;
    headerLine = first.line;
    // Reports only the first record whose cell count differs.
    for (const Record& record : std::as_const(records)) {
        if (record.cells.size() != header.size())
            return u"%1 line %2: %3 cells where the header has %4"_s.arg(name)
                .arg(record.line)
                .arg(record.cells.size())
                .arg(header.size());
    }
    return {};
}
