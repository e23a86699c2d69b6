#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// A pseudo-terminal pair made by socat: the program opens portPath() as its serial port, and
// the test writes what a reader would send with send(). stop() ends socat, which to the
// program looks like an unplugged reader; start() makes a new pair on the same paths, as a reader
// plugged in again.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // False (with a warning) when socat could not make the pair.
    bool isReady() const { return m_ready; }
    QString portPath() const;
    bool send(const QByteArray& bytes);
    void stop();
    // Starts socat again after stop(). False (with a warning) when it made no pair.
    bool start();

private:
    // Short, since screens show the path.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/pty-XXXXXX")};
    QProcess m_socat;
    std::unique_ptr<QFile> m_readerEnd;
    bool m_ready = false;
};
