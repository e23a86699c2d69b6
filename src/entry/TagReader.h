#pragma once

#include "entry/TagCutter.h"

#include <QList>
#include <QObject>
#include <QSerialPortInfo>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QSerialPort;

// The PIT-tag reader on a serial port at 9600 baud, 8 data bits, no parity, 1 stop bit. The
// characters that arrive are cut into tag texts (TagCutter), and each complete tag is offered
// to the taker, which by default takes every tag.
//
// A port that goes away while open (reader unplugged) is closed and reported once by
// portLost(); typed IDs work on without it. With keepLooking() on, the reader is then looked
// for again every two seconds until it opens, and a built-in port that has sent nothing gives
// way to a USB port that appears later. state() and statusText() say where the reader stands
// for every screen that shows it; stateChanged() follows each change.
class TagReader : public QObject {
    Q_OBJECT
public:
    // A serial port as the reader sees it: its path, and whether it is built into the machine
    // (no USB vendor identifier). A built-in port opens whether or not a reader is on it.
    struct Port {
        QString path;
        bool builtIn = false;
    };
    using PortLister = std::function<QList<Port>()>;

    enum class State {
        None,      // no port open
        Listening, // a built-in port found by probing is open but has sent nothing yet
        InUse,     // a reader's port is open
        Lost,      // the open port went away
    };

    static constexpr std::chrono::milliseconds lookAgainInterval{2000};

    explicit TagReader(QObject* parent = nullptr);
    ~TagReader() override;

    // The ports to try, as QSerialPortInfo lists them but USB ones (with a vendor ID) first.
    static QList<QSerialPortInfo> probeOrder();
    // The machine's ports as QSerialPortInfo lists them; the default port lister.
    static QList<Port> systemPorts();
    // Replaces the port listing used by probing (tests present pseudo-terminals as ports).
    void setPortLister(PortLister lister) { m_lister = std::move(lister); }

    // Opens the port named by a device path or a port name. False, with errorString(), when it
    // does not open.
    bool open(const QString& port);
    // The program's choice at start-up: `requested` alone when given, otherwise the first port
    // that opens, USB ones first. False when no port opened. Looking again later follows the
    // same choice.
    bool openForProgram(const QString& requested = {});
    // Whether a reader that is lost, not found, or only a silent built-in port, is looked for
    // again every lookAgainInterval.
    void keepLooking(bool on);

    bool isOpen() const;
    // The device path of the open port, or of the port that was lost; empty before a port opened.
    QString portPath() const { return m_path; }
    QString errorString() const { return m_error; }

    State state() const { return m_state; }
    // For the screens: the port in use, listening, lost and looked for again, or none.
    QString statusText() const;

    void setTaker(TagCutter::Taker take) { m_take = std::move(take); }
    // Tag texts dropped as serial noise since the reader was made.
    qint64 droppedTags() const { return m_cutter.dropped(); }

signals:
    // A tag text the taker took.
    void tagTaken(const QString& tagText);
    // The open port went away.
    void portLost(const QString& portPath);
    // state() or statusText() changed.
    void stateChanged();

private:
    std::unique_ptr<QSerialPort> openPort(const QString& port);
    void use(std::unique_ptr<QSerialPort> port, const QString& name, bool builtIn);
    bool openFirst(bool includeBuiltIn);
    QList<Port> portsInProbeOrder() const;
    void lookAgain();
    void setState(State state);
    void announce();
    void readReceived();
    void portError();

    std::unique_ptr<QSerialPort> m_port;
    TagCutter m_cutter;
    TagCutter::Taker m_take;
    PortLister m_lister;
    QTimer m_lookAgain;
    QString m_requested; // the port named at start-up; empty: probe
    QString m_path;
    QString m_error;
    bool m_builtIn = false; // the open (or lost) port is a built-in one found by probing
    bool m_keepLooking = false;
    State m_state = State::None;
    QString m_shownText; // statusText() as stateChanged() last announced it
};
