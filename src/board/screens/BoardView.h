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
        QLabel* familyIdLabel = nullptr;
        QLineEdit* femaleEdit = nullptr;
        QLabel* maleNumberLabel = nullptr;
        QLineEdit* maleEdit = nullptr;
        QLineEdit* relatednessEdit = nullptr;
        QPushButton* commentButton = nullptr;
        QToolButton* flagButton = nullptr;
        QCheckBox* matedCheck = nullptr;
        QCheckBox* releaseFemaleCheck = nullptr;
        QCheckBox* releaseMaleCheck = nullptr;
    };

    void buildRow(int r);
    void refreshRow(int r);
    void refreshBoardFields();
    void refreshEmptyHint();

    MatingBoard& m_board;
    Prompter& m_prompter;
    std::array<RowWidgets, 10> m_rows;
    QLineEdit* m_averageRelatednessEdit = nullptr;
    QLabel* m_averageRelatednessLabel = nullptr;
    QLabel* m_emptyBoardLabel = nullptr; // what to do while no row is in use
};
