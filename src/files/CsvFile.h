#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QIODevice;

// A CSV file as spreadsheets write it (RFC 4180): UTF-8 with or without a byte order mark,
// records ended by CR LF or LF, cells separated by commas; a cell in double quotes may hold
// commas, line breaks and doubled quotes. The first record is the header; every record has as
// many cells as the header. Blank lines hold no record.
//
// The records are kept as their cells' UTF-8 bytes in one buffer, so that a large file takes
// about its own size in memory; a record's cells become texts only when asked for.
class CsvFile {
public:
    // Larger files are refused before they are read.
    static constexpr qint64 maxFileSize = qint64(1024) * 1024 * 1024;
    // Control bytes here mark a file as not text; NUL bytes do anywhere.
    static constexpr qint64 sniffSize = 64 * 1024;

    // A field for writing CSV: quoted, inner quotes doubled, when it holds a comma, a quote or
    // a line break; as it is otherwise.
    static QString field(const QString& text);

    QStringList header;
    int headerLine = 0;

    // Reads `path`. Returns an empty text on success, otherwise one line naming the file, the
    // line and the problem ("FILE line 3: 2 cells where the header has 3").
    QString read(const QString& path);
    // A cell that reads as a decimal number ("12", "-3.5", ".5", "7."): its value. Blanks,
    // exponents, thousands separators and decimal commas do not read as numbers.
    static bool isNumber(const QString& cell);

    // The records after the header.
    qsizetype recordCount() const { return qsizetype(m_records.size()); }
    // The 1-based line a record begins on.
    int recordLine(qsizetype record) const { return m_records[std::size_t(record)].line; }
    // A record's cells, as many as the header has.
    QStringList cells(qsizetype record) const;
    QString cell(qsizetype record, qsizetype column) const;

    // Reads a whole UTF-8 text file into `text` (without a byte order mark), with the checks and
    // messages of read(); for the genotype formats, which are small. An empty text on success.
    static QString readText(const QString& path, QString& text);

    // A record of splitRecords: the line it begins on and its cells.
    struct Record {
        int line = 0;
        QStringList cells;
    };
    struct Problem {
        int line = 0;
        QString text; // "a quoted cell is not closed"
    };
    // The records of `text` with cells split at `separator` (a comma, or a tab for tab-separated
    // files), the header among them; rows may differ in their number of cells.
    static std::optional<Problem> splitRecords(const QString& text, QChar separator,
                                               QList<Record>& records);

private:
    struct StoredRecord {
        quint32 offset; // of its first cell in m_cells (a file holds at most maxFileSize bytes)
        int line;
    };

    QString read(QIODevice& device, const QString& name);
    QByteArrayView cellUtf8(qsizetype record, qsizetype column) const;

    // Every record's cells, each ended by a NUL byte (a text file holds none).
    QByteArray m_cells;
    std::vector<StoredRecord> m_records;
};
