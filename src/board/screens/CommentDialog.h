#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class Prompter;
class QPlainTextEdit;
class QPushButton;

// What the operator chose in the Add Comment dialog.
struct CommentEdit {
    enum class Action { Add, Remove };
    Action action = Action::Add;
    QString text; // the comment to add
};

// The Add Comment dialog for one board row: shows the row's comment and hands back, through
// requestedEdit(), what Add Comment or Remove Comment asked for; Cancel and the close box give
// nothing.
class CommentDialog : public QDialog {
    Q_OBJECT
public:
    CommentDialog(const QString& comment, Prompter& prompter, QWidget* parent = nullptr);

    const std::optional<CommentEdit>& requestedEdit() const { return m_result; }

private:
    void addComment();
    void removeComment();

    Prompter& m_prompter;
    std::optional<CommentEdit> m_result;
    QPlainTextEdit* m_commentEdit;
    QPushButton* m_removeCommentButton;
    QPushButton* m_cancelButton;
    QPushButton* m_addCommentButton;
};
