/*
 * Reads a CSV file into one packed buffer: every cell is stored as UTF-8 with a NUL after it, back
 * to back in m_cells, and each record keeps only the offset of its first cell and its starting
 * line in m_records. The first non-blank record is copied out as the header, and every later
 * record must have as many cells. read(path) checks the size and reserves the buffer; read(device)
 * then streams the file through a byte-level state machine, checking UTF-8 across block boundaries
 * with Utf8Check and rejecting binary content. cellUtf8, cell and cells walk the NUL-terminated
 * cells from a record's offset. readText and splitRecords instead decode a whole file to text and
 * split it on any separator, and field quotes one value for writing.
 */
#include "files/CsvFile.h"

#include "files/NumberText.h"
#include "files/SafeFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>

using namespace Qt::StringLiterals;

// A cell counts as a number exactly when NumberText::parseCell accepts it.
bool CsvFile::isNumber(const QString& cell) {
    return NumberText::parseCell(cell).has_value();
}

// Only values with a comma, quote, CR or LF are quoted, and inner quotes are doubled: say "hi" is
// written as "say ""hi""" with its outer quotes.
QString CsvFile::field(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

namespace {

// Checks UTF-8 a byte at a time, so that a sequence may span two blocks of the file: well-formed
// sequences only (no overlong forms, no surrogates, nothing above U+10FFFF), as QString reads them.
class Utf8Check {
public:
    // A lead byte sets how many continuation bytes follow and the range of the first one: E0 needs
    // A0–BF and F0 needs 90–BF, which rule out overlong forms; ED needs 80–9F, which rules out
    // surrogates; F4 needs 80–8F, which stops at U+10FFFF. C0, C1, F5–FF and a continuation byte
    // with no lead byte are refused. For E2 82 AC, E2 expects two bytes in 80–BF, and 82 and AC
    // bring the count to zero.
    bool take(uchar b) {
        if (m_pending == 0) {
            if (b < 0x80)
                return true;
            if (b >= 0xC2 && b <= 0xDF)
                return expect(1, 0x80, 0xBF);
            if (b == 0xE0)
                return expect(2, 0xA0, 0xBF);
            if (b == 0xED)
                return expect(2, 0x80, 0x9F);
            if (b >= 0xE1 && b <= 0xEF)
                return expect(2, 0x80, 0xBF);
            if (b == 0xF0)
                return expect(3, 0x90, 0xBF);
            if (b >= 0xF1 && b <= 0xF3)
                return expect(3, 0x80, 0xBF);
            if (b == 0xF4)
                return expect(3, 0x80, 0x8F);
            return false;
        }
        if (b < m_low || b > m_high)
            return false;
        --m_pending;
        m_low = 0x80;
        m_high = 0xBF;
        return true;
    }
    // Stays false while a sequence waits for more bytes, so read() checks it once the file ends.
    bool complete() const { return m_pending == 0; }

private:
    bool expect(int pending, uchar low, uchar high) {
        m_pending = pending;
        m_low = low;
        m_high = high;
        return true;
    }
    int m_pending = 0;
    uchar m_low = 0x80; // the range of the next continuation byte
    uchar m_high = 0xBF;
};

// Control bytes that no CSV file a spreadsheet writes holds.
bool isBinaryByte(uchar b) {
    // Tab, LF and CR are the only control bytes allowed; NUL and DEL are flagged.
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
}

} // namespace

// Everything is cleared first, so an object whose read fails holds no header and no records.
QString CsvFile::read(const QString& path) {
    header.clear();
    headerLine = 0;
    m_cells.clear();
    m_records.clear();
    QFile f(path);
    if (const Result opened = SafeFile::openForReading(f); !opened)
        return u"cannot read %1: %2"_s.arg(path, opened.error);
    const qint64 size = f.size();
    if (size > maxFileSize)
        return u"%1 is larger than %2 bytes"_s.arg(path).arg(maxFileSize);
    // The cells never take more bytes than the file: no reallocation copies them.
    m_cells.reserve(size + 1);
    QString error = read(f, path);
    // Assigning a new QByteArray, not clearing, also gives back the reserved memory.
    if (!error.isEmpty()) {
        header.clear();
        m_cells = QByteArray();
        m_records = {};
    }
    return error;
}

QString CsvFile::read(QIODevice& device, const QString& name) {
    enum class State { CellStart, Unquoted, Quoted, QuoteInQuoted };
    State state = State::CellStart;
    Utf8Check utf8;
    int line = 1;
    // recordLine is where the record began and goes into error messages and m_records; line also
    // counts newlines inside quoted cells.
    int recordLine = 1;
    qsizetype recordStart = 0; // where the record's cells begin in m_cells
    qsizetype cellsInRecord = 0;
    bool recordStarted = false;
    bool cellQuoted = false;
    bool lastCellQuoted = false;
    bool skipLf = false; // after a CR: an LF right after it ends the same line
    bool haveHeader = false;

    // Remembering whether the cell was quoted lets endRecord tell a line holding only "" from a
    // blank line.
    auto endCell = [&] {
        m_cells.append('\0');
        ++cellsInRecord;
        lastCellQuoted = cellQuoted;
        cellQuoted = false;
    };
    auto endRecord = [&]() -> QString {
        // A blank line leaves one unquoted cell holding only its NUL; a line holding only "" has
        // the same bytes but counts as a record with one empty cell.
        const bool blank =
            cellsInRecord == 1 && m_cells.size() - recordStart == 1 && !lastCellQuoted;
        // The header's bytes are copied into QStrings and then cut from m_cells, so the data
        // records start where the header was.
        if (!blank && !haveHeader) {
            const char* p = m_cells.constData() + recordStart;
            for (qsizetype c = 0; c < cellsInRecord; ++c) {
                const auto length = qsizetype(std::strlen(p));
                header << QString::fromUtf8(p, length);
                p += length + 1;
            }
            headerLine = recordLine;
            haveHeader = true;
            m_cells.truncate(recordStart);
        } else if (blank) {
            m_cells.truncate(recordStart);
        } else if (cellsInRecord != header.size()) {
            return u"%1 line %2: %3 cells where the header has %4"_s.arg(name)
                .arg(recordLine)
                .arg(cellsInRecord)
                .arg(header.size());
        } else {
            // The record keeps the offset of its first cell, narrowed to 32 bits, and the line it
            // started on.
            m_records.push_back({quint32(recordStart), recordLine});
        }
        recordStart = m_cells.size();
        cellsInRecord = 0;
        recordStarted = false;
        return {};
    };

    const qsizetype blockSize = 1024 * 1024;
    // Left uninitialised because only the bytes actually read are ever looked at.
    QByteArray block(blockSize, Qt::Uninitialized);
    bool first = true;
    for (;;) {
        // The first block is read whole to look for binary content before anything else.
        const qint64 want = first ? sniffSize : blockSize;
        qint64 got = 0;
        while (got < want) {
            const qint64 n = device.read(block.data() + got, want - got);
            if (n < 0)
                return u"cannot read %1: %2"_s.arg(name, device.errorString());
            if (n == 0)
                break;
            got += n;
        }
        // A short block is still parsed, and the next pass then reads nothing and ends the loop.
        if (got == 0)
            break;
        const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
        qint64 i = 0;
        if (first) {
            // Only the first block is checked for control bytes; later blocks only have NUL
            // refused in the loop below.
            for (qint64 j = 0; j < got; ++j) {
                if (isBinaryByte(bytes[j]))
                    return u"%1 is not a text file"_s.arg(name);
            }
            // A byte order mark is skipped only at the very start of the file.
            if (got >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
                i = 3;
            first = false;
        }
        for (; i < got; ++i) {
            const uchar b = bytes[i];
            if (b == 0)
                return u"%1 is not a text file"_s.arg(name);
            // Every byte, quoted or not, goes through the UTF-8 check before the CSV rules.
            if (!utf8.take(b))
                return u"%1 is not valid UTF-8 text"_s.arg(name);
            // An LF right after a CR ends nothing new, so CRLF counts as one line end.
            if (skipLf) {
                skipLf = false;
                if (b == '\n')
                    continue;
            }
            // Any byte after a line end starts a record, which lets the end of the file flush a
            // last line with no line end.
            recordStarted = true;
            switch (state) {
            // Inside quotes, CR, LF and commas are all kept in the cell.
            case State::Quoted:
                if (b == '"') {
                    state = State::QuoteInQuoted;
                } else {
                    if (b == '\n')
                        ++line;
                    m_cells.append(char(b));
                }
                continue;
            // A doubled quote stands for one quote; otherwise the cell has closed, and only a
            // comma or line end may follow, handled below as outside quotes.
            case State::QuoteInQuoted:
                if (b == '"') {
                    m_cells.append('"');
                    state = State::Quoted;
                    continue;
                }
                if (b != ',' && b != '\r' && b != '\n')
                    return u"%1 line %2: text after the closing quote of a cell"_s.arg(name).arg(
                        line);
                break;
            // A quote opens a quoted cell only as a cell's first byte.
            case State::CellStart:
                if (b == '"') {
                    cellQuoted = true;
                    state = State::Quoted;
                    continue;
                }
                break;
            case State::Unquoted:
                break;
            }
            // Outside quotes.
            if (b == ',') {
                endCell();
                state = State::CellStart;
            } else if (b == '\r' || b == '\n') {
                endCell();
                if (QString error = endRecord(); !error.isEmpty())
                    return error;
                // CR sets skipLf so that a following LF is ignored.
                skipLf = b == '\r';
                ++line;
                recordLine = line;
                state = State::CellStart;
            } else if (b == '"') {
                // A quote in the middle of an unquoted cell, as in ab"c, is refused.
                return u"%1 line %2: a quote inside an unquoted cell"_s.arg(name).arg(line);
            } else {
                m_cells.append(char(b));
                state = State::Unquoted;
            }
        }
    }
    // A sequence cut off by the end of the file is refused before the last record is flushed.
    if (!utf8.complete())
        return u"%1 is not valid UTF-8 text"_s.arg(name);
    // An unclosed quote is reported at the line where its record began.
    if (state == State::Quoted)
        return u"%1 line %2: a quoted cell is not closed"_s.arg(name).arg(recordLine);
    if (recordStarted) {
        endCell();
        if (QString error = endRecord(); !error.isEmpty())
            return error;
    }
    // An empty file or one of only blank lines has no header.
    if (!haveHeader)
        return u"%1 line 1: the header line is missing"_s.arg(name);
    return {};
}

// Finding a column walks past every NUL before it; the view points into m_cells and only stays
// valid until the next read.
QByteArrayView CsvFile::cellUtf8(qsizetype record, qsizetype column) const {
    const char* p = m_cells.constData() + m_records[std::size_t(record)].offset;
    for (qsizetype c = 0; c < column; ++c)
        p += std::strlen(p) + 1;
    return QByteArrayView(p, qsizetype(std::strlen(p)));
}

QString CsvFile::cell(qsizetype record, qsizetype column) const {
    return QString::fromUtf8(cellUtf8(record, column));
}

// Reading header.size() cells is sound because endRecord refused every record of any other width.
QStringList CsvFile::cells(qsizetype record) const {
    QStringList result;
    result.reserve(header.size());
    const char* p = m_cells.constData() + m_records[std::size_t(record)].offset;
    for (qsizetype c = 0; c < header.size(); ++c) {
        const auto length = qsizetype(std::strlen(p));
        result << QString::fromUtf8(p, length);
        p += length + 1;
    }
    return result;
}

QString CsvFile::readText(const QString& path, QString& text) {
    QFile f(path);
    if (const Result opened = SafeFile::openForReading(f); !opened)
        return u"cannot read %1: %2"_s.arg(path, opened.error);
    if (f.size() > maxFileSize)
        return u"%1 is larger than %2 bytes"_s.arg(path).arg(maxFileSize);
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return u"cannot read %1: %2"_s.arg(path, f.errorString());
    // Only NUL marks binary here; unlike read(), other control characters pass.
    if (bytes.contains('\0'))
        return u"%1 is not a text file"_s.arg(path);
    // Stateless: a file that ends inside a UTF-8 sequence is an error too, not a sequence left
    // waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    if (decoder.hasError())
        return u"%1 is not valid UTF-8 text"_s.arg(path);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return {};
}

// Unlike read(), nothing here is taken as a header and cell counts may differ from record to
// record.
std::optional<CsvFile::Problem> CsvFile::splitRecords(const QString& input, QChar separator,
                                                      QList<Record>& records) {
    // On a Problem, records keeps those split before it.
    records.clear();
    QStringView text = input;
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
            // A quote opens a quoted cell only at the start of a cell that is still empty and not
            // quoted yet.
            if (i < n && text.at(i) == u'"' && cell.isEmpty() && !quotedCell) {
                quotedCell = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == u'"') {
                        // Two quotes in a row inside a quoted cell stand for one quote.
                        if (i + 1 < n && text.at(i + 1) == u'"') {
                            cell += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == u'\n')
                        ++line;
                    cell += c;
                    ++i;
                }
                if (!closed)
                    return Problem{recordLine, u"a quoted cell is not closed"_s};
                // After the closing quote only the separator, a line end or the end of the text
                // may follow.
                if (i < n && text.at(i) != separator && text.at(i) != u'\r' && text.at(i) != u'\n')
                    return Problem{line, u"text after the closing quote of a cell"_s};
                continue;
            }
            // The end of the text ends the last record even without a line end.
            if (i >= n) {
                cells << cell;
                break;
            }
            const QChar c = text.at(i);
            if (c == separator) {
                cells << cell;
                cell.clear();
                // quotedCell is reset for each cell and stays set after its closing quote, which
                // the blank-line test below relies on.
                quotedCell = false;
                ++i;
            } else if (c == u'\r' || c == u'\n') {
                cells << cell;
                // CRLF counts as one line end, and a lone CR or LF ends a line too.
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
