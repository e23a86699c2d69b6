#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "files/Result.h"

class NoticeSink;

// The settings files: plain text, one value a line. Lines end in CR LF when written; LF or CR LF
// are accepted when read. Files are written as UTF-8 and replaced atomically (QSaveFile), so a
// crash while saving leaves the old file or the new one, never a part of either.
//
// Reading accepts UTF-8 (with or without a byte-order mark) and, for files that are not valid
// UTF-8, the Windows-1252 code page older files were written in. A file that is larger than
// maxFileSize, has a line longer than maxLineLength or holds a NUL byte (a UTF-16 file, a binary)
// is damaged and not read at all.
//
// Values: a value is written as it is, so commas, blanks around it and quotes inside it survive
// unchanged. Only a value that begins with a double quote or holds a control character (a line
// break, a tab, ...) is written quoted: between double quotes, with \\ for a backslash, \" for a
// quote, \n, \r, \t for line breaks and tabs and \xHH for other control characters. A line that
// begins with a double quote must be such a quoted value; otherwise the file is damaged.
namespace LineFile {

inline constexpr qint64 maxFileSize = 8 * 1024 * 1024;
inline constexpr qsizetype maxLineLength = 64 * 1024;

struct Lines {
    bool ok = false;
    QStringList lines; // raw lines, line ends removed
    QString error;     // why the file could not be read
};

// Splits the bytes of a settings file into lines. A last line without its line end still counts;
// the line end of the last line does not start another one.
Lines parse(const QByteArray& bytes);
// Reads a file; fails when it is missing or unreadable, and as parse() does.
Lines read(const QString& path);

// A value as it stands on its line, and back. decodeValue() fails on a malformed quoted value.
QString encodeValue(const QString& value);
bool decodeValue(const QString& line, QString* value);

// A whole number on a line of its own, blanks around it allowed (older files padded numbers).
bool parseInt(const QString& line, int* value);

// Reads a file of one value a line; decodes every line.
Lines readValues(const QString& path);
Lines parseValues(const QByteArray& bytes);

// Replaces the file with the given lines (already encoded), each ended by CR LF. Creates the
// folder when it is missing. Fails with the reason when any write failed (a full disk); the old
// file is then untouched.
Result writeLines(const QString& path, const QStringList& lines);
// Files written as a pair (the flag and threshold files): either every file is replaced or none
// is. Each is written to a temporary file beside it and synced to the disk first; only when all
// are written are they renamed over the old files, and a rename that fails puts back the files
// renamed before it.
struct FileLines {
    QString path;
    QStringList lines; // already encoded
};
// Fails, with the reason and the file it concerns (`Result::path`), when a file could not be
// written; every old file is then as it was.
Result writeLinesTogether(const QList<FileLines>& files);
QStringList encodeValues(const QStringList& values);

// Encodes each value and writes it on its own line.
Result writeValues(const QString& path, const QStringList& values);

// Why a settings file was not read: "<path> is missing.", or "<path> is damaged (<reason>)."
// (`error` empty: its lines do not follow its layout).
QString unreadableText(const QString& path, const QString& error);

// Tells the operator that a settings file could not be written (title "Settings Not Saved").
void reportWriteFailure(NoticeSink& notices, const QString& path, const QString& error);

} // namespace LineFile
