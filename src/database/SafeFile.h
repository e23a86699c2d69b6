#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

// Writing the files Pairloom keeps (settings files, databases it creates), so that a failed
// write never counts as a save.
namespace SafeFile {

// Writes all of `bytes` and flushes Qt's buffer to the system; false with the reason when a
// write failed (a full disk, a file-size limit). QFileDevice's own buffering otherwise hides the
// failure of the last write until close(), where it is not reported.
bool writeAll(QFileDevice& file, const QByteArray& bytes, QString* error);

// Forces the written bytes of an open file to the disk.
bool sync(QFileDevice& file, QString* error);

} // namespace SafeFile
