/*
 * Builds a dialog that gathers ripe female and male IDs into two text lists, typed in, picked from
 * a filtered candidate table or scanned as tags through a TagRouter. load() must run first: it
 * opens the screen's own database connection, reads the candidates and fills the population and
 * cohort filters. showCandidates keeps m_shown in step with the candidate table's rows, which
 * addPicked indexes. plan() turns the two lists, the chosen design and the avoid checkboxes into a
 * SpawnDayRequest for SpawnDayPlanner and keeps the result in m_plan. showPlan draws m_plan, and
 * printSheet and sendToBoard both work from it.
 */
#include "entry/screens/SpawnDayPlanDialog.h"

#include "board/MatingBoard.h"
#include "board/screens/ReportDialog.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/ProceedAction.h"
#include "entry/TagRouter.h"
#include "entry/TagText.h"
#include "pairing/MatingDesign.h"
#include "ui/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Shared by the window title and the prompts that plan() raises.
const QString title = u"Plan the Spawn Day"_s;

// Every table built here is read-only, selects whole rows, hides row numbers and stretches its
// last column; it starts with no rows, so callers set the row count before filling it.
QTableWidget* table(const QString& name, const QStringList& headers, QWidget* parent) {
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->hide();
    return t;
}

// The row must already exist; each cell gets a fresh item, and the table takes ownership of it and
// drops whatever item was there before.
void setRow(QTableWidget* t, int r, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        t->setItem(r, c, new QTableWidgetItem(cells.at(c)));
}

} // namespace

