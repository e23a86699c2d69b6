#pragma once

#include <QDialog>

class MatingBoard;
class Prompter;
class QPlainTextEdit;
class QPushButton;

// The Add Comment dialog for the board row named by the board's comment row. It shows the row's
// comment on opening and changes it only through Add Comment or Remove Comment.
class frmComment : public QDialog {
    Q_OBJECT
public:
    frmComment(MatingBoard& board, Prompter& prompter, QWidget* parent = nullptr);

private:
    void addClicked();
    void removeClicked();

    MatingBoard& m_board;
    Prompter& m_prompter;
    QPlainTextEdit* m_txtComment;
    QPushButton* m_cmdRemove;
    QPushButton* m_cmdCancel;
    QPushButton* m_cmdAddComment;
};
