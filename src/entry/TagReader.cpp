#include "entry/TagReader.h"

#include <QSerialPort>

#include <algorithm>

using namespace Qt::StringLiterals;

TagReader::TagReader(QObject* parent)
    : QObject(parent)
    , m_take([](const QString&) { return true; }) {}

TagReader::~TagReader() = default;

QList<QSerialPortInfo> TagReader::probeOrder() {
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::stable_partition(ports.begin(), ports.end(),
                          [](const QSerialPortInfo& info) { return info.hasVendorIdentifier(); });
    return ports;
}

bool TagReader::open(const QString& port) {
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(port);
    serial->setBaudRate(QSerialPort::Baud9600);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial->open(QIODevice::ReadWrite)) {
        m_error = serial->errorString();
        return false;
    }
    // Readers powered from the line need it; a port without modem lines (a pseudo-terminal)
    // works on without.
    serial->setDataTerminalReady(true);
    serial->clearError();

    m_port = std::move(serial);
    m_path = QSerialPortInfo(*m_port).systemLocation();
    if (m_path.isEmpty())
        m_path = port;
    m_error.clear();
    m_lost = false;
    m_cutter.clear();
    connect(m_port.get(), &QSerialPort::readyRead, this, &TagReader::readReceived);
    connect(m_port.get(), &QSerialPort::errorOccurred, this, &TagReader::portError);
    return true;
}

bool TagReader::openForProgram(const QString& requested) {
    if (!requested.isEmpty())
        return open(requested);
    for (const QSerialPortInfo& info : probeOrder()) {
        if (open(info.systemLocation()))
            return true;
    }
    if (m_error.isEmpty())
        m_error = u"no serial port found"_s;
    return false;
}

bool TagReader::isOpen() const {
    return m_port && m_port->isOpen();
}

QString TagReader::statusText() const {
    if (m_lost)
        return u"Tag reader on %1 lost: type the IDs"_s.arg(m_path);
    if (isOpen())
        return u"Tag reader on %1"_s.arg(m_path);
    return u"No tag reader"_s;
}

void TagReader::readReceived() {
    const QByteArray received = m_port->readAll();
    if (const auto tag = m_cutter.feed(received, m_take))
        emit tagTaken(*tag);
}

void TagReader::portError() {
    // An unplugged adapter reports a resource error, a pseudo-terminal whose other end closed
    // a read error at every turn of the event loop.
    if (!m_port || (m_port->error() != QSerialPort::ResourceError &&
                    m_port->error() != QSerialPort::ReadError))
        return;
    m_error = u"the port stopped answering"_s;
    // Closed once and let go after this handler: the port reports no further errors.
    m_port->close();
    m_port.release()->deleteLater();
    m_cutter.clear();
    m_lost = true;
    emit portLost(m_path);
}
