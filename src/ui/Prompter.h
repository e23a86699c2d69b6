#pragma once

#include "ui/Notices.h"

#include <QString>
#include <QStringList>

// Every message box, question, text prompt and busy pointer of the program goes through this
// interface. Screens and rules get a Prompter handed in; the real one shows Qt dialogs, tests
// install a scripted one that records what was shown and gives the next answer.
//
// Message texts use "\n" for a line break ("\n\n" for a blank line).
class Prompter : public NoticeSink {
public:
    enum class Buttons { Ok, YesNo, OkCancel, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    // A message box. Returns the button pressed (Ok for a plain notice).
    virtual Answer message(const QString& title, const QString& text, Icon icon, Buttons buttons,
                           Answer defaultAnswer) = 0;

    // A modal text prompt with an offered answer; cancelling gives an empty text.
    virtual QString promptText(const QString& title, const QString& text,
                               const QString& offered) = 0;

    // A question answered by one of several actions, a button each, the first the default.
    // Returns the chosen action's index, or -1 when the box was closed without one (Escape).
    // Nobody to ask: -1.
    virtual int choose(const QString& title, const QString& text, const QStringList& actions) {
        (void)title, (void)text, (void)actions;
        return -1;
    }

    // The busy (hourglass) pointer for long work.
    virtual void setBusy(bool busy) = 0;

    // A notice is a message box with an OK button.
    void notify(const QString& title, const QString& text, Icon icon) override {
        message(title, text, icon, Buttons::Ok, Answer::Ok);
    }

    // Shorthands for the common shapes.
    // Yes/No question; true when the answer is Yes.
    bool askYesNo(const QString& title, const QString& text, Answer defaultAnswer = Answer::Yes,
                  Icon icon = Icon::Question) {
        return message(title, text, icon, Buttons::YesNo, defaultAnswer) == Answer::Yes;
    }
};

// Shows the busy pointer for the lifetime of the guard.
class BusyGuard {
public:
    explicit BusyGuard(Prompter& prompter)
        : m_prompter(prompter) {
        m_prompter.setBusy(true);
    }
    ~BusyGuard() { m_prompter.setBusy(false); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    Prompter& m_prompter;
};
