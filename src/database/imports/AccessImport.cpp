/*
 * Copies an Access file into a new SQLite file by running a separate reader program and watching
 * it. import() checks the source and the target, finds the reader through readerPath(), and
 * creates a uniquely named partial file beside the target. The reader gets the source and partial
 * paths and reports on standard output in tab-separated lines, which readLines() turns into
 * progress calls, a final count or an error text. A polling loop kills the reader when it stays
 * silent or grows too large. Only a run that ended cleanly with a "done" line has its partial file
 * given the target's mode and renamed onto the target; every other path removes the partial file
 * and its journal.
 */
#include "database/imports/AccessImport.h"

#include "database/imports/InterruptCleanup.h"
#include "files/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <optional>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

const QString readerName = QStringLiteral("pairloom-mdb-reader");

// Resident memory of a running process in bytes, from /proc; 0 when unknown.
qint64 residentBytes(qint64 pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0;
    static const long pageSize = sysconf(_SC_PAGESIZE);
    // The second field of statm counts resident pages, so "2500 1200 ..." with 4096-byte pages
    // gives 1200 × 4096 = 4,915,200 bytes; a field that does not parse yields 0.
    return fields.at(1).toLongLong() * pageSize;
}

// Removes a SQLite file together with the rollback journal SQLite may leave under the same name
// plus "-journal".
void removeFileAndJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

// Searched in order: the PAIRLOOM_MDB_READER environment variable, taken as given without a check;
// an executable next to the running program; the build-time path when PAIRLOOM_MDB_READER_BUILT is
// defined; then the PATH lookup, which gives an empty string when nothing is found.
QString AccessImport::readerPath() {
    const QString named = qEnvironmentVariable("PAIRLOOM_MDB_READER");
    if (!named.isEmpty())
        return named;
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + readerName;
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef PAIRLOOM_MDB_READER_BUILT
    const QString built = QStringLiteral(PAIRLOOM_MDB_READER_BUILT);
    if (QFileInfo(built).isExecutable())
        return built;
#endif
    return QStandardPaths::findExecutable(readerName);
}

