#pragma once

#include <QByteArray>
#include <QString>

#include "files/Result.h"

#include <sys/types.h>

class QFile;
class QFileDevice;

// Reading and writing the files Pairloom keeps (settings files, databases it creates), so that a
// special file in a file's place never blocks a reader, a failed write never counts as a save,
// and a new file can be opened by whoever the operator's umask lets in (a database shared by
// the accounts of one group).
namespace SafeFile {

// Opens `file` (at its fileName()) read-only when it is a regular file. A FIFO, a device or a
// folder is refused at once, without waiting for a writer on the other end.
Result openForReading(QFile& file);

// Writes all of `bytes` and flushes Qt's buffer to the system; fails with the reason when a
// write failed (a full disk, a file-size limit). QFileDevice's own buffering otherwise hides the
// failure of the last write until close(), where it is not reported.
Result writeAll(QFileDevice& file, const QByteArray& bytes);

// Forces the written bytes of an open file to the disk.
Result sync(QFileDevice& file);

// The mode a file written to `path` should have: that of the file it replaces, or for a new file
// 0666 less the umask, as open() would have created it.
mode_t modeFor(const QString& path);

// Gives a file (an open one, or one by its path) that mode: QSaveFile and QTemporaryFile create
// their files 0600.
Result setMode(QFileDevice& file, mode_t mode);
Result setMode(const QString& path, mode_t mode);

} // namespace SafeFile
