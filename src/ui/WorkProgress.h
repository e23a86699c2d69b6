#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of long work with Cancel, as the screens show it: a window-modal progress dialog
// that appears only once the work has run `delay` milliseconds, and keeps the windows repainting.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, QString title, QString label);
    ~WorkProgress();

    void setDelay(int milliseconds) { m_delay = milliseconds; }

    // Before the work starts.
    void start();
    // From the work's progress callback: false when the operator pressed Cancel.
    bool report(qint64 done, qint64 total);
    // After the work: closes the dialog.
    void finish();

private:
    QWidget* m_parent;
    QString m_title;
    QString m_label;
    int m_delay = 500;
    QElapsedTimer m_timer;
    std::unique_ptr<QProgressDialog> m_progressDialog;
};
