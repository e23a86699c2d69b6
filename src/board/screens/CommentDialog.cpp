#include "board/screens/CommentDialog.h"

#include "board/screens/BoardStyle.h"
#include "ui/Prompter.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CommentDialog::CommentDialog(const QString& comment, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_prompter(prompter)
    , m_txtComment(new QPlainTextEdit(this))
    , m_cmdRemove(new QPushButton(QStringLiteral("Remove Comment"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_cmdAddComment(new QPushButton(QStringLiteral("Add Comment"), this)) {
    setObjectName(QStringLiteral("commentDialog"));
    setWindowTitle(QStringLiteral("Add Comment"));
    setModal(true);

    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    m_txtComment->setToolTip(
        QStringLiteral("Comment to add to corresponding mating pair in the matings table"));
    m_txtComment->setTabChangesFocus(true);
    m_cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    m_cmdRemove->setToolTip(QStringLiteral(
        "Removes the comment from the corresponding mating pair in the matings table"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setToolTip(QStringLiteral(
        "Cancels adding a comment for the corresponding mating pair in the matings table"));
    m_cmdAddComment->setObjectName(QStringLiteral("cmdAddComment"));
    m_cmdAddComment->setToolTip(
        QStringLiteral("Adds comment to corresponding mating pair in the matings table"));
    BoardStyle::setButtonColour(m_cmdAddComment, BoardStyle::lightGreen());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdRemove);
    buttons->addStretch();
    buttons->addWidget(m_cmdCancel);
    buttons->addWidget(m_cmdAddComment);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_txtComment);
    layout->addLayout(buttons);
    resize(420, 200);

    connect(m_cmdAddComment, &QPushButton::clicked, this, &CommentDialog::addClicked);
    connect(m_cmdRemove, &QPushButton::clicked, this, &CommentDialog::removeClicked);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_txtComment->setPlainText(comment);
}

void CommentDialog::addClicked() {
    const QString text = m_txtComment->toPlainText();
    if (text.isEmpty()) {
        m_prompter.inform(QStringLiteral("No Comment"),
                          QStringLiteral("There is no comment to add.\n\nPlease either enter a "
                                         "comment or cancel the form."));
        m_txtComment->setFocus();
        return;
    }
    m_result = CommentEdit{CommentEdit::Action::Add, text};
    accept();
}

void CommentDialog::removeClicked() {
    m_result = CommentEdit{CommentEdit::Action::Remove, QString()};
    m_txtComment->clear();
    accept();
}
