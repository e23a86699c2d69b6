#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `action` on the modal window of type T once it is shown, looking every 10 ms for up to
// five seconds. A single zero timer is not enough: work that repaints before a dialog opens (the
// start-up paints its status first) lets such a timer run before the dialog is there.
template <typename T>
void onNextModal(std::function<void(T*)> action, int attemptsLeft = 500) {
    QTimer::singleShot(10, [action, attemptsLeft] {
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            action(modal);
            return;
        }
        if (attemptsLeft > 0)
            onNextModal<T>(action, attemptsLeft - 1);
    });
}
