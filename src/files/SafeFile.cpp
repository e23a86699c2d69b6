#include "files/SafeFile.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The process's umask, read without changing it (umask() can only be read by setting it, which
// races with other threads creating files).
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

Result openForReading(QFile& file) {
    const QByteArray name = QFile::encodeName(file.fileName());
    // O_NONBLOCK: opening a FIFO for reading otherwise waits for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Result::failed(systemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result::failed(QStringLiteral("it is not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return Result::failed(file.errorString());
    return Result::done();
}

Result writeAll(QFileDevice& file, const QByteArray& bytes) {
    errno = 0;
    if (file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError)
        return Result::done();
    // Qt's text for a failed flush is often "Unknown error"; the system's says what happened.
    const int code = errno;
    return Result::failed(code != 0 ? systemError(code) : file.errorString());
}

Result sync(QFileDevice& file) {
    if (::fsync(file.handle()) == 0)
        return Result::done();
    return Result::failed(systemError(errno));
}

mode_t modeFor(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    return 0666 & ~currentUmask();
}

Result setMode(QFileDevice& file, mode_t mode) {
    if (::fchmod(file.handle(), mode) == 0)
        return Result::done();
    return Result::failed(systemError(errno));
}

Result setMode(const QString& path, mode_t mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) == 0)
        return Result::done();
    return Result::failed(systemError(errno));
}

} // namespace SafeFile
