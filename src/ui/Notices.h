#pragma once

#include <QList>
#include <QString>

// What a rule has to tell the operator, without knowing who shows it: the screen that ran the
// rule shows each notice as a message box (a Prompter is a NoticeSink), a command keeps them and
// prints the one that explains its refusal.
//
// Texts use "\n" for a line break ("\n\n" for a blank line).
class NoticeSink {
public:
    enum class Icon { Information, Question, Exclamation, Critical, None };

    virtual ~NoticeSink() = default;
    virtual void notify(const QString& title, const QString& text, Icon icon) = 0;

    void inform(const QString& title, const QString& text, Icon icon = Icon::Information) {
        notify(title, text, icon);
    }
};

// The notices of one task, kept in order.
class NoticeList final : public NoticeSink {
public:
    struct Notice {
        QString title;
        QString text;
        Icon icon = Icon::Information;
    };

    void notify(const QString& title, const QString& text, Icon icon) override {
        m_notices.append({title, text, icon});
    }

    const QList<Notice>& notices() const { return m_notices; }
    bool isEmpty() const { return m_notices.isEmpty(); }
    // The first notice's text on one line, or nothing: the cause a refusal names.
    QString firstText() const {
        return m_notices.isEmpty() ? QString() : m_notices.first().text.simplified();
    }

private:
    QList<Notice> m_notices;
};
