#pragma once

#include <QString>

// What an interrupted command must not leave behind. While a guard lives, SIGINT or SIGTERM
// (Ctrl+C, a service manager, logging out) kills and reaps its child process or removes its
// temporary file and that file's SQLite journal, and then ends the process by the same signal
// as its default action would. The handler only touches a fixed table, so it is safe to run at
// any moment; the guards fill and clear it.
//
// Only programs that end on these signals install the handler (pairloom-cli's writing
// commands); the desktop program quits cleanly on them instead.
class InterruptCleanup {
public:
    static void installHandlers();

    class TemporaryFile {
    public:
        explicit TemporaryFile(const QString& path);
        ~TemporaryFile();
        TemporaryFile(const TemporaryFile&) = delete;
        TemporaryFile& operator=(const TemporaryFile&) = delete;

    private:
        int m_slot;
    };

    class ChildProcess {
    public:
        explicit ChildProcess(qint64 pid);
        ~ChildProcess();
        ChildProcess(const ChildProcess&) = delete;
        ChildProcess& operator=(const ChildProcess&) = delete;

    private:
        int m_slot;
    };
};
