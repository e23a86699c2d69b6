/*
 * Reads and writes the settings files that hold one value a line. Reading goes read() then
 * parse(), which refuses oversized or NUL-holding bytes, decodes them as UTF-8 or else
 * Windows-1252 and splits them into lines; readValues() and parseValues() then pass every line
 * through decodeValue(). Writing encodes values with encodeValue(), turns lines into bytes with
 * fileBytes() and replaces one file through QSaveFile, or several through writeLinesTogether().
 * replaceable() keeps every writer away from special files in a target's place.
 */
#include "files/LineFile.h"

#include "files/SafeFile.h"
#include "ui/Notices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace LineFile {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five bytes it leaves undefined keep
// their Latin-1 code points, as Windows itself maps them.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Maps byte for byte, so the text has exactly one character per byte and the reserve is exact;
// bytes outside 0x80..0x9F keep their own value as code point.
QString decodeCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(cp1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

// A stateless decoder reports any invalid sequence through hasError(); the whole file, not just
// the bad part, is then read as Windows-1252 from the same bytes, already without the mark.
QString decodeText(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(bytes);
}

// A leading quote would make a reader take the line for a quoted value, and control characters or
// DEL cannot stand plainly on a line; commas, blanks and inner quotes alone need no quotes.
bool needsQuoting(const QString& value) {
    if (value.startsWith(QLatin1Char('"')))
        return true;
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// The value of one hex digit in either case, or -1, which decodeValue() treats as malformed.
int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// Both checks come before decoding, so a UTF-16 or binary file is refused rather than read as
// Windows-1252.
Lines parse(const QByteArray& bytes) {
    Lines result;
    if (bytes.size() > maxFileSize) {
        result.error = QStringLiteral("the file is too large");
        return result;
    }
    if (bytes.contains('\0')) {
        result.error = QStringLiteral("the file holds NUL bytes");
        return result;
    }
    const QString text = decodeText(bytes);
    qsizetype start = 0;
    // Each pass takes the text up to the next LF, drops one CR before it and goes on after the LF.
    // Example: "a\r\nb" gives "a" and "b"; "a\n" gives only "a", because start then equals the
    // size; no bytes give ok with no lines.
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        qsizetype stop = end;
        if (stop > start && text[stop - 1] == QLatin1Char('\r'))
            --stop;
        // The limit counts UTF-16 units of the decoded line, without its line end; one long line
        // fails the whole file, with no partial list.
        if (stop - start > maxLineLength) {
            result.error = QStringLiteral("a line is too long");
            result.lines.clear();
            return result;
        }
        result.lines.append(text.mid(start, stop - start));
        start = next;
    }
    result.ok = true;
    return result;
}

Lines read(const QString& path) {
    Lines result;
    QFile file(path);
    if (const Result opened = SafeFile::openForReading(file); !opened) {
        result.error = opened.error;
        return result;
    }
    // Read one byte past the limit so that a too-large file is seen as such.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    return parse(bytes);
}

// Example: a value holding a tab becomes quoted with \t; a byte such as 0x01 becomes \x01, two
// lowercase hex digits padded with zero.
QString encodeValue(const QString& value) {
    if (!needsQuoting(value))
        return value;
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// An unquoted line is its own value, backslashes included. A quoted line must end in a quote, hold
// no bare quote inside and use only the escapes encodeValue() writes. Example: "\x1F" has end 5;
// at i=2 the check passes, digits 1 and F give 0x1F and i moves to 4.
bool decodeValue(const QString& line, QString* value) {
    if (!line.startsWith(QLatin1Char('"'))) {
        *value = line;
        return true;
    }
    // A lone double quote fails here; two quotes decode to an empty value.
    if (line.size() < 2 || !line.endsWith(QLatin1Char('"')))
        return false;
    QString out;
    const qsizetype end = line.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"'))
            return false;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash just before the closing quote has nothing to escape.
        if (++i >= end)
            return false;
        switch (line[i].unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            break;
        case '"':
            out += QLatin1Char('"');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'x': {
            if (i + 2 >= end)
                return false;
            const int hi = hexDigit(line[i + 1]);
            const int lo = hexDigit(line[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            out += QChar(char16_t(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    *value = out;
    return true;
}

namespace {

// One malformed line fails the whole file and clears the lines; a failed read passes through with
// its own error.
Lines decodeAll(Lines result) {
    if (!result.ok)
        return result;
    for (QString& line : result.lines) {
        QString value;
        if (!decodeValue(line, &value)) {
            result.ok = false;
            result.lines.clear();
            result.error = QStringLiteral("a quoted value is malformed");
            return result;
        }
        line = value;
    }
    return result;
}

} // namespace

Lines parseValues(const QByteArray& bytes) {
    return decodeAll(parse(bytes));
}

Lines readValues(const QString& path) {
    return decodeAll(read(path));
}

// Only a sign as first character and decimal digits may remain after trimming, at most 12
// characters; toInt() then rejects values beyond int, and *value is left untouched on failure.
// Example: " -42 " gives -42; "+" and "1.0" fail.
bool parseInt(const QString& line, int* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.size() > 12)
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const bool sign = i == 0 && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'));
        if (!sign && (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')))
            return false;
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

namespace {

// A FIFO or a device in a settings file's place is left alone: copying it aside would wait for
// a writer, and replacing it is not what its owner meant.
bool replaceable(const QString& path, QString* why) {
    const QFileInfo info(path);
    // A missing path counts as replaceable, since writing creates it.
    if (!info.exists() || info.isFile())
        return true;
    *why = QStringLiteral("it is not a regular file");
    return false;
}

// Every line, the last included, ends with CR LF; an empty list gives an empty file.
QByteArray fileBytes(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

// The side file gets all bytes and its mode before commit() renames it over the old file, so a
// failed step leaves the old file and its mode as they were.
Result writeLines(const QString& path, const QStringList& lines) {
    if (QString why; !replaceable(path, &why))
        return Result::failed(why);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failed(file.errorString());
    Result written = SafeFile::writeAll(file, fileBytes(lines));
    if (written)
        written = SafeFile::setMode(file, SafeFile::modeFor(path));
    if (!written) {
        // commit() would replace the old file with what reached the disk, even nothing.
        file.cancelWriting();
        return written;
    }
    if (!file.commit())
        return Result::failed(file.errorString());
    return Result::done();
}

QStringList encodeValues(const QStringList& values) {
    QStringList lines;
    lines.reserve(values.size());
    for (const QString& value : values)
        lines.append(encodeValue(value));
    return lines;
}

Result writeValues(const QString& path, const QStringList& values) {
    return writeLines(path, encodeValues(values));
}

namespace {

// A new, empty file of our own beside `path`; its name, or empty.
QString sideFile(const QString& path, const char* kind, QString* error) {
    // QTemporaryFile replaces the XXXXXX with a unique suffix and creates the file; with
    // autoremove off the file outlives this object and the caller removes it.
    QTemporaryFile file(path + QLatin1Char('.') + QLatin1String(kind) + QStringLiteral("-XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = file.errorString();
        return {};
    }
    return file.fileName();
}

} // namespace

// Three phases: for each file in order, write, chmod and sync a "new" side file, then copy the old
// file to an "old" one; then rename the new files over the targets in order; on failure undo the
// renames done. temps and backups run parallel to files, except that a failed write leaves one
// more temp.
Result writeLinesTogether(const QList<FileLines>& files) {
    QString why;
    QString failed;
    QStringList temps;     // the new contents, by file
    QStringList backups;   // a copy of each old file; empty where there was none
    qsizetype renamed = 0; // files already replaced
    bool ok = true;
    for (const FileLines& f : files) {
        QDir().mkpath(QFileInfo(f.path).absolutePath());
        const QString temp = replaceable(f.path, &why) ? sideFile(f.path, "new", &why) : QString();
        if (temp.isEmpty()) {
            failed = f.path;
            ok = false;
            break;
        }
        temps << temp;
        QFile out(temp);
        // Synced before any rename, so that a crash after the renames finds the new contents.
        Result written = out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                             ? SafeFile::writeAll(out, fileBytes(f.lines))
                             : Result::failed(out.errorString());
        if (written)
            written = SafeFile::setMode(out, SafeFile::modeFor(f.path));
        if (written)
            written = SafeFile::sync(out);
        if (!written) {
            why = written.error;
            failed = f.path;
            ok = false;
            break;
        }
        QString backup;
        if (QFileInfo::exists(f.path)) {
            backup = sideFile(f.path, "old", &why);
            // The side file is made only to reserve a unique name and is removed at once, because
            // QFile::copy does not overwrite an existing target.
            if (backup.isEmpty() || !QFile::remove(backup) || !QFile::copy(f.path, backup)) {
                // sideFile() sets why on its own failure; a failed remove or copy leaves it empty.
                if (why.isEmpty())
                    why = QStringLiteral("the old file cannot be kept aside");
                if (!backup.isEmpty())
                    QFile::remove(backup);
                failed = f.path;
                ok = false;
                break;
            }
        }
        backups << backup;
    }
    // On a failed rename, renamed stays at that file's index, so its new side file is removed
    // below and the target keeps its old contents.
    for (; ok && renamed < files.size(); ++renamed) {
        // rename() replaces the old file in one step.
        const QString& path = files[renamed].path;
        // The POSIX call is used because QFile::rename() will not replace an existing file.
        if (::rename(QFile::encodeName(temps[renamed]).constData(),
                     QFile::encodeName(path).constData()) != 0) {
            why = QString::fromLocal8Bit(std::strerror(errno));
            failed = path;
            ok = false;
            break;
        }
    }
    if (!ok) {
        // Put back what was replaced before the failure.
        for (qsizetype i = 0; i < renamed; ++i) {
            const QString& path = files[i].path;
            if (backups.value(i).isEmpty())
                QFile::remove(path);
            else
                ::rename(QFile::encodeName(backups[i]).constData(),
                         QFile::encodeName(path).constData());
        }
    }
    // The side files not renamed into place: all of them after a failure in the first loop,
    // including the one whose write failed, and none after full success.
    for (qsizetype i = renamed; i < temps.size(); ++i)
        QFile::remove(temps[i]);
    for (const QString& backup : backups)
        if (!backup.isEmpty())
            QFile::remove(backup);
    return ok ? Result::done() : Result::failed(why, failed);
}

// Whether the file exists now, not the error, decides between missing and damaged.
QString unreadableText(const QString& path, const QString& error) {
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path))
        return QStringLiteral("%1 is missing.").arg(shown);
    return QStringLiteral("%1 is damaged (%2).")
        .arg(shown, error.isEmpty() ? QStringLiteral("its lines do not follow its layout") : error);
}

void reportWriteFailure(NoticeSink& notices, const QString& path, const QString& error) {
    notices.inform(QStringLiteral("Settings Not Saved"),
                   QStringLiteral("The settings could not be written to \"%1\".\n\n%2")
                       .arg(QDir::toNativeSeparators(path), error));
}

} // namespace LineFile
