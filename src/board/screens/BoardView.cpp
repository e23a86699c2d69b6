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
    ColumnCount
};
constexpr int headingRow = 0;
constexpr int subHeadingRow = 1;
constexpr int topLineRow = 2;
constexpr int firstBoardRow = 3;
constexpr int bottomLineRow = firstBoardRow + MatingBoard::rowCount;
constexpr int averageRow = bottomLineRow + 1;

QString indexed(const char* name, int r) {
    return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(r);
}

QLabel* heading(const QString& text, const QString& toolTip, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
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
    grid->addWidget(heading(QStringLiteral("Released"), {}, this), headingRow, ColReleaseF, 1, 2);
    grid->addWidget(heading(QStringLiteral("Fem."),
                            QStringLiteral("Check box to indicate female was released post-spawn"),
                            this),
                    subHeadingRow, ColReleaseF);
    grid->addWidget(heading(QStringLiteral("Male"),
                            QStringLiteral("Check box to indicate male was released post-spawn"),
                            this),
                    subHeadingRow, ColReleaseM);
    grid->addWidget(line(this), topLineRow, 0, 1, ColumnCount);
    grid->addWidget(line(this), bottomLineRow, 0, 1, ColumnCount);

    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        buildRow(r);
        const RowWidgets& w = m_rows.at(size_t(r));
        const int gridRow = firstBoardRow + r;
        grid->addWidget(w.lblFem, gridRow, ColFamily);
        grid->addWidget(w.txtFem, gridRow, ColFemale);
        grid->addWidget(w.lblMale, gridRow, ColMaleNumber);
        grid->addWidget(w.txtMale, gridRow, ColMale);
        grid->addWidget(w.txtPShare, gridRow, ColRelatedness);
        grid->addWidget(w.cmdComment, gridRow, ColComment);
        grid->addWidget(w.imgFlag, gridRow, ColFlag, Qt::AlignCenter);
        grid->addWidget(w.chkSpawned, gridRow, ColMated, Qt::AlignCenter);
        grid->addWidget(w.chkReleaseF, gridRow, ColReleaseF, Qt::AlignCenter);
        grid->addWidget(w.chkReleaseM, gridRow, ColReleaseM, Qt::AlignCenter);
        // Hidden rows keep their place, so the board does not jump as rows come and go.
        grid->setRowMinimumHeight(gridRow, w.txtFem->sizeHint().height());
    }

    // Over the first rows while none is in use, so that a new operator sees where to begin.
    m_lblEmptyBoard = new QLabel(QStringLiteral("No pairs yet: scan or type the candidates' tags "
                                                "after pressing Add Mating Individuals."),
                                 this);
    m_lblEmptyBoard->setObjectName(QStringLiteral("lblEmptyBoard"));
    m_lblEmptyBoard->setAlignment(Qt::AlignCenter);
    m_lblEmptyBoard->setEnabled(false);
    grid->addWidget(m_lblEmptyBoard, firstBoardRow, 0, 3, ColumnCount);

    m_lblAvgPShare = heading(QStringLiteral("Average"),
                             QStringLiteral("Average proportion of shared alleles between all "
                                            "spawning pairs (0 = no shared alleles, 1 = all "
                                            "alleles shared)"),
                             this);
    m_lblAvgPShare->setObjectName(QStringLiteral("lblAvgPShare"));
    m_lblAvgPShare->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_txtAvgPShare = lockedBox(QStringLiteral("txtAvgPShare"),
                               QStringLiteral("Mean genetic relatedness of all mating pairs (0 = "
                                              "low, 1 = high)"),
                               70, this);
    grid->addWidget(m_lblAvgPShare, averageRow, ColMale);
    grid->addWidget(m_txtAvgPShare, averageRow, ColRelatedness);
    grid->setRowMinimumHeight(averageRow, m_txtAvgPShare->sizeHint().height());
    grid->setRowStretch(averageRow + 1, 1);
    grid->setColumnStretch(ColFemale, 2);
    grid->setColumnStretch(ColMale, 2);
    grid->setColumnStretch(ColRelatedness, 1);

    connect(&m_board, &MatingBoard::rowChanged, this, &BoardView::refreshRow);
    connect(&m_board, &MatingBoard::boardFieldsChanged, this, &BoardView::refreshBoardFields);
    for (int r = 0; r < MatingBoard::rowCount; ++r)
        refreshRow(r);
    refreshBoardFields();
}

