/*
 * Drives a progress dialog for long work. start drops any earlier dialog and restarts the timer.
 * report creates the dialog on its first call after the delay that still has work left, then
 * scales done/total onto 0..1000, lets events run, and answers whether Cancel is still unpressed.
 * finish destroys the dialog.
 */
#include "ui/WorkProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

WorkProgress::WorkProgress(QWidget* parent, QString title, QString label)
    : m_parent(parent)
    , m_title(std::move(title))
    , m_label(std::move(label)) {}

WorkProgress::~WorkProgress() = default;

void WorkProgress::start() {
    m_progressDialog.reset();
    m_timer.start();
}

bool WorkProgress::report(qint64 done, qint64 total) {
    if (!m_progressDialog) {
        // Work that ends before the delay never shows a dialog.
        if (m_timer.elapsed() < m_delay || done >= total)
            return true;
        m_progressDialog =
            std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancel"), 0, 1000, m_parent);
        m_progressDialog->setObjectName(QStringLiteral("progressDialog"));
        m_progressDialog->setWindowTitle(m_title);
        m_progressDialog->setWindowModality(Qt::WindowModal);
        m_progressDialog->setMinimumDuration(0);
        // With both off, reaching the maximum neither hides nor resets the dialog; it stays until
        // finish.
        m_progressDialog->setAutoClose(false);
        m_progressDialog->setAutoReset(false);
        m_progressDialog->show();
    }
    // For example, 250 of 1000 sets 250; a total of 0 shows the bar full.
    m_progressDialog->setValue(total > 0 ? int(done * 1000 / total) : 1000);
    QCoreApplication::processEvents();
    return !m_progressDialog->wasCanceled();
}

void WorkProgress::finish() {
    m_progressDialog.reset();
}
