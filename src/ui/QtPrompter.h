#pragma once

#include "ui/Prompter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The real Prompter: QMessageBox and QInputDialog, parented to the active screen.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr)
        : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    // While `ending` says the program is being ended (a logout), nothing is shown: every box
    // gives the answer of one closed unanswered, so no new window holds the ending up.
    void setEnding(std::function<bool()> ending) { m_ending = std::move(ending); }

    Answer message(const QString& title, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    QString promptText(const QString& title, const QString& text, const QString& offered) override;
    int choose(const QString& title, const QString& text, const QStringList& actions) override;
    void setBusy(bool busy) override;

private:
    QWidget* parentWidget() const;

    QPointer<QWidget> m_parent;
    std::function<bool()> m_ending;
    int m_busyDepth = 0;
};
