/*
 * Shows the Prompter's boxes, prompts and busy pointer with Qt dialogs. Each dialog first asks the
 * m_ending callback, when one is set. Once it reports true, no dialog is shown and the answer that
 * commits to nothing is returned. Dialogs are parented to the current modal dialog or active
 * window, else m_parent. setBusy keeps a nesting depth so that only the outermost call changes the
 * override cursor.
 */
#include "ui/QtPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Exclamation becomes Qt's Warning. The trailing return only serves values outside the enum.
QMessageBox::Icon toQt(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::None:
        return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toQt(Prompter::Answer answer) {
    switch (answer) {
    case Prompter::Answer::Ok:
        return QMessageBox::Ok;
    case Prompter::Answer::Yes:
        return QMessageBox::Yes;
    case Prompter::Answer::No:
        return QMessageBox::No;
    case Prompter::Answer::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::NoButton;
}

QMessageBox::StandardButtons toQt(Prompter::Buttons buttons) {
    switch (buttons) {
    case Prompter::Buttons::Ok:
        return QMessageBox::Ok;
    case Prompter::Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// A box closed without a button (by the program ending) commits to nothing: Cancel where it is
// offered, else No, else the plain acknowledgement.
Prompter::Answer unanswered(Prompter::Buttons buttons) {
    switch (buttons) {
    case Prompter::Buttons::OkCancel:
    case Prompter::Buttons::YesNoCancel:
        return Prompter::Answer::Cancel;
    case Prompter::Buttons::YesNo:
        return Prompter::Answer::No;
    case Prompter::Buttons::Ok:
        break;
    }
    return Prompter::Answer::Ok;
}

} // namespace

// Prefers the open modal dialog, then the active window, and falls back to m_parent only when
// neither exists.
QWidget* QtPrompter::parentWidget() const {
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_parent;
}

Prompter::Answer QtPrompter::message(const QString& title, const QString& text, Icon icon,
                                     Buttons buttons, Answer defaultAnswer) {
    if (m_ending && m_ending())
        return unanswered(buttons);
    QMessageBox box(toQt(icon), title, text, toQt(buttons), parentWidget());
    box.setDefaultButton(toQt(defaultAnswer));
    // A busy pointer must not hide the arrow while the operator answers.
    const bool wasBusy = m_busyDepth > 0;
    // Only one override cursor is lifted and put back, whatever the depth, because setBusy pushes
    // just one cursor for the whole nesting.
    if (wasBusy)
        QApplication::restoreOverrideCursor();
    const int pressed = box.exec();
    if (wasBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // exec returns the standard button pressed. Any other value, such as a box closed without a
    // button, falls through to unanswered.
    switch (pressed) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return unanswered(buttons);
    }
}

QString QtPrompter::promptText(const QString& title, const QString& text, const QString& offered) {
    if (m_ending && m_ending())
        return {};
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parentWidget(), title, text, QLineEdit::Normal, offered, &ok);
    // Cancel and an accepted empty answer both come back as an empty text.
    return ok ? answer : QString();
}

int QtPrompter::choose(const QString& title, const QString& text, const QStringList& actions) {
    if (m_ending && m_ending())
        return -1;
    // The standard Cancel button exists only to serve as the Escape button. It is not in buttons,
    // so clicking it or pressing Escape makes indexOf give -1.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Cancel, parentWidget());
    QList<QAbstractButton*> buttons;
    for (const QString& action : actions)
        buttons << box.addButton(action, QMessageBox::AcceptRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

// The depth counts nested BusyGuards. Two guards give depth 2, and the cursor returns only when
// the second one ends. A false at depth 0 is ignored, so an unmatched call cannot remove a cursor
// it never set.
void QtPrompter::setBusy(bool busy) {
    if (busy) {
        if (m_busyDepth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0) {
        if (--m_busyDepth == 0)
            QApplication::restoreOverrideCursor();
    }
}
