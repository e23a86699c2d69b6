#pragma once

#include <QWidget>

#include <array>

class MatingBoard;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The mating board as the main screen shows it: headings, ten rows of controls and the average.
// It shows the state of a MatingBoard and forwards the operator's marks, comments and flag
// clicks to it; it holds no state of its own.
class BoardView : public QWidget {
    Q_OBJECT
public:
    BoardView(MatingBoard& board, Prompter& prompter, QWidget* parent = nullptr);

    // Opens the Add Comment dialog for row r, as the row's Add Comment button does.
    void openComment(int r);
    // Shows the warnings of row r, as a click on its flag does.
    void showFlags(int r);

private:
    struct RowWidgets {
        QLabel* lblFem = nullptr;
        QLineEdit* txtFem = nullptr;
        QLabel* lblMale = nullptr;
        QLineEdit* txtMale = nullptr;
        QLineEdit* txtPShare = nullptr;
        QPushButton* cmdComment = nullptr;
        QToolButton* imgFlag = nullptr;
        QCheckBox* chkSpawned = nullptr;
        QCheckBox* chkReleaseF = nullptr;
        QCheckBox* chkReleaseM = nullptr;
    };

    void buildRow(int r);
    void refreshRow(int r);
    void refreshBoardFields();
    void refreshEmptyHint();

    MatingBoard& m_board;
    Prompter& m_prompter;
    std::array<RowWidgets, 10> m_rows;
    QLineEdit* m_txtAvgPShare = nullptr;
    QLabel* m_lblAvgPShare = nullptr;
    QLabel* m_lblEmptyBoard = nullptr; // what to do while no row is in use
};
