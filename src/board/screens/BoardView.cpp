/*
 * Lays out the mating board as a grid of two heading rows, a line, one row of widgets per board
 * row, a second line and the average relatedness. Every shown value comes from MatingBoard: its
 * rowChanged signal redraws one row, and boardFieldsChanged redraws the average. The constructor
 * calls both refreshes once so that the first view matches the board. The operator's check box
 * toggles and comment edits go straight to the board, which then signals back; refreshRow blocks
 * the check boxes' signals while writing them, so this round trip ends there.
 */
#include "board/screens/BoardView.h"

#include "board/MatingBoard.h"
#include "board/screens/BoardStyle.h"
#include "board/screens/CommentDialog.h"
#include "ui/Prompter.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Grid columns, left to right.
enum Column {
    ColFamily,
    ColFemale,
    ColMaleNumber,
    ColMale,
    ColRelatedness,
    ColComment,
    ColFlag,
    ColMated,
    ColReleaseF,
    ColReleaseM,
    // ColumnCount stays last, so it equals the number of columns and serves as the full-width span
    // of the lines and the empty hint.
    ColumnCount
};
constexpr int headingRow = 0;
constexpr int subHeadingRow = 1;
constexpr int topLineRow = 2;
constexpr int firstBoardRow = 3;
// For a rowCount of 10, board rows take grid rows 3 to 12, the bottom line row 13 and the average
// row 14.
constexpr int bottomLineRow = firstBoardRow + MatingBoard::rowCount;
constexpr int averageRow = bottomLineRow + 1;

// Gives each row's widgets a distinct object name such as "femaleEdit_3", so they can be found by
// name.
QString indexed(const char* name, int r) {
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(r);
}

QLabel* heading(const QString& text, const QString& toolTip, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // An empty tool tip leaves the heading without one.
    if (!toolTip.isEmpty())
        label->setToolTip(toolTip);
    return label;
}

QFrame* line(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// Read-only and out of the tab order: these boxes only show what MatingBoard holds and are never
// typed into.
QLineEdit* lockedBox(const QString& name, const QString& toolTip, int width, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setToolTip(toolTip);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(width);
    return box;
}

} // namespace

