#pragma once

#include "ui/Prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

// A Prompter for tests: records every message and prompt, and answers from a script.
// With no scripted answer left it gives the message's default button (or the offered text).
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        QString title;
        QString text;
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
        Answer defaultAnswer = Answer::Ok;
        bool isPrompt = false;
    };

    void queueAnswer(Answer answer) { m_answers.enqueue(answer); }
    void queueText(const QString& text) { m_texts.enqueue(text); }

    Answer message(const QString& title, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override;
    QString promptText(const QString& title, const QString& text, const QString& offered) override;
    // Recorded with the actions as its text, one a line; answered from queueChoice, else -1.
    int choose(const QString& title, const QString& text, const QStringList& actions) override;
    void queueChoice(int index) { m_choices.enqueue(index); }
    void setBusy(bool busy) override;

    const QList<Shown>& shown() const { return m_shown; }
    const Shown& last() const { return m_shown.last(); }
    QStringList titles() const;
    int busyDepth() const { return m_busyDepth; }
    int pendingAnswers() const { return int(m_answers.size() + m_texts.size() + m_choices.size()); }
    void clear() {
        m_shown.clear();
        m_answers.clear();
        m_texts.clear();
        m_choices.clear();
    }

private:
    QList<Shown> m_shown;
    QQueue<Answer> m_answers;
    QQueue<QString> m_texts;
    QQueue<int> m_choices;
    int m_busyDepth = 0;
};