AccessImport::Result AccessImport::import(const QString& accessPath, const QString& sqlitePath,
                                          const Progress& progress, const Limits& limits) {
    Result result;
    const QString shownSource = QDir::toNativeSeparators(accessPath);
    const QString shownTarget = QDir::toNativeSeparators(sqlitePath);
    // Starts from a fresh Result so tables and rows taken from a reader's "done" line never reach
    // a refusal.
    const auto refuse = [&](const QString& why) {
        result = Result();
        result.message = QStringLiteral("Cannot import %1: %2").arg(shownSource, why);
        return result;
    };
    const QFileInfo source(accessPath);
    if (!source.exists()) {
        result.message = QStringLiteral("The Access database %1 does not exist.").arg(shownSource);
        return result;
    }
    // A folder, a device or a pipe: reading one would fail late or never end.
    if (!source.isFile()) {
        result.message =
            QStringLiteral("The Access database %1 is not a regular file.").arg(shownSource);
        return result;
    }
    // Else the helper's failure to open it would read as a damaged file.
    if (QFile probe(accessPath); !probe.open(QIODevice::ReadOnly)) {
        result.message = QStringLiteral("The Access database %1 cannot be read: %2.")
                             .arg(shownSource, probe.errorString());
        return result;
    }
    // One clean absolute path for creating, renaming and, on failure, removing.
    const QString target = QDir::cleanPath(QFileInfo(sqlitePath).absoluteFilePath());
    if (QFileInfo::exists(target))
        return refuse(QStringLiteral("%1 already exists; choose a new file name for the imported "
                                     "database.")
                          .arg(shownTarget));
    const QString reader = readerPath();
    if (reader.isEmpty())
        return refuse(QStringLiteral("the Access reader %1 is not installed beside Pairloom.")
                          .arg(readerName));

    // The helper writes into a file of our own beside the target; only a whole copy is renamed.
    QString partial;
    {
        // Qt replaces XXXXXX with a unique suffix and creates the file, so two imports to one
        // target never share a partial file; with auto-removal off, the empty file outlives this
        // block for the reader to open by name.
        QTemporaryFile file(target + QStringLiteral(".importing-XXXXXX"));
        file.setAutoRemove(false);
        if (!file.open())
            return refuse(
                QStringLiteral("%1 cannot be created: %2").arg(shownTarget, file.errorString()));
        partial = file.fileName();
    }
    const InterruptCleanup::TemporaryFile partialGuard(partial);

    QProcess child;
    child.setProgram(reader);
    child.setArguments({accessPath, partial});
    child.setStandardInputFile(QProcess::nullDevice());
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    // The reader ends with this process, however it ends; a parent gone before prctl() took
    // effect is seen as a new parent.
    const pid_t parent = ::getpid();
    // Runs in the forked child before exec; exit code 127 counts as a failed run below, since only
    // exit code 0 is whole.
    child.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    child.start();
    if (!child.waitForStarted()) {
        removeFileAndJournal(partial);
        return refuse(QStringLiteral("the Access reader %1 cannot be started: %2")
                          .arg(reader, child.errorString()));
    }

    QString childError;
    bool done = false;
    bool killed = false;
    QElapsedTimer idle;
    idle.start();
    // Each line is split at tabs: "progress", table index, table count, rows done, then the table
    // name, rejoined so a tab in a name survives; "done", table count, row count; or "error" and
    // its text, of which the last one wins. Any line restarts the idle clock, whatever its kind,
    // and unknown lines are ignored.
    const auto readLines = [&] {
        while (child.canReadLine()) {
            const QStringList f =
                QString::fromUtf8(child.readLine()).chopped(1).split(QLatin1Char('\t'));
            idle.restart();
            if (f.value(0) == QLatin1String("progress") && f.size() >= 5 && progress) {
                progress(f.mid(4).join(QLatin1Char('\t')), f[1].toInt(), f[2].toInt(),
                         f[3].toLongLong());
            } else if (f.value(0) == QLatin1String("done") && f.size() == 3) {
                done = true;
                result.tables = f[1].toInt();
                result.rows = f[2].toLongLong();
            } else if (f.value(0) == QLatin1String("error")) {
                childError = f.mid(1).join(QLatin1Char('\t'));
            }
        }
    };
    std::optional<InterruptCleanup::ChildProcess> childGuard(std::in_place, child.processId());
    // Waits at most 100 ms per turn, so the limits are checked about ten times a second even when
    // the reader writes nothing; lines are drained before the state check so the output of a
    // reader that just exited is kept.
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        readLines();
        if (child.state() == QProcess::NotRunning)
            break;
        // With the default limits, a reader silent for over 5000 ms or holding more than 1 GiB
        // resident is killed; an unknown memory figure reads as 0 and never trips the limit.
        if (idle.elapsed() > limits.idleMs ||
            residentBytes(child.processId()) > limits.memoryBytes) {
            child.kill();
            child.waitForFinished(-1);
            killed = true;
            break;
        }
    }
    childGuard.reset(); // before its process id can be taken by another process
    child.waitForFinished(-1);
    readLines();

    // A "done" line alone is not enough: a reader that printed it and then crashed or exited
    // non-zero still fails, and so does any killed reader.
    const bool whole =
        !killed && done && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!whole) {
        removeFileAndJournal(partial);
        // The reader's own error text is shown only after a normal exit; a crash, a signal or a
        // watchdog kill gets the generic message.
        if (!killed && child.exitStatus() == QProcess::NormalExit && !childError.isEmpty())
            return refuse(childError);
        return refuse(QStringLiteral("the file is damaged or not an Access database."));
    }
    QFile::remove(partial + QStringLiteral("-journal"));
    if (const ::Result mode = SafeFile::setMode(partial, SafeFile::modeFor(target)); !mode) {
        removeFileAndJournal(partial);
        return refuse(QStringLiteral("%1 cannot be created: %2").arg(shownTarget, mode.error));
    }
    // Never over a file that appeared meanwhile: rename does not replace.
    if (!QFile::rename(partial, target)) {
        removeFileAndJournal(partial);
        return refuse(QStringLiteral("%1 cannot be created: it appeared during the import.")
                          .arg(shownTarget));
    }
    result.ok = true;
    result.message = QStringLiteral("Imported %1 tables with %2 rows from %3 into %4.")
                         .arg(result.tables)
                         .arg(result.rows)
                         .arg(shownSource, shownTarget);
    return result;
}
