#pragma once

#include "ui/Prompter.h"

#include <QPointer>
#include <QWidget>

// The real Prompter: QMessageBox and QInputDialog, parented to the active screen.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr)
        : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    Answer message(const QString& title, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    QString promptText(const QString& title, const QString& text, const QString& offered) override;
    void setBusy(bool busy) override;

private:
    QWidget* parentWidget() const;

    QPointer<QWidget> m_parent;
    int m_busyDepth = 0;
};