SpawnDayPlanDialog::SpawnDayPlanDialog(const Context& context, QWidget* parent)
    : QDialog(parent)
    , m_context(context) {
    setObjectName(u"SpawnDayPlanDialog"_s);
    setWindowTitle(title);

    // The ripe animals: typed, pasted or scanned one a line, or picked from the table.
    auto* animals = new QGroupBox(u"Ripe Animals"_s, this);
    m_femaleIds = new QPlainTextEdit(animals);
    m_femaleIds->setObjectName(u"femaleIdsEdit"_s);
    m_femaleIds->setPlaceholderText(u"Female IDs, one a line"_s);
    m_maleIds = new QPlainTextEdit(animals);
    m_maleIds->setObjectName(u"maleIdsEdit"_s);
    m_maleIds->setPlaceholderText(u"Male IDs, one a line"_s);
    auto* idBoxes = new QHBoxLayout;
    idBoxes->addWidget(m_femaleIds);
    idBoxes->addWidget(m_maleIds);

    m_sexFilter = new QComboBox(animals);
    m_sexFilter->setObjectName(u"sexFilter"_s);
    // Index 0 stands for no filter; showCandidates only filters on entries above index 0.
    m_sexFilter->addItems({u"Any sex"_s, u"Female"_s, u"Male"_s});
    m_populationFilter = new QComboBox(animals);
    m_populationFilter->setObjectName(u"populationFilter"_s);
    // The population and cohort combos stay empty until load() fills them, with their "Any"
    // entries at index 0.
    m_cohortFilter = new QComboBox(animals);
    m_cohortFilter->setObjectName(u"cohortFilter"_s);
    m_withoutFlag = new QCheckBox(u"No flag"_s, animals);
    m_withoutFlag->setObjectName(u"withoutFlagCheck"_s);
    auto* filters = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_sexFilter, m_populationFilter,
                                                      m_cohortFilter, m_withoutFlag})
        filters->addWidget(w);
    m_candidateTable = table(u"candidateTable"_s,
                             {u"ID"_s, u"Sex"_s, u"Population"_s, u"Cohort"_s, u"Flag"_s}, animals);
    auto* addFemales = new QPushButton(u"Add as &Females"_s, animals);
    addFemales->setObjectName(u"addFemalesButton"_s);
    auto* addMales = new QPushButton(u"Add as &Males"_s, animals);
    addMales->setObjectName(u"addMalesButton"_s);
    auto* addButtons = new QHBoxLayout;
    addButtons->addWidget(addFemales);
    addButtons->addWidget(addMales);
    auto* animalsLayout = new QVBoxLayout(animals);
    animalsLayout->addLayout(idBoxes);
    animalsLayout->addLayout(filters);
    animalsLayout->addWidget(m_candidateTable);
    animalsLayout->addLayout(addButtons);

    // The design and the warnings to avoid.
    auto* choices = new QGroupBox(u"Plan"_s, this);
    m_design = new QComboBox(choices);
    m_design->setObjectName(u"designCombo"_s);
    // The combo's index is the index MatingDesign::byIndex takes, which plan() relies on, so the
    // items must keep this order.
    for (int i = 0; i < MatingDesign::count; ++i)
        m_design->addItem(MatingDesign::byIndex(i).name());
    m_avoidEarlierMates = new QCheckBox(u"Earlier mates"_s, choices);
    m_avoidEarlierMates->setObjectName(u"avoidEarlierMatesCheck"_s);
    m_avoidThreshold = new QCheckBox(u"Over the threshold"_s, choices);
    m_avoidThreshold->setObjectName(u"avoidThresholdCheck"_s);
    m_avoidPopulation = new QCheckBox(u"Different populations"_s, choices);
    m_avoidPopulation->setObjectName(u"avoidPopulationCheck"_s);
    m_avoidCohort = new QCheckBox(u"Different cohorts"_s, choices);
    m_avoidCohort->setObjectName(u"avoidCohortCheck"_s);
    auto* avoid = new QVBoxLayout;
    for (QCheckBox* c : {m_avoidEarlierMates, m_avoidThreshold, m_avoidPopulation, m_avoidCohort})
        avoid->addWidget(c);
    auto* planButton = new QPushButton(u"&Plan"_s, choices);
    planButton->setObjectName(u"planButton"_s);
    auto* choicesLayout = new QFormLayout(choices);
    choicesLayout->addRow(u"Design"_s, m_design);
    choicesLayout->addRow(u"Avoid"_s, avoid);
    choicesLayout->addRow(planButton);

    m_planTable =
        table(u"planTable"_s, {u"Group"_s, u"Female"_s, u"Male"_s, u"Relatedness"_s, u"Warnings"_s},
              this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(u"summaryLabel"_s);
    m_summary->setWordWrap(true);
    m_status = new QLabel(this);
    m_status->setObjectName(u"statusLabel"_s);
    m_print = new QPushButton(u"P&rint..."_s, this);
    m_print->setObjectName(u"printButton"_s);
    m_send = new QPushButton(u"&Send to Board"_s, this);
    m_send->setObjectName(u"sendToBoardButton"_s);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_print);
    bottom->addWidget(m_send);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* left = new QVBoxLayout;
    left->addWidget(animals, 1);
    left->addWidget(choices);
    left->addWidget(m_status);
    auto* right = new QVBoxLayout;
    right->addWidget(m_planTable, 1);
    right->addWidget(m_summary);
    right->addLayout(bottom);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);
    resize(1100, 700);

    // Any filter change rebuilds the candidate table; the first items load() adds to the empty
    // combos also fire this, before load() makes its own call.
    for (QComboBox* c : {m_sexFilter, m_populationFilter, m_cohortFilter})
        connect(c, &QComboBox::currentIndexChanged, this, &SpawnDayPlanDialog::showCandidates);
    connect(m_withoutFlag, &QCheckBox::toggled, this, &SpawnDayPlanDialog::showCandidates);
    // One slot serves both buttons; the lambda only picks which list the selected rows join.
    connect(addFemales, &QPushButton::clicked, this, [this] { addPicked(m_femaleIds); });
    connect(addMales, &QPushButton::clicked, this, [this] { addPicked(m_maleIds); });
    connect(planButton, &QPushButton::clicked, this, &SpawnDayPlanDialog::plan);
    connect(m_print, &QPushButton::clicked, this, &SpawnDayPlanDialog::printSheet);
    connect(m_send, &QPushButton::clicked, this, &SpawnDayPlanDialog::sendToBoard);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no plan yet, this leaves the plan table and summary empty and Print and Send disabled.
    showPlan();
}

// Both handlers registered in setTagRouter capture this, so they are replaced with empty ones
// before the dialog goes away.
SpawnDayPlanDialog::~SpawnDayPlanDialog() {
    if (m_router)
        m_router->setReceiver(TagRouter::Screen::Plan, {}, {});
}

// The visibility predicate reports isVisible() and the handler forwards to receiveTag; an empty
// withPrefix is read as true in receiveTag.
void SpawnDayPlanDialog::setTagRouter(TagRouter* router, std::function<bool()> withPrefix) {
    m_router = router;
    m_withPrefix = std::move(withPrefix);
    if (m_router)
        m_router->setReceiver(
            TagRouter::Screen::Plan, [this] { return isVisible(); },
            [this](const QString& tag) { receiveTag(tag); });
}

