#include "database/SafeFile.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace SafeFile {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool writeAll(QFileDevice& file, const QByteArray& bytes, QString* error) {
    errno = 0;
    if (file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError)
        return true;
    // Qt's text for a failed flush is often "Unknown error"; the system's says what happened.
    const int code = errno;
    *error = code != 0 ? systemError(code) : file.errorString();
    return false;
}

bool sync(QFileDevice& file, QString* error) {
    if (::fsync(file.handle()) == 0)
        return true;
    *error = systemError(errno);
    return false;
}

} // namespace SafeFile