void BoardView::buildRow(int r) {
    RowWidgets& w = m_rows.at(size_t(r));
    w.lblFem = new QLabel(this);
    w.lblFem->setObjectName(indexed("lblFem", r));
    w.lblFem->setToolTip(QStringLiteral("Family ID of mating pair"));
    w.lblFem->setAlignment(Qt::AlignCenter);
    w.lblFem->setMinimumWidth(60);
    w.txtFem = lockedBox(indexed("txtFem", r), QStringLiteral("Unique identifier of mating female"),
                         130, this);
    w.lblMale = new QLabel(this);
    w.lblMale->setObjectName(indexed("lblMale", r));
    w.lblMale->setToolTip(
        QStringLiteral("Number of male referring to order that male was entered on input form"));
    w.lblMale->setAlignment(Qt::AlignCenter);
    w.lblMale->setMinimumWidth(20);
    w.txtMale = lockedBox(indexed("txtMale", r), QStringLiteral("Unique identifier of mating male"),
                          130, this);
    w.txtPShare = lockedBox(indexed("txtPShare", r),
                            QStringLiteral("Genetic relatedness between the mating pair (0 = low, "
                                           "1 = high)"),
                            70, this);
    w.cmdComment = new QPushButton(QStringLiteral("Add Comment"), this);
    w.cmdComment->setObjectName(indexed("cmdComment", r));
    w.cmdComment->setToolTip(QStringLiteral("Opens form to add a comment for that mating pair"));
    w.imgFlag = new QToolButton(this);
    w.imgFlag->setObjectName(indexed("imgFlag", r));
    w.imgFlag->setIcon(BoardStyle::flagIcon());
    w.imgFlag->setIconSize(QSize(18, 18));
    w.imgFlag->setFixedSize(w.txtFem->sizeHint().height(), w.txtFem->sizeHint().height());
    w.imgFlag->setAutoRaise(true);
    w.imgFlag->setCursor(Qt::PointingHandCursor);
    w.imgFlag->setToolTip(QStringLiteral("A flag indicating that something could be wrong with "
                                         "this mating pair; Click to display concerns"));
    w.chkSpawned = new QCheckBox(this);
    w.chkSpawned->setObjectName(indexed("chkSpawned", r));
    w.chkSpawned->setToolTip(
        QStringLiteral("Check box to highlight pairs that have already been mated"));
    w.chkReleaseF = new QCheckBox(this);
    w.chkReleaseF->setObjectName(indexed("chkReleaseF", r));
    w.chkReleaseF->setToolTip(
        QStringLiteral("Check box to indicate female was released into the wild post-mating"));
    w.chkReleaseM = new QCheckBox(this);
    w.chkReleaseM->setObjectName(indexed("chkReleaseM", r));
    w.chkReleaseM->setToolTip(
        QStringLiteral("Check box to indicate male was released into the wild post-mating"));

    connect(w.chkSpawned, &QCheckBox::toggled, this,
            [this, r](bool on) { m_board.setMated(r, on); });
    connect(w.chkReleaseF, &QCheckBox::toggled, this,
            [this, r](bool on) { m_board.setReleasedFemale(r, on); });
    connect(w.chkReleaseM, &QCheckBox::toggled, this,
            [this, r](bool on) { m_board.setReleasedMale(r, on); });
    connect(w.cmdComment, &QPushButton::clicked, this, [this, r] { openComment(r); });
    connect(w.imgFlag, &QToolButton::clicked, this, [this, r] { showFlags(r); });
}

void BoardView::refreshRow(int r) {
    const BoardRow& row = m_board.row(r);
    const RowWidgets& w = m_rows.at(size_t(r));
    w.lblFem->setText(row.familyId);
    w.txtFem->setText(row.shown.femaleId);
    w.lblMale->setText(row.maleNumber);
    w.txtMale->setText(row.shown.maleId);
    w.txtPShare->setText(row.shown.relatedness);
    w.txtFem->setCursorPosition(0);
    w.txtMale->setCursorPosition(0);
    BoardStyle::setBoxColour(w.txtFem, m_board.femaleColour(r));
    BoardStyle::setBoxColour(w.txtMale, m_board.maleColour(r));
    BoardStyle::setBoxColour(w.txtPShare, m_board.relatednessColour(r));
    {
        const QSignalBlocker b1(w.chkSpawned);
        const QSignalBlocker b2(w.chkReleaseF);
        const QSignalBlocker b3(w.chkReleaseM);
        w.chkSpawned->setChecked(row.mated);
        w.chkReleaseF->setChecked(row.releasedFemale);
        w.chkReleaseM->setChecked(row.releasedMale);
    }
    for (QWidget* widget :
         std::initializer_list<QWidget*>{w.lblFem, w.txtFem, w.lblMale, w.txtMale, w.txtPShare,
                                         w.cmdComment, w.chkSpawned, w.chkReleaseF, w.chkReleaseM})
        widget->setVisible(row.inUse);
    w.imgFlag->setVisible(row.inUse && !row.flagText.isEmpty());
    refreshEmptyHint();
}

void BoardView::refreshBoardFields() {
    m_txtAvgPShare->setText(m_board.averageRelatedness());
    m_txtAvgPShare->setVisible(m_board.averageShown());
    m_lblAvgPShare->setVisible(m_board.averageShown());
    refreshEmptyHint();
}

void BoardView::refreshEmptyHint() {
    m_lblEmptyBoard->setVisible(m_board.rowsInUse() == 0);
}

void BoardView::openComment(int r) {
    m_board.setCommentRow(r);
    CommentDialog dialog(m_board.loadComment(), m_prompter, window());
    dialog.exec();
    if (const auto& edit = dialog.result()) {
        if (edit->action == CommentEdit::Action::Add)
            m_board.addComment(edit->text);
        else
            m_board.removeComment();
    }
}

void BoardView::showFlags(int r) {
    m_prompter.message(QStringLiteral("Mating Flags"), m_board.row(r).flagText,
                       Prompter::Icon::Exclamation, Prompter::Buttons::Ok, Prompter::Answer::Ok);
}
