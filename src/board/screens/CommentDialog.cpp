/*
 * Builds a modal dialog that edits one comment and stores the operator's choice in m_result before
 * accepting. Add Comment refuses an empty text through the Prompter and keeps the dialog open.
 * Remove Comment records a removal and accepts. Cancel rejects and leaves m_result unset, so
 * requestedEdit() then holds nothing.
 */
#include "board/screens/CommentDialog.h"

#include "board/screens/BoardStyle.h"
#include "ui/Prompter.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The window flags keep only a title bar and a close box. Closing through the box rejects, as
// Cancel does, so m_result stays unset.
CommentDialog::CommentDialog(const QString& comment, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_prompter(prompter)
    , m_commentEdit(new QPlainTextEdit(this))
    , m_removeCommentButton(new QPushButton(QStringLiteral("Remove Comment"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("Cancel"), this))
    , m_addCommentButton(new QPushButton(QStringLiteral("Add Comment"), this)) {
    setObjectName(QStringLiteral("commentDialog"));
    setWindowTitle(QStringLiteral("Add Comment"));
    setModal(true);

    m_commentEdit->setObjectName(QStringLiteral("commentEdit"));
    m_commentEdit->setToolTip(
        QStringLiteral("Comment to add to corresponding mating pair in the matings table"));
    // Tab moves focus on to the buttons instead of putting a tab character into the comment.
    m_commentEdit->setTabChangesFocus(true);
    m_removeCommentButton->setObjectName(QStringLiteral("removeCommentButton"));
    m_removeCommentButton->setToolTip(QStringLiteral(
        "Removes the comment from the corresponding mating pair in the matings table"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setToolTip(QStringLiteral(
        "Cancels adding a comment for the corresponding mating pair in the matings table"));
    m_addCommentButton->setObjectName(QStringLiteral("addCommentButton"));
    m_addCommentButton->setToolTip(
        QStringLiteral("Adds comment to corresponding mating pair in the matings table"));
    BoardStyle::setButtonColour(m_addCommentButton, BoardStyle::lightGreen());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_removeCommentButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_addCommentButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_commentEdit);
    layout->addLayout(buttons);
    resize(420, 200);

    connect(m_addCommentButton, &QPushButton::clicked, this, &CommentDialog::addComment);
    connect(m_removeCommentButton, &QPushButton::clicked, this, &CommentDialog::removeComment);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The existing comment fills the edit, so pressing Add Comment without changing it hands back
    // the same text.
    m_commentEdit->setPlainText(comment);
}

void CommentDialog::addComment() {
    const QString text = m_commentEdit->toPlainText();
    // Only a text with no characters at all is refused. A comment of spaces or newlines passes,
    // because the text is not trimmed.
    if (text.isEmpty()) {
        m_prompter.inform(QStringLiteral("No Comment"),
                          QStringLiteral("There is no comment to add.\n\nPlease either enter a "
                                         "comment or cancel the form."));
        m_commentEdit->setFocus();
        return;
    }
    m_result = CommentEdit{CommentEdit::Action::Add, text};
    accept();
}

void CommentDialog::removeComment() {
    // The removal carries an empty text whatever the edit held, and the edit is cleared to match.
    m_result = CommentEdit{CommentEdit::Action::Remove, QString()};
    m_commentEdit->clear();
    accept();
}
