#pragma once

#include "ui/Prompter.h"

#include <QStringList>

// A command has nobody to ask: every question gets its default answer, a text prompt is
// cancelled, and the messages are kept so that a failure can name its cause.
class UnattendedPrompter final : public Prompter {
public:
    Answer message(const QString& title, const QString& text, Icon, Buttons,
                   Answer defaultAnswer) override {
        m_titles << title;
        m_texts << text;
        return defaultAnswer;
    }
    QString promptText(const QString&, const QString&, const QString&) override { return {}; }
    void setBusy(bool) override {}

    // The first message's text on one line, or nothing.
    QString firstText() const {
        return m_texts.isEmpty() ? QString() : QString(m_texts.first()).replace(u'\n', u' ');
    }
    // The last message as "title: text" on one line, or nothing.
    QString lastMessage() const {
        return m_texts.isEmpty()
                   ? QString()
                   : (m_titles.last() + QStringLiteral(": ") + m_texts.last()).simplified();
    }

private:
    QStringList m_titles;
    QStringList m_texts;
};
