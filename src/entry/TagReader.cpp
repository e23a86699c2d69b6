#include "entry/TagReader.h"

#include <QSerialPort>

#include <algorithm>

using namespace Qt::StringLiterals;

TagReader::TagReader(QObject* parent)
    : QObject(parent)
    , m_take([](const QString&) { return true; })
    , m_lister(&TagReader::systemPorts) {
    m_lookAgain.setInterval(lookAgainInterval);
    connect(&m_lookAgain, &QTimer::timeout, this, &TagReader::lookAgain);
    m_shownText = statusText();
}

TagReader::~TagReader() = default;

QList<QSerialPortInfo> TagReader::probeOrder() {
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::stable_partition(ports.begin(), ports.end(),
                          [](const QSerialPortInfo& info) { return info.hasVendorIdentifier(); });
    return ports;
}

QList<TagReader::Port> TagReader::systemPorts() {
    QList<Port> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), !info.hasVendorIdentifier()});
    return ports;
}

QList<TagReader::Port> TagReader::portsInProbeOrder() const {
    QList<Port> ports = m_lister ? m_lister() : QList<Port>();
    std::stable_partition(ports.begin(), ports.end(), [](const Port& p) { return !p.builtIn; });
    return ports;
}

std::unique_ptr<QSerialPort> TagReader::openPort(const QString& port) {
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(port);
    serial->setBaudRate(QSerialPort::Baud9600);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial->open(QIODevice::ReadWrite)) {
        m_error = serial->errorString();
        return nullptr;
    }
    // Readers powered from the line need it; a port without modem lines (a pseudo-terminal)
    // works on without.
    serial->setDataTerminalReady(true);
    serial->clearError();
    return serial;
}

void TagReader::use(std::unique_ptr<QSerialPort> port, const QString& name, bool builtIn) {
    // Called from the timer or a caller, never from the old port's own handlers: it can go now.
    m_port = std::move(port);
    m_path = QSerialPortInfo(*m_port).systemLocation();
    if (m_path.isEmpty())
        m_path = name;
    m_error.clear();
    m_builtIn = builtIn;
    m_cutter.clear();
    connect(m_port.get(), &QSerialPort::readyRead, this, &TagReader::readReceived);
    connect(m_port.get(), &QSerialPort::errorOccurred, this, &TagReader::portError);
    setState(builtIn ? State::Listening : State::InUse);
}

bool TagReader::open(const QString& port) {
    auto serial = openPort(port);
    if (!serial)
        return false;
    use(std::move(serial), port, false);
    return true;
}

bool TagReader::openFirst(bool includeBuiltIn) {
    const QList<Port> ports = portsInProbeOrder();
    QString error;
    for (const Port& port : ports) {
        if (port.builtIn && !includeBuiltIn)
            continue;
        if (auto serial = openPort(port.path)) {
            use(std::move(serial), port.path, port.builtIn);
            return true;
        }
        error = u"%1: %2"_s.arg(port.path, m_error);
    }
    m_error = error.isEmpty() ? u"no serial port found"_s : error;
    return false;
}

bool TagReader::openForProgram(const QString& requested) {
    m_requested = requested;
    const bool opened = requested.isEmpty() ? openFirst(true) : open(requested);
    announce();
    return opened;
}

void TagReader::keepLooking(bool on) {
    m_keepLooking = on;
    announce();
}

void TagReader::lookAgain() {
    switch (m_state) {
    case State::InUse:
        break;
    case State::Listening:
        // A USB port that appeared is more likely the reader than a built-in port that has
        // said nothing; the built-in one closes when the USB one opens.
        openFirst(false);
        break;
    case State::None:
    case State::Lost:
        if (!m_requested.isEmpty())
            open(m_requested);
        else
            // A built-in port would always open and end the search for a USB reader that
            // was unplugged; it is taken again only when the lost reader was on one.
            openFirst(m_state == State::None || m_builtIn);
        break;
    }
    announce();
}

bool TagReader::isOpen() const {
    return m_port && m_port->isOpen();
}

QString TagReader::statusText() const {
    switch (m_state) {
    case State::InUse:
        return u"Tag reader in use on %1"_s.arg(m_path);
    case State::Listening:
        return u"Listening on %1, no tag reader heard yet: scan a tag or type the IDs"_s.arg(
            m_path);
    case State::Lost:
        return m_keepLooking
                   ? u"Tag reader on %1 lost, trying again: type the IDs meanwhile"_s.arg(m_path)
                   : u"Tag reader on %1 lost: type the IDs"_s.arg(m_path);
    case State::None:
        break;
    }
    if (!m_requested.isEmpty())
        return u"No tag reader on %1 (%2): type the IDs"_s.arg(m_requested, m_error);
    if (!m_error.isEmpty())
        return u"No tag reader (%1): type the IDs"_s.arg(m_error);
    return u"No tag reader: type the IDs"_s;
}

void TagReader::setState(State state) {
    m_state = state;
    announce();
}

void TagReader::announce() {
    const bool look = m_keepLooking && m_state != State::InUse;
    if (look && !m_lookAgain.isActive())
        m_lookAgain.start();
    else if (!look)
        m_lookAgain.stop();
    const QString text = statusText();
    if (text == m_shownText)
        return;
    m_shownText = text;
    emit stateChanged();
}

void TagReader::readReceived() {
    const QByteArray received = m_port->readAll();
    if (m_state == State::Listening && !received.isEmpty())
        setState(State::InUse);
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
    setState(State::Lost);
    emit portLost(m_path);
}
