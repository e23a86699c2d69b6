#pragma once

#include "ui/Prompter.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// Hands each tag the reader cuts to the screen the operator is looking at: the Individual Input
// screen or the Plan the Spawn Day screen while it is shown, otherwise the main screen while it
// is shown. A tag is handed over on
// the next turn of the event loop, never from inside the reader's receive handler, and goes to
// the screen shown at that moment.
//
// While a message box or prompt of a screen is open (TagHoldingPrompter, or a Hold), a tag is
// taken but held, and handed over on the event loop's turn after the last box closed, so that a
// lookup is never entered again from inside its own message box. A newer tag replaces one that
// waits.
class TagRouter : public QObject {
    Q_OBJECT
public:
    enum class Screen { Input, Plan, Main };
    using IsShown = std::function<bool()>;
    using Deliver = std::function<void(const QString& tagText)>;

    explicit TagRouter(QObject* parent = nullptr);

    // Registers the screen that receives tags while `isShown` says it is shown. Empty functions
    // remove the screen.
    void setReceiver(Screen screen, IsShown isShown, Deliver deliver);

    // Offers a complete tag text. True when it was taken: a screen is shown or a box is open.
    // False otherwise; the reader then goes on looking.
    bool route(const QString& tagText);

    // Keeps tags from the screens while alive; the last one to end hands over a held tag.
    class Hold {
    public:
        explicit Hold(TagRouter& router);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        TagRouter& m_router;
    };

    bool isHolding() const { return m_holds > 0; }
    // The tag taken and not yet handed over.
    const std::optional<QString>& heldTag() const { return m_held; }

private:
    struct Receiver {
        IsShown isShown;
        Deliver deliver;
    };
    Receiver* shownReceiver();
    void releaseHeld();

    std::array<Receiver, 3> m_receivers;
    int m_holds = 0;
    std::optional<QString> m_held;
};

// A Prompter that holds the router's tags while it shows a box or a prompt, and otherwise passes
// everything to the Prompter it wraps. Give it to a screen whose boxes must not be interrupted by
// a scan.
class TagHoldingPrompter final : public Prompter {
public:
    TagHoldingPrompter(Prompter& inner, TagRouter& router)
        : m_inner(inner)
        , m_router(router) {}

    Answer message(const QString& title, const QString& text, Icon icon, Buttons buttons,
                   Answer defaultAnswer) override {
        TagRouter::Hold hold(m_router);
        return m_inner.message(title, text, icon, buttons, defaultAnswer);
    }
    QString promptText(const QString& title, const QString& text, const QString& offered) override {
        TagRouter::Hold hold(m_router);
        return m_inner.promptText(title, text, offered);
    }
    int choose(const QString& title, const QString& text, const QStringList& actions) override {
        TagRouter::Hold hold(m_router);
        return m_inner.choose(title, text, actions);
    }
    void setBusy(bool busy) override { m_inner.setBusy(busy); }

private:
    Prompter& m_inner;
    TagRouter& m_router;
};
