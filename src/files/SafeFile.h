#pragma once

#include <QByteArray>
#include <QString>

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
bool openForReading(QFile& file, QString* error);

// Writes all of `bytes` and flushes Qt's buffer to the system; false with the reason when a
// write failed (a full disk, a file-size limit). QFileDevice's own buffering otherwise hides the
// failure of the last write until close(), where it is not reported.
bool writeAll(QFileDevice& file, const QByteArray& bytes, QString* error);

// Forces the written bytes of an open file to the disk.
bool sync(QFileDevice& file, QString* error);

// The mode a file written to `path` should have: that of the file it replaces, or for a new file
// 0666 less the umask, as open() would have created it.
mode_t modeFor(const QString& path);

// Gives a file (an open one, or one by its path) that mode: QSaveFile and QTemporaryFile create
// their files 0600.
bool setMode(QFileDevice& file, mode_t mode, QString* error);
bool setMode(const QString& path, mode_t mode, QString* error);

} // namespace SafeFile