void SpawnDayPlanDialog::receiveTag(const QString& tagText) {
    // An ID that comes back empty is dropped with no message.
    const QString id = TagText::shownId(tagText, !m_withPrefix || m_withPrefix());
    if (id.isEmpty())
        return;
    // Said on the screen rather than in a box, so that the next fish can be scanned at once.
    QPlainTextEdit* edit = nullptr;
    // The side is looked up in the full candidate list, not in the filtered m_shown, so a scan
    // works whatever the filters show.
    switch (scannedSide(m_candidates, id)) {
    case ScannedSide::NotInTable:
        m_status->setText(u"%1 is not in the genetics table."_s.arg(id));
        return;
    case ScannedSide::SexUnknown:
        m_status->setText(u"%1 has no sex in the genetics table; type it in its list."_s.arg(id));
        return;
    case ScannedSide::Females:
        edit = m_femaleIds;
        break;
    case ScannedSide::Males:
        edit = m_maleIds;
        break;
    }
    const bool female = edit == m_femaleIds;
    QStringList ids = idsOf(edit);
    if (ids.contains(id)) {
        m_status->setText(
            u"%1 is already among the %2."_s.arg(id, female ? u"females"_s : u"males"_s));
        return;
    }
    // Rewriting the whole text also tidies what was typed: "a1, b2", a blank line and "a1" become
    // "A1" and "B2" before the new ID is appended.
    ids << id;
    edit->setPlainText(ids.join(u'\n'));
    // The count is the list's size after the new ID was added.
    m_status->setText(
        u"%1 added to the %2 (%3)."_s.arg(id, female ? u"females"_s : u"males"_s).arg(ids.size()));
}

// On a DatabaseError the operator sees the report and the filters stay unfilled, so the candidate
// table stays empty.
bool SpawnDayPlanDialog::load() {
    try {
        m_db.open(m_context.settings.databasePath);
        m_candidates = readSpawnDayCandidates(m_db, m_context.settings);
    } catch (const DatabaseError& e) {
        m_context.prompter.inform(u"Error"_s, e.report(), Prompter::Icon::Critical);
        return false;
    }
    QStringList populations;
    QStringList cohorts;
    // Populations are de-duplicated ignoring case and keep the first spelling met, so "North" then
    // "north" give one entry "North"; cohorts must match exactly.
    for (const SpawnDayCandidate& c : m_candidates) {
        if (!c.population.isEmpty() && !populations.contains(c.population, Qt::CaseInsensitive))
            populations << c.population;
        if (!c.cohort.isEmpty() && !cohorts.contains(c.cohort))
            cohorts << c.cohort;
    }
    populations.sort(Qt::CaseInsensitive);
    cohorts.sort();
    m_populationFilter->addItem(u"Any population"_s);
    m_populationFilter->addItems(populations);
    m_cohortFilter->addItem(u"Any cohort"_s);
    m_cohortFilter->addItems(cohorts);
    showCandidates();
    return true;
}

