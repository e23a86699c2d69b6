// pairloom-mdb-reader ACCESS_FILE SQLITE_FILE
//
// Reads an Access file with libmdb into an existing, empty SQLite file, for AccessImport in the
// program. libmdb is not hardened against damaged or hostile files (it may loop, grow without
// bound or read past its buffers), so it runs here, in a process of its own that the program
// watches and kills, and never inside Pairloom itself.
//
// Standard output carries only the report to the program, one line each, fields split by tabs:
//   progress <table index> <table count> <rows done> <table name>
//   done <tables> <rows>
//   error <message>
// libmdb's own warnings and dumps go to /dev/null. Exit status 0 after "done", 1 otherwise.

#include "database/imports/mdb-reader/AccessReader.h"

#include <QCoreApplication>
#include <QStringList>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int reportFd = -1;

void report(const QStringList& fields) {
    QByteArray line = fields.join(QLatin1Char('\t')).toUtf8();
    line.replace('\n', ' ');
    line += '\n';
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(reportFd, line.constData() + done, size_t(line.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

// A cap on the address space, so that a file that makes libmdb grow ends in a failed allocation
// rather than in the machine swapping. Left off under AddressSanitizer, which reserves a vast
// shadow space up front.
void limitMemory() {
#if defined(__SANITIZE_ADDRESS__)
    return;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return;
#endif
#endif
    constexpr rlim_t cap = rlim_t(2) * 1024 * 1024 * 1024;
    rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
}

} // namespace

int main(int argc, char** argv) {
    // The report keeps the real standard output; everything else written there or to standard
    // error (libmdb's warnings and hex dumps) is dropped.
    reportFd = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (reportFd < 0 || null < 0)
        return 1;
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
    limitMemory();

    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        report({QStringLiteral("error"), QStringLiteral("usage: pairloom-mdb-reader ACCESS_FILE "
                                                        "SQLITE_FILE")});
        return 1;
    }
    const AccessImport::Result result = readAccessInto(
        args[0], args[1], [](const QString& table, int index, int count, qint64 rows) {
            report({QStringLiteral("progress"), QString::number(index), QString::number(count),
                    QString::number(rows), table});
        });
    if (!result.ok) {
        report({QStringLiteral("error"), result.message});
        return 1;
    }
    report({QStringLiteral("done"), QString::number(result.tables), QString::number(result.rows)});
    return 0;
}