BoardView::BoardView(MatingBoard& board, Prompter& prompter, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_prompter(prompter) {
    setObjectName(QStringLiteral("boardView"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    grid->addWidget(heading(QStringLiteral("Family"), {}, this), headingRow, ColFamily);
    grid->addWidget(
        heading(QStringLiteral("Female"), QStringLiteral("Tag number of spawning female"), this),
        headingRow, ColFemale);
    // The Male heading spans the male number and the male tag columns.
    grid->addWidget(
        heading(QStringLiteral("Male"), QStringLiteral("Tag number of spawning male"), this),
        headingRow, ColMaleNumber, 1, 2);
    grid->addWidget(
        heading(QStringLiteral("Relatedness"),
                QStringLiteral("The proportion of shared alleles between the mating pair"), this),
        headingRow, ColRelatedness);
    grid->addWidget(heading(QStringLiteral("Flag"),
                            QStringLiteral("A flag indicating that something could be wrong with "
                                           "this mating pair"),
                            this),
                    headingRow, ColFlag);
    grid->addWidget(heading(QStringLiteral("Mated"),
                            QStringLiteral("Check box to highlight pairs that have already been "
                                           "spawned"),
                            this),
                    headingRow, ColMated);
    // Released spans both release columns in the heading row; "Fem." and "Male" stand under it in
    // the sub-heading row.
    grid->addWidget(heading(QStringLiteral("Released"), {}, this), headingRow, ColReleaseF, 1, 2);
    grid->addWidget(heading(QStringLiteral("Fem."),
                            QStringLiteral("Check box to indicate female was released post-spawn"),
                            this),
                    subHeadingRow, ColReleaseF);
    grid->addWidget(heading(QStringLiteral("Male"),
                            QStringLiteral("Check box to indicate male was released post-spawn"),
                            this),
                    subHeadingRow, ColReleaseM);
    // Both lines span every column of the grid.
    grid->addWidget(line(this), topLineRow, 0, 1, ColumnCount);
    grid->addWidget(line(this), bottomLineRow, 0, 1, ColumnCount);

    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        // Builds the row's widgets before they are placed, since the placing below reads them back
        // from m_rows.
        buildRow(r);
        const RowWidgets& w = m_rows.at(size_t(r));
        const int gridRow = firstBoardRow + r;
        grid->addWidget(w.familyIdLabel, gridRow, ColFamily);
        grid->addWidget(w.femaleEdit, gridRow, ColFemale);
        grid->addWidget(w.maleNumberLabel, gridRow, ColMaleNumber);
        grid->addWidget(w.maleEdit, gridRow, ColMale);
        grid->addWidget(w.relatednessEdit, gridRow, ColRelatedness);
        grid->addWidget(w.commentButton, gridRow, ColComment);
        grid->addWidget(w.flagButton, gridRow, ColFlag, Qt::AlignCenter);
        grid->addWidget(w.matedCheck, gridRow, ColMated, Qt::AlignCenter);
        grid->addWidget(w.releaseFemaleCheck, gridRow, ColReleaseF, Qt::AlignCenter);
        grid->addWidget(w.releaseMaleCheck, gridRow, ColReleaseM, Qt::AlignCenter);
        // Hidden rows keep their place, so the board does not jump as rows come and go.
        grid->setRowMinimumHeight(gridRow, w.femaleEdit->sizeHint().height());
    }

    // Over the first rows while none is in use, so that a new operator sees where to begin.
    m_emptyBoardLabel = new QLabel(QStringLiteral("No pairs yet: scan or type the candidates' tags "
                                                  "after pressing Add Mating Individuals."),
                                   this);
    m_emptyBoardLabel->setObjectName(QStringLiteral("emptyBoardLabel"));
    m_emptyBoardLabel->setAlignment(Qt::AlignCenter);
    // Disabled, so the hint draws in the style's greyed text.
    m_emptyBoardLabel->setEnabled(false);
    // The hint covers three board rows across every column; the widgets of unused rows are hidden,
    // so only the hint shows there.
    grid->addWidget(m_emptyBoardLabel, firstBoardRow, 0, 3, ColumnCount);

    m_averageRelatednessLabel =
        heading(QStringLiteral("Average"),
                QStringLiteral("Average proportion of shared alleles between all "
                               "spawning pairs (0 = no shared alleles, 1 = all "
                               "alleles shared)"),
                this);
    m_averageRelatednessLabel->setObjectName(QStringLiteral("averageRelatednessLabel"));
    m_averageRelatednessLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_averageRelatednessEdit =
        lockedBox(QStringLiteral("averageRelatednessEdit"),
                  QStringLiteral("Mean genetic relatedness of all mating pairs (0 = "
                                 "low, 1 = high)"),
                  70, this);
    grid->addWidget(m_averageRelatednessLabel, averageRow, ColMale);
    grid->addWidget(m_averageRelatednessEdit, averageRow, ColRelatedness);
    // Reserves the average row's height even while the average is hidden, so the layout does not
    // shift when it appears.
    grid->setRowMinimumHeight(averageRow, m_averageRelatednessEdit->sizeHint().height());
    // The row below the average takes all spare height, keeping the board packed at the top.
    grid->setRowStretch(averageRow + 1, 1);
    // Spare width goes 2 : 2 : 1 to the female, male and relatedness boxes; the other columns keep
    // their size hints.
    grid->setColumnStretch(ColFemale, 2);
    grid->setColumnStretch(ColMale, 2);
    grid->setColumnStretch(ColRelatedness, 1);

    connect(&m_board, &MatingBoard::rowChanged, this, &BoardView::refreshRow);
    connect(&m_board, &MatingBoard::boardFieldsChanged, this, &BoardView::refreshBoardFields);
    // The signals only report later changes, so the current board is drawn once here.
    for (int r = 0; r < MatingBoard::rowCount; ++r)
        refreshRow(r);
    refreshBoardFields();
}

void BoardView::buildRow(int r) {
    // Every widget is parented to the view, so Qt deletes it with the view; RowWidgets only holds
    // plain pointers.
    RowWidgets& w = m_rows.at(size_t(r));
    w.familyIdLabel = new QLabel(this);
    w.familyIdLabel->setObjectName(indexed("familyIdLabel", r));
    w.familyIdLabel->setToolTip(QStringLiteral("Family ID of mating pair"));
    w.familyIdLabel->setAlignment(Qt::AlignCenter);
    w.familyIdLabel->setMinimumWidth(60);
    w.femaleEdit = lockedBox(indexed("femaleEdit", r),
                             QStringLiteral("Unique identifier of mating female"), 130, this);
    w.maleNumberLabel = new QLabel(this);
    w.maleNumberLabel->setObjectName(indexed("maleNumberLabel", r));
    w.maleNumberLabel->setToolTip(
        QStringLiteral("Number of male referring to order that male was entered on input form"));
    w.maleNumberLabel->setAlignment(Qt::AlignCenter);
    w.maleNumberLabel->setMinimumWidth(20);
    w.maleEdit = lockedBox(indexed("maleEdit", r),
                           QStringLiteral("Unique identifier of mating male"), 130, this);
    w.relatednessEdit =
        lockedBox(indexed("relatednessEdit", r),
                  QStringLiteral("Genetic relatedness between the mating pair (0 = low, "
                                 "1 = high)"),
                  70, this);
    w.commentButton = new QPushButton(QStringLiteral("Add Comment"), this);
    w.commentButton->setObjectName(indexed("commentButton", r));
    w.commentButton->setToolTip(QStringLiteral("Opens form to add a comment for that mating pair"));
    w.flagButton = new QToolButton(this);
    w.flagButton->setObjectName(indexed("flagButton", r));
    w.flagButton->setIcon(BoardStyle::flagIcon());
    w.flagButton->setIconSize(QSize(18, 18));
    // A square button as tall as a tag box, so flagged rows are no taller than the others.
    w.flagButton->setFixedSize(w.femaleEdit->sizeHint().height(),
                               w.femaleEdit->sizeHint().height());
    w.flagButton->setAutoRaise(true);
    w.flagButton->setCursor(Qt::PointingHandCursor);
    w.flagButton->setToolTip(QStringLiteral("A flag indicating that something could be wrong with "
                                            "this mating pair; Click to display concerns"));
    w.matedCheck = new QCheckBox(this);
    w.matedCheck->setObjectName(indexed("matedCheck", r));
    w.matedCheck->setToolTip(
        QStringLiteral("Check box to highlight pairs that have already been mated"));
    w.releaseFemaleCheck = new QCheckBox(this);
    w.releaseFemaleCheck->setObjectName(indexed("releaseFemaleCheck", r));
    w.releaseFemaleCheck->setToolTip(
        QStringLiteral("Check box to indicate female was released into the wild post-mating"));
    w.releaseMaleCheck = new QCheckBox(this);
    w.releaseMaleCheck->setObjectName(indexed("releaseMaleCheck", r));
    w.releaseMaleCheck->setToolTip(
        QStringLiteral("Check box to indicate male was released into the wild post-mating"));

    // Each lambda captures its row index by value, so a toggle in row r changes row r on the
    // board.
    connect(w.matedCheck, &QCheckBox::toggled, this,
            [this, r](bool on) { m_board.setMated(r, on); });
    connect(w.releaseFemaleCheck, &QCheckBox::toggled, this,
            [this, r](bool on) { m_board.setReleasedFemale(r, on); });
    connect(w.releaseMaleCheck, &QCheckBox::toggled, this,
            [this, r](bool on) { m_board.setReleasedMale(r, on); });
    connect(w.commentButton, &QPushButton::clicked, this, [this, r] { openComment(r); });
    connect(w.flagButton, &QToolButton::clicked, this, [this, r] { showFlags(r); });
}

void BoardView::refreshRow(int r) {
    const BoardRow& row = m_board.row(r);
    const RowWidgets& w = m_rows.at(size_t(r));
    w.familyIdLabel->setText(row.familyId);
    w.femaleEdit->setText(row.shown.femaleId);
    w.maleNumberLabel->setText(row.maleNumber);
    w.maleEdit->setText(row.shown.maleId);
    w.relatednessEdit->setText(row.shown.relatedness);
    // setText leaves the cursor at the end; moving it back shows the start of a tag too long for
    // its box.
    w.femaleEdit->setCursorPosition(0);
    w.maleEdit->setCursorPosition(0);
    // The board decides each box's colour from its state; the view only applies it.
    BoardStyle::setBoxColour(w.femaleEdit, m_board.femaleColour(r));
    BoardStyle::setBoxColour(w.maleEdit, m_board.maleColour(r));
    BoardStyle::setBoxColour(w.relatednessEdit, m_board.relatednessColour(r));
    {
        // The blockers keep setChecked from emitting toggled, which would write the same marks
        // back to the board.
        const QSignalBlocker b1(w.matedCheck);
        const QSignalBlocker b2(w.releaseFemaleCheck);
        const QSignalBlocker b3(w.releaseMaleCheck);
        w.matedCheck->setChecked(row.mated);
        w.releaseFemaleCheck->setChecked(row.releasedFemale);
        w.releaseMaleCheck->setChecked(row.releasedMale);
    }
    // An unused row hides all its widgets but keeps its minimum height, so later rows do not move
    // up.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             w.familyIdLabel, w.femaleEdit, w.maleNumberLabel, w.maleEdit, w.relatednessEdit,
             w.commentButton, w.matedCheck, w.releaseFemaleCheck, w.releaseMaleCheck})
        widget->setVisible(row.inUse);
    // The flag shows only for a row in use that has warning text.
    w.flagButton->setVisible(row.inUse && !row.flagText.isEmpty());
    // Any row change can change how many rows are in use, so the hint is checked each time.
    refreshEmptyHint();
}