void SpawnDayPlanDialog::showCandidates() {
    SpawnDayFilter filter;
    // The "Any" entries become empty strings in the filter.
    filter.sex = m_sexFilter->currentIndex() > 0 ? m_sexFilter->currentText() : QString();
    filter.population =
        m_populationFilter->currentIndex() > 0 ? m_populationFilter->currentText() : QString();
    filter.cohort = m_cohortFilter->currentIndex() > 0 ? m_cohortFilter->currentText() : QString();
    filter.withoutFlag = m_withoutFlag->isChecked();
    // m_shown is rebuilt in candidate order, one entry per table row, so row r of the table is
    // m_shown[r]; addPicked depends on this.
    m_shown.clear();
    for (const SpawnDayCandidate& c : m_candidates) {
        if (filter.matches(c))
            m_shown << c;
    }
    m_candidateTable->setRowCount(int(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const SpawnDayCandidate& c = m_shown.at(r);
        setRow(m_candidateTable, r, {c.id, c.sex, c.population, c.cohort, c.flag});
    }
}

// Keeps what the list already holds, after idsOf tidies it, and appends each selected ID that is
// not in it yet.
void SpawnDayPlanDialog::addPicked(QPlainTextEdit* edit) {
    QStringList ids = idsOf(edit);
    QList<int> rows;
    for (const QModelIndex& index : m_candidateTable->selectionModel()->selectedRows())
        rows << index.row();
    // Sorting the row numbers appends the IDs in table order, whatever order the rows were
    // selected in.
    std::sort(rows.begin(), rows.end());
    for (int r : rows) {
        if (!ids.contains(m_shown.at(r).id))
            ids << m_shown.at(r).id;
    }
    edit->setPlainText(ids.join(u'\n'));
}

// Newlines and commas both separate IDs; each ID is trimmed and upper-cased, empties are dropped
// and only the first of any duplicate is kept, so " f1 ,F2" then "f1" give F1, F2.
QStringList SpawnDayPlanDialog::idsOf(const QPlainTextEdit* edit) const {
    QStringList ids;
    for (const QString& line : edit->toPlainText().split(u'\n')) {
        for (const QString& part : line.split(u',')) {
            const QString id = part.trimmed().toUpper();
            if (!id.isEmpty() && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

void SpawnDayPlanDialog::plan() {
    SpawnDayRequest request;
    request.females = idsOf(m_femaleIds);
    request.males = idsOf(m_maleIds);
    request.design = &MatingDesign::byIndex(m_design->currentIndex());
    request.metric = m_context.metric;
    request.thresholdsMetric = m_context.thresholdsMetric;
    // The four flags are set by position, so their order here must match the fields of the
    // request's avoid member.
    request.avoid = {m_avoidEarlierMates->isChecked(), m_avoidThreshold->isChecked(),
                     m_avoidPopulation->isChecked(), m_avoidCohort->isChecked()};
    const SpawnDayPlanner planner(m_db, m_context.settings, m_context.flags, m_context.thresholds);
    QString error;
    {
        // The inner block ends the busy state before any message box below is shown.
        const BusyGuard busy(m_context.prompter);
        try {
            // A refusal or a DatabaseError leaves m_plan as it was, so the table keeps showing the
            // previous plan.
            if (const auto refusal = planner.check(request)) {
                error = refusal->message;
            } else {
                m_plan = planner.plan(request);
            }
        } catch (const DatabaseError& e) {
            error = e.report();
        }
    }
    if (!error.isEmpty()) {
        m_context.prompter.inform(title, error, Prompter::Icon::Exclamation);
        return;
    }
    // Notices are only shown after a successful plan, each in its own prompt.
    for (const QString& notice : m_plan->notices)
        m_context.prompter.inform(title, notice);
    showPlan();
}

void SpawnDayPlanDialog::showPlan() {
    // Without a plan the table is emptied.
    const int rows = m_plan ? int(m_plan->pairs.size()) : 0;
    m_planTable->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const PlannedPair& p = m_plan->pairs.at(r);
        setRow(m_planTable, r,
               {QString::number(p.group), p.pair.femaleId, p.pair.maleId, p.pair.relatedness,
                p.warnings.join(u'\n')});
    }
    // Warnings are joined with newlines, so rows grow to show every warning line.
    m_planTable->resizeRowsToContents();
    QString summary;
    if (m_plan) {
        summary = u"Mean relatedness of the day: %1. Objective: %2."_s.arg(m_plan->meanRelatedness,
                                                                           m_plan->objective);
        // The gap is only reported when the planner did not prove the plan optimal.
        if (!m_plan->provenOptimal)
            summary +=
                u" Not proven optimal: the best plan may lie up to %1 higher."_s.arg(m_plan->gap);
        // Each unplaced animal gets its own line with its reason.
        for (const UnplacedAnimal& u : m_plan->unplaced)
            summary += u"\nUnplaced: %1, %2"_s.arg(u.id, u.reason);
    }
    m_summary->setText(summary);
    // Print and Send are only enabled while there is at least one pair.
    m_print->setEnabled(rows > 0);
    m_send->setEnabled(rows > 0);
}

void SpawnDayPlanDialog::printSheet() {
    // These public methods check the plan themselves, as they can be called with the buttons
    // disabled.
    if (!m_plan)
        return;
    ReportDialog dialog(u"Print Spawn Day Plan"_s, m_context.prompter, m_context.chooser, this);
    dialog.setObjectName(u"printPlanDialog"_s);
    // The sheet is built from the plan, the database file name and the time of printing.
    dialog.setDocument(DayPlanSheet::build(*m_plan, m_context.settings.databaseFileName(),
                                           QDateTime::currentDateTime()));
    dialog.exec();
}

void SpawnDayPlanDialog::sendToBoard() {
    if (!m_plan || m_plan->pairs.isEmpty())
        return;
    MatingBoard& board = m_context.board;
    // Nothing is sent while the board still has mated rows in use.
    if (board.matedRowsInUse() > 0) {
        m_context.prompter.inform(u"Send to Board"_s,
                                  u"Record the mated pairs first ('Update Matings Table'), then "
                                  u"send the next pairs."_s);
        return;
    }
    // The board gets the proposal, the number of its rows goes to removeSentPairs, and showPlan
    // then redraws the table and may disable Print and Send.
    const ProceedProposal proposal = SpawnDayPlanner::boardProposal(*m_plan);
    ProceedAction::apply(proposal, board);
    SpawnDayPlanner::removeSentPairs(&*m_plan, int(proposal.rows.size()));
    showPlan();
    emit sentToBoard();
}
