#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A CSV file as spreadsheets write it (RFC 4180): UTF-8 with or without a byte order mark,
// records ended by CR LF or LF, cells separated by commas; a cell in double quotes may hold
// commas, line breaks and doubled quotes. The first record is the header; every record has as
// many cells as the header. Blank lines hold no record.
class CsvFile {
public:
    // Larger files are refused before they are read.
    static constexpr qint64 maxFileSize = qint64(1024) * 1024 * 1024;

    // A field for writing CSV: quoted, inner quotes doubled, when it holds a comma, a quote or
    // a line break; as it is otherwise.
    static QString field(const QString& text);

    struct Record {
        int line = 0; // the 1-based line the record begins on
        QStringList cells;
    };

    QStringList header;
    int headerLine = 0;
    QList<Record> records;

    // Reads `path`. Returns an empty text on success, otherwise one line naming the file, the
    // line and the problem ("FILE line 3: 2 cells where the header has 3").
    QString read(const QString& path);
    // A cell that reads as a decimal number ("12", "-3.5", ".5", "7."): its value. Blanks,
    // exponents, thousands separators and decimal commas do not read as numbers.
    static bool isNumber(const QString& cell);

    // The same for text already in memory; `name` stands for the file in messages.
    QString parse(const QString& text, const QString& name);

    // Reads a UTF-8 text file into `text` (without a byte order mark), with the size limit and
    // the messages of read(). Returns an empty text on success.
    static QString readText(const QString& path, QString& text);

    struct Problem {
        int line = 0;
        QString text; // "a quoted cell is not closed"
    };
    // The records of `text` with cells split at `separator` (a comma, or a tab for tab-separated
    // files), the header among them; rows may differ in their number of cells.
    static std::optional<Problem> splitRecords(const QString& text, QChar separator,
                                               QList<Record>& records);
};