void BoardView::refreshBoardFields() {
    m_averageRelatednessEdit->setText(m_board.averageRelatedness());
    // The average box and its label are shown and hidden together.
    m_averageRelatednessEdit->setVisible(m_board.averageShown());
    m_averageRelatednessLabel->setVisible(m_board.averageShown());
    refreshEmptyHint();
}

void BoardView::refreshEmptyHint() {
    m_emptyBoardLabel->setVisible(m_board.rowsInUse() == 0);
}

void BoardView::openComment(int r) {
    // loadComment and the later add or remove take no row, so the row is chosen on the board
    // first.
    m_board.setCommentRow(r);
    CommentDialog dialog(m_board.loadComment(), m_prompter, window());
    dialog.exec();
    // No requested edit means the dialog closed without a change, and the board is left as it was.
    if (const auto& edit = dialog.requestedEdit()) {
        // Any action other than Add removes the row's comment.
        if (edit->action == CommentEdit::Action::Add)
            m_board.addComment(edit->text);
        else
            m_board.removeComment();
    }
}

void BoardView::showFlags(int r) {
    // Shows the row's flag text in a warning message with a single Ok button.
    m_prompter.message(QStringLiteral("Mating Flags"), m_board.row(r).flagText,
                       Prompter::Icon::Exclamation, Prompter::Buttons::Ok, Prompter::Answer::Ok);
}
