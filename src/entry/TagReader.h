#pragma once

#include "entry/TagCutter.h"

#include <QList>
#include <QObject>
#include <QSerialPortInfo>
#include <QString>

#include <memory>

class QSerialPort;

// The PIT-tag reader on a serial port at 9600 baud, 8 data bits, no parity, 1 stop bit. The
// characters that arrive are cut into tag texts (TagCutter), and each complete tag is offered
// to the taker, which by default takes every tag.
//
// A port that goes away while open (reader unplugged) is closed and reported once by
// portLost(); typed IDs work on without it.
class TagReader : public QObject {
    Q_OBJECT
public:
    explicit TagReader(QObject* parent = nullptr);
    ~TagReader() override;

    // The ports to try, as QSerialPortInfo lists them but USB ones (with a vendor ID) first.
    static QList<QSerialPortInfo> probeOrder();

    // Opens the port named by a device path or a port name. False, with errorString(), when it
    // does not open.
    bool open(const QString& port);
    // The program's choice at start-up: `requested` alone when given, otherwise the first port
    // of probeOrder() that opens. False when no port opened.
    bool openForProgram(const QString& requested = {});

    bool isOpen() const;
    // The device path of the open port, or of the port that was lost; empty before a port opened.
    QString portPath() const { return m_path; }
    QString errorString() const { return m_error; }

    // For the status line: the port in use, no reader, or the reader lost.
    QString statusText() const;

    void setTaker(TagCutter::Taker take) { m_take = std::move(take); }
    // Tag texts dropped as serial noise since the reader was made.
    qint64 droppedTags() const { return m_cutter.dropped(); }

signals:
    // A tag text the taker took.
    void tagTaken(const QString& tagText);
    // The open port went away.
    void portLost(const QString& portPath);

private:
    void readReceived();
    void portError();

    std::unique_ptr<QSerialPort> m_port;
    TagCutter m_cutter;
    TagCutter::Taker m_take;
    QString m_path;
    QString m_error;
    bool m_lost = false;
};
