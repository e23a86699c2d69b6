#include "ui/WorkProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

WorkProgress::WorkProgress(QWidget* parent, QString title, QString label)
    : m_parent(parent)
    , m_title(std::move(title))
    , m_label(std::move(label)) {}

WorkProgress::~WorkProgress() = default;

void WorkProgress::start() {
    m_dialog.reset();
    m_timer.start();
}

bool WorkProgress::report(qint64 done, qint64 total) {
    if (!m_dialog) {
        if (m_timer.elapsed() < m_delay || done >= total)
            return true;
        m_dialog =
            std::make_unique<QProgressDialog>(m_label, QStringLiteral("Cancel"), 0, 1000, m_parent);
        m_dialog->setObjectName(QStringLiteral("progressDialog"));
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    m_dialog->setValue(total > 0 ? int(done * 1000 / total) : 1000);
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void WorkProgress::finish() {
    m_dialog.reset();
}
