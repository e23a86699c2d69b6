#include "database/imports/InterruptCleanup.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A few of each suffice: a command has one temporary file and one child at a time.
constexpr int slotCount = 8;
constexpr std::size_t pathSize = 4096;
const char journalSuffix[] = "-journal";

struct FileSlot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false}; // path and journal complete
    char path[pathSize];
    char journal[pathSize + sizeof journalSuffix];
};

struct ChildSlot {
    std::atomic<bool> claimed{false};
    std::atomic<pid_t> pid{0};
};

FileSlot fileSlots[slotCount];
ChildSlot childSlots[slotCount];

void onSignal(int signal) {
    // The children first, so that none writes a file again after it was removed.
    for (ChildSlot& slot : childSlots) {
        if (const pid_t pid = slot.pid.load(); pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, __WALL); // also a child cloned without SIGCHLD
        }
    }
    for (FileSlot& slot : fileSlots) {
        if (slot.armed.load()) {
            ::unlink(slot.path);
            ::unlink(slot.journal);
        }
    }
    // Blocked while the handler runs, the signal ends the process once it returns.
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

template <typename Slot>
int claim(Slot (&table)[slotCount]) {
    for (int i = 0; i < slotCount; ++i) {
        bool expected = false;
        if (table[i].claimed.compare_exchange_strong(expected, true))
            return i;
    }
    return -1;
}

} // namespace

void InterruptCleanup::installHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

InterruptCleanup::TemporaryFile::TemporaryFile(const QString& path)
    : m_slot(-1) {
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(pathSize))
        return;
    m_slot = claim(fileSlots);
    if (m_slot < 0)
        return;
    FileSlot& slot = fileSlots[m_slot];
    std::memcpy(slot.path, name.constData(), std::size_t(name.size()) + 1);
    std::memcpy(slot.journal, name.constData(), std::size_t(name.size()));
    std::memcpy(slot.journal + name.size(), journalSuffix, sizeof journalSuffix);
    slot.armed.store(true);
}

InterruptCleanup::TemporaryFile::~TemporaryFile() {
    if (m_slot < 0)
        return;
    fileSlots[m_slot].armed.store(false);
    fileSlots[m_slot].claimed.store(false);
}

InterruptCleanup::ChildProcess::ChildProcess(qint64 pid)
    : m_slot(claim(childSlots)) {
    if (m_slot >= 0)
        childSlots[m_slot].pid.store(pid_t(pid));
}

InterruptCleanup::ChildProcess::~ChildProcess() {
    if (m_slot < 0)
        return;
    childSlots[m_slot].pid.store(0);
    childSlots[m_slot].claimed.store(false);
}
