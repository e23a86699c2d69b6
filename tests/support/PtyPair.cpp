/*
 * Runs socat to link two pseudo-terminals in a temporary folder. start() removes old links,
 * launches socat and waits up to ten seconds for both links, then opens the reader end for
 * writing. send() writes to that end, and the program reads the bytes on portPath(). stop() closes
 * the reader end and ends socat, so start() can be called again on the same paths.
 */
#include "PtyPair.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QtDebug>

using namespace Qt::StringLiterals;

PtyPair::PtyPair() {
    start();
}

bool PtyPair::start() {
    const QString reader = m_dir.filePath(u"reader"_s);
    // Links a killed socat left behind would pass for the new pair.
    QFile::remove(reader);
    QFile::remove(portPath());
    m_socat.setProgram(u"socat"_s);
    m_socat.setArguments(
        {u"pty,raw,echo=0,link="_s + reader, u"pty,raw,echo=0,link="_s + portPath()});
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_socat.start();
    if (!m_socat.waitForStarted()) {
        qWarning("socat did not start: %s", qPrintable(m_socat.errorString()));
        m_ready = false;
        return false;
    }
    QDeadlineTimer deadline(10000);
    // If the deadline passes without both links, opening the reader end below fails and the pair
    // is not ready.
    while (!(QFileInfo::exists(reader) && QFileInfo::exists(portPath())) && !deadline.hasExpired())
        QThread::msleep(10);
    m_readerEnd = std::make_unique<QFile>(reader);
    // Unbuffered, so each send() reaches the pty at once rather than on close.
    m_ready = m_readerEnd->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!m_ready)
        qWarning("no pseudo-terminal pair: %s", qPrintable(m_readerEnd->errorString()));
    return m_ready;
}

PtyPair::~PtyPair() {
    stop();
}

QString PtyPair::portPath() const {
    return m_dir.filePath(u"port"_s);
}

bool PtyPair::send(const QByteArray& bytes) {
    // Fails when no reader end was ever made or the write came up short.
    return m_readerEnd && m_readerEnd->write(bytes) == bytes.size();
}

void PtyPair::stop() {
    if (m_readerEnd)
        m_readerEnd->close();
    if (m_socat.state() != QProcess::NotRunning) {
        // Asks socat to end first, and kills it only if it is still running after five seconds;
        // the last wait lets a killed socat finish exiting.
        m_socat.terminate();
        if (!m_socat.waitForFinished(5000))
            m_socat.kill();
        m_socat.waitForFinished(5000);
    }
}
