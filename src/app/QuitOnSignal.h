#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the program cleanly when the desktop session or a service manager sends SIGTERM or
// SIGINT (logging out, shutting down): the event loop quits and the windows close as at a normal
// exit, instead of the process dying in the middle of whatever it was doing. Nothing is pending
// at such a moment: a recording is one transaction, and settings are written atomically. Nothing
// is asked either: unrecorded Mated rows stay in the board's journal, which the next start offers
// back.
class QuitOnSignal : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

    // Whether a signal asked the program to end. A question that was open then was closed by the
    // ending, not answered.
    static bool requested();

private:
    static void handle(int signal);
    void quit();

    QSocketNotifier* m_notifier = nullptr;
};
