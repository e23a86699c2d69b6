/*
 * A modal dialog for choosing the mating database, its genetics and matings tables and the column
 * each field maps to. Each control's signal goes through act(), which hands the change to a
 * DatabaseSettingsEditor and then redraws every widget from the editor's settings and screen state
 * in showState(). While showState() runs, m_showing is set, so signals fired by its own widget
 * updates never reach the editor. Widgets get object names from widgetName(), so a focus request
 * from the editor's state can find its widget with findChild. Save and Cancel close the database
 * or discard the changes, then emit saved() or loadedLate().
 */
#include "database/screens/DatabaseSettingsDialog.h"

#include "database/engine/MatingDatabase.h"
#include "ui/FileChooser.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One row of the genetics grid. The texts are kept as constant UTF-16 pointers and turned into
// QString with fromUtf16 when the widgets are built.
struct GeneticsControl {
    GeneticsChoice choice;
    const char16_t* label;
    const char16_t* toolTip;
};

// The genetics choices that sit in the grid with their own label; the three switched ones
// carry their switch as label.
const GeneticsControl labelledGenetics[] = {
    {GeneticsChoice::UniqueId, u"Unique Identifier",
     u"Column containing the unique identifier for an individual (e.g. PIT tag number)"},
    {GeneticsChoice::Sex, u"Sex", u"Column containing the individual's gender (e.g. M, F, U)"},
    {GeneticsChoice::FirstLocus, u"First Locus",
     u"Column in the table containing the first allele for the first locus. NOTE: This program "
     u"assumes that genetic information is arranged so that alleles for the same locus are next "
     u"to each other and all loci are contiguous."},
    {GeneticsChoice::GenComments, u"Comments",
     u"Column in the table containing any comments about the individual, also included when new "
     u"individuals are added to the genetics table"},
};

// Indexed by MatingsColumn value, so the entries must stay in the enum's order. The two nullptr
// entries give the design and time choices an empty tooltip in addMatings.
const char16_t* const matingsToolTips[matingsColumnCount] = {
    u"Column containing the batch number which identifies all mating pairs that were mated at "
    u"the same time and thus available for optimization",
    u"Column containing the identifier for all offspring from a mated pair",
    u"Column containing the unique identerifier for the dam (mother)",
    u"Column containing the population information (if available) for the dam (mother)",
    u"Column containing the cohort information (if available) for the dam (mother)",
    u"Column containing the number of loci that had allelic information for the dam (mother)",
    u"Column showing whether the dam (mother) was released after mating",
    u"Column containing the unique identerifier for the sire (father)",
    u"Column containing the population information (if available) for the sire (father)",
    u"Column containing the cohort information (if available) for the sire (father)",
    u"Column containing the number of loci that had allelic information for the sire (father)",
    u"Column showing whether the sire (father) was released after mating",
    u"Column containing the metric used to calculate pairwise genetic relatedness",
    u"Column containing the genetic relatedness measure for the dam (mother) and sire (father) "
    u"in the mating pair",
    nullptr, // designColumnCombo
    u"Column recording wheter the mating pair were selected by minimizing genetic relatedness "
    u"among all mating pairs in the batch",
    u"Column containing the date that the dam (mother) and sire (father) were mated",
    nullptr, // timeColumnCombo
    u"Column containing comments about this mating pair, including any mating flags that are "
    u"raised by this pairing",
};

// The widgets of the fields the rules name, by GeneticsChoice and by MatingsColumn.
const char16_t* const geneticsChoiceNames[] = {
    u"uniqueIdColumnCombo",   u"sexColumnCombo",
    u"firstLocusColumnCombo", u"geneticsCommentsColumnCombo",
    u"populationColumnCombo", u"cohortColumnCombo",
    u"flagColumnCombo"};
// Object names of the matings choices, indexed by MatingsColumn value. widgetName reads this array
// with field.index, so the index must be a valid MatingsColumn.
const char16_t* const matingsChoiceNames[matingsColumnCount] = {
    u"batchColumnCombo",         u"familyIdColumnCombo",    u"damIdColumnCombo",
    u"damPopulationColumnCombo", u"damCohortColumnCombo",   u"damLociColumnCombo",
    u"damReleasedColumnCombo",   u"sireIdColumnCombo",      u"sirePopulationColumnCombo",
    u"sireCohortColumnCombo",    u"sireLociColumnCombo",    u"sireReleasedColumnCombo",
    u"metricColumnCombo",        u"relatednessColumnCombo", u"designColumnCombo",
    u"isOptimizedColumnCombo",   u"dateColumnCombo",        u"timeColumnCombo",
    u"commentsColumnCombo",
};

// Makes a bold copy of the label's own font. The label is parented to `parent`, so Qt deletes it
// along with that widget.
QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The object name is the one widgetName gives for the field, which lets showState find the combo
// again when focus is requested. Sizing by a minimum length of 14 characters, rather than by the
// items, keeps long column names from widening the grid.
QComboBox* choice(const QString& name, const QString& toolTip, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setToolTip(toolTip);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(14);
    return combo;
}

// Fills a list only when its items differ, then selects `index` (-1 for none).
void showList(QComboBox* combo, const QStringList& items, int index) {
    // Reads the items already shown, so that a redraw with an unchanged list leaves the combo's
    // items alone.
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
        current << combo->itemText(i);
    // The list is rebuilt only when its items differ in text or order.
    if (current != items) {
        combo->clear();
        combo->addItems(items);
    }
    // An index past the end, such as a stale position, leaves nothing selected. For example, items
    // {"id","sex"} with index 5 become -1. A negative index passes through, and -1 clears the
    // selection.
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

// Used both as one of the filters and as the filter preselected in the database choosers.
const QString sqliteFilter = u"SQLite Databases (*.sqlite *.sqlite3 *.db *.db3)"_s;
const QString allFiles = u"All Files (*)"_s;

// Keeps the columns' order, so a column's position in the list is also its index in the combo.
QStringList namesOf(const QList<ColumnInfo>& columns) {
    QStringList names;
    for (const ColumnInfo& c : columns)
        names << c.name;
    return names;
}

} // namespace

// The editor holds the logic and gets the settings, state, database, prompter, settings folder and
// flags. The dialog keeps the prompter and the chooser for its own prompts.
DatabaseSettingsDialog::DatabaseSettingsDialog(DatabaseSettings& settings,
                                               DatabaseScreenState& state, MatingDatabase& db,
                                               Prompter& prompter, FileChooser& chooser,
                                               SettingsFolder folder, LociWarningLink* flags,
                                               QWidget* parent)
    : QDialog(parent)
    , m_editor(std::make_unique<DatabaseSettingsEditor>(settings, state, db, prompter,
                                                        std::move(folder), flags))
    , m_prompter(prompter)
    , m_chooser(chooser) {
    setObjectName(u"databaseSettingsDialog"_s);
    setWindowTitle(u"Database Specifications"_s);
    setModal(true);
    // The widgets must exist before showState, which writes to every widget pointer.
    buildWidgets();
    showState();
}

DatabaseSettingsDialog::~DatabaseSettingsDialog() = default;

// The one source of widget object names. It is used both when the widgets are built and when the
// state asks for a field to get focus.
QString DatabaseSettingsDialog::widgetName(DatabaseField field) {
    switch (field.kind) {
    case DatabaseField::Kind::GeneticsTable:
        return u"geneticsTableCombo"_s;
    case DatabaseField::Kind::MatingsTable:
        return u"matingsTableCombo"_s;
    case DatabaseField::Kind::NewMatingsTable:
        return u"newMatingsTableEdit"_s;
    case DatabaseField::Kind::Loci:
        return u"lociEdit"_s;
    case DatabaseField::Kind::GeneticsColumn:
        // For example, the Sex choice gives "sexColumnCombo", provided its enum value matches its
        // place in geneticsChoiceNames.
        return QString::fromUtf16(geneticsChoiceNames[field.index]);
    case DatabaseField::Kind::MatingsColumn:
        return QString::fromUtf16(matingsChoiceNames[field.index]);
    }
    return {};
}

// Runs a user action and then redraws. While showState is updating the widgets, the action is
// dropped. For example, showList's setCurrentIndex emits currentIndexChanged, and act returns at
// once instead of sending the editor a change the user never made.
template <class Action>
void DatabaseSettingsDialog::act(Action action) {
    if (m_showing)
        return;
    action();
    showState();
}

// Qt's default tab order follows the order in which widgets are created, so each side is built in
// the order it should be visited.
void DatabaseSettingsDialog::buildWidgets() {
    // Built in the order of the keyboard focus chain.
    auto* top = new QVBoxLayout(this);
    top->addLayout(buildDatabaseRow());
    auto* sides = new QHBoxLayout;
    top->addLayout(sides);
    sides->addLayout(buildGeneticsSide());
    // Only the matings side has a stretch factor, so it takes the spare width.
    sides->addLayout(buildMatingsSide(), 2);
    top->addLayout(buildButtons());
    // Last, because the connections need every widget pointer set above.
    connectControls();
}

// The database: its file name, "...", New..., Shared database... and the refresh picture.
QLayout* DatabaseSettingsDialog::buildDatabaseRow() {
    auto* section = new QVBoxLayout;
    section->addWidget(heading(u"Mating Database"_s, this));
    auto* fileRow = new QHBoxLayout;
    m_databaseFileEdit = new QLineEdit(this);
    m_databaseFileEdit->setObjectName(u"databaseFileEdit"_s);
    // Read-only, so the path changes only through the buttons beside it.
    m_databaseFileEdit->setReadOnly(true);
    m_chooseDatabaseButton = new QPushButton(u"..."_s, this);
    m_chooseDatabaseButton->setObjectName(u"chooseDatabaseButton"_s);
    m_chooseDatabaseButton->setToolTip(
        u"Click to select the Access database containing individual genetic "
        "information and recorded matings if used previously "_s);
    m_newDatabaseButton = new QPushButton(u"New..."_s, this);
    m_newDatabaseButton->setObjectName(u"newDatabaseButton"_s);
    m_newDatabaseButton->setToolTip(
        u"Click to create a new, empty SQLite database to import genotypes into"_s);
    m_sharedDatabaseButton = new QPushButton(u"Shared database..."_s, this);
    m_sharedDatabaseButton->setObjectName(u"sharedDatabaseButton"_s);
    m_sharedDatabaseButton->setToolTip(
        u"Click to use a PostgreSQL database shared by several workstations"_s);
    // An auto-raised tool button that shows the standard reload icon in place of text.
    m_refreshTablesButton = new QToolButton(this);
    m_refreshTablesButton->setObjectName(u"refreshTablesButton"_s);
    m_refreshTablesButton->setAutoRaise(true);
    m_refreshTablesButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_refreshTablesButton->setCursor(Qt::PointingHandCursor);
    m_refreshTablesButton->setToolTip(
        u"Click to refresh tables listed under the 'Genetics' and 'Matings' "
        "table options from the associated database"_s);
    fileRow->addWidget(m_databaseFileEdit, 1);
    fileRow->addWidget(m_chooseDatabaseButton);
    fileRow->addWidget(m_newDatabaseButton);
    fileRow->addWidget(m_sharedDatabaseButton);
    fileRow->addWidget(m_refreshTablesButton);
    section->addLayout(fileRow);
    return section;
}

// The genetics table and its column choices.
QLayout* DatabaseSettingsDialog::buildGeneticsSide() {
    auto* genColumn = new QVBoxLayout;
    genColumn->addWidget(heading(u"Genetics Table"_s, this));
    auto* genTableRow = new QHBoxLayout;
    m_geneticsTableCombo =
        choice(widgetName({DatabaseField::Kind::GeneticsTable}),
               u"Table containing the unique identifier and genetic information"_s, this);
    m_importGenotypesButton = new QPushButton(u"Import genotypes..."_s, this);
    m_importGenotypesButton->setObjectName(u"importGenotypesButton"_s);
    m_importGenotypesButton->setToolTip(u"Click to create a new genetics table from a GenePop, "
                                        "GenAlEx or CSV file of genotypes"_s);
    genTableRow->addWidget(m_geneticsTableCombo, 1);
    genTableRow->addWidget(m_importGenotypesButton);
    genColumn->addLayout(genTableRow);

    m_geneticsFrame = new QFrame(this);
    m_geneticsFrame->setObjectName(u"geneticsFrame"_s);
    m_geneticsFrame->setFrameShape(QFrame::StyledPanel);
    auto* genGrid = new QGridLayout(m_geneticsFrame);
    int row = 0;
    // Row is captured by reference, so each call takes the next grid row. The order of the calls
    // below therefore fixes the rows: identifier, sex, loci, first locus, comments.
    auto addGenetics = [&](const GeneticsControl& c) {
        QComboBox* combo = choice(widgetName(DatabaseField::of(c.choice)),
                                  QString::fromUtf16(c.toolTip), m_geneticsFrame);
        // m_genetics is indexed by GeneticsChoice value, which lets connectControls and showState
        // loop over it from 0 to Flag.
        m_genetics[size_t(c.choice)] = combo;
        genGrid->addWidget(new QLabel(QString::fromUtf16(c.label), m_geneticsFrame), row, 0);
        genGrid->addWidget(combo, row++, 1);
    };
    addGenetics(labelledGenetics[0]);
    addGenetics(labelledGenetics[1]);
    m_lociEdit = new QLineEdit(m_geneticsFrame);
    m_lociEdit->setObjectName(widgetName({DatabaseField::Kind::Loci}));
    m_lociEdit->setToolTip(u"The total number of loci comprising an individual's genotype"_s);
    // The dialog watches this edit, so that focus leaving it can run the few-loci warning in
    // eventFilter.
    m_lociEdit->installEventFilter(this);
    genGrid->addWidget(new QLabel(u"Number of Loci"_s, m_geneticsFrame), row, 0);
    genGrid->addWidget(m_lociEdit, row++, 1);
    addGenetics(labelledGenetics[2]);
    addGenetics(labelledGenetics[3]);

    // Like addGenetics, except that a check box goes in the label's place and is returned through
    // `box`.
    auto addSwitched = [&](GeneticsChoice c, QCheckBox*& box, const QString& name,
                           const QString& caption, const QString& boxTip,
                           const QString& choiceTip) {
        box = new QCheckBox(caption, m_geneticsFrame);
        box->setObjectName(name);
        box->setToolTip(boxTip);
        QComboBox* combo = choice(widgetName(DatabaseField::of(c)), choiceTip, m_geneticsFrame);
        m_genetics[size_t(c)] = combo;
        genGrid->addWidget(box, row, 0);
        genGrid->addWidget(combo, row++, 1);
    };
    addSwitched(GeneticsChoice::Population, m_populationColumnCheck, u"populationColumnCheck"_s,
                u"Population"_s,
                u"Check to set and use a field containing an individual's assigned population"_s,
                u"Column in the table containing the assigned population for an individual"_s);
    addSwitched(GeneticsChoice::Cohort, m_cohortColumnCheck, u"cohortColumnCheck"_s, u"Cohort"_s,
                u"Check to set and use a field containing an individual's assigned cohort"_s,
                u"Column in the table containing the assigned cohort for an individual"_s);
    addSwitched(GeneticsChoice::Flag, m_flagColumnCheck, u"flagColumnCheck"_s, u"Flag"_s,
                u"Check to set and use a field containing a warning or comment about that "
                "individual that is displayed when used for mating"_s,
                u"Column in the table containing a warning or comment about the individual that "
                "is displayed when used for mating"_s);
    m_clearGeneticsButton = new QPushButton(u"Clear Fields"_s, m_geneticsFrame);
    m_clearGeneticsButton->setObjectName(u"clearGeneticsButton"_s);
    m_clearGeneticsButton->setToolTip(u"Click to clear the above fields"_s);
    // Aligned right under the last choice.
    genGrid->addWidget(m_clearGeneticsButton, row++, 1, Qt::AlignRight);
    // An empty row below the last one takes the stretch, which keeps the choices at the top of the
    // frame.
    genGrid->setRowStretch(row, 1);
    genColumn->addWidget(m_geneticsFrame, 1);
    return genColumn;
}

// The matings table, Open Existing or Create New, and its 19 column choices.
QLayout* DatabaseSettingsDialog::buildMatingsSide() {
    auto* matColumn = new QVBoxLayout;
    matColumn->addWidget(heading(u"Matings Table"_s, this));
    auto* modeRow = new QHBoxLayout;
    const QString modeTips[2] = {
        u"Select to map the below fields for recording mating pairs to columns present in an "
        "existing table"_s,
        u"Select to create a new table for recording mated pairs"_s};
    const QString modeCaptions[2] = {u"Open Existing"_s, u"Create New"_s};
    // Index 0 is Open Existing and index 1 is Create New. connectControls and showState both rely
    // on this order. Both buttons share this dialog as parent, so checking one unchecks the other.
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(modeCaptions[i], this);
        option->setObjectName(u"matingsTableOption_%1"_s.arg(i));
        option->setToolTip(modeTips[i]);
        m_matingsTableOption[size_t(i)] = option;
        modeRow->addWidget(option);
    }
    modeRow->addStretch(1);
    matColumn->addLayout(modeRow);
    auto* tableCell = new QGridLayout;
    m_matingsTableCombo = choice(widgetName({DatabaseField::Kind::MatingsTable}),
                                 u"Table containing records of mating pairs and their associated "
                                 "information"_s,
                                 this);
    m_newMatingsTableEdit = new QLineEdit(this);
    m_newMatingsTableEdit->setObjectName(widgetName({DatabaseField::Kind::NewMatingsTable}));
    m_newMatingsTableEdit->setToolTip(
        u"Table that will be created to store records of mating pairs "
        "and their associated information"_s);
    // The combo and the line edit share one cell. showState shows exactly one of them, depending
    // on newTableEntryShown.
    tableCell->addWidget(m_matingsTableCombo, 0, 0);
    tableCell->addWidget(m_newMatingsTableEdit, 0, 0); // in the same place
    matColumn->addLayout(tableCell);

    m_matingsFrame = new QFrame(this);
    m_matingsFrame->setObjectName(u"matingsFrame"_s);
    m_matingsFrame->setFrameShape(QFrame::StyledPanel);
    auto* matGrid = new QGridLayout(m_matingsFrame);
    // The label text comes from DatabaseSettings::matingsColumnCaption. A null tooltip entry
    // becomes an empty tooltip.
    auto addMatings = [&](MatingsColumn c, int gridRow, int gridColumn) {
        const char16_t* tip = matingsToolTips[size_t(c)];
        QComboBox* combo = choice(widgetName(DatabaseField::of(c)),
                                  tip ? QString::fromUtf16(tip) : QString(), m_matingsFrame);
        m_matings[size_t(c)] = combo;
        matGrid->addWidget(new QLabel(DatabaseSettings::matingsColumnCaption(c), m_matingsFrame),
                           gridRow, gridColumn);
        matGrid->addWidget(combo, gridRow, gridColumn + 1);
    };
    addMatings(MatingsColumn::Batch, 0, 0);
    addMatings(MatingsColumn::FamilyId, 0, 2);
    matGrid->addWidget(heading(u"Dam Information"_s, m_matingsFrame), 1, 0, 1, 2);
    matGrid->addWidget(heading(u"Sire Information"_s, m_matingsFrame), 1, 2, 1, 2);
    // Relies on the five dam columns and the five sire columns being consecutive enum values in
    // the same order. For example, i = 3 gives DamId+3, the dam's scored loci, at grid row 5,
    // beside SireId+3 in columns 2 and 3.
    for (int i = 0; i < 5; ++i) { // ID, population, cohort, scored loci, released
        addMatings(MatingsColumn(int(MatingsColumn::DamId) + i), 2 + i, 0);
        addMatings(MatingsColumn(int(MatingsColumn::SireId) + i), 2 + i, 2);
    }
    addMatings(MatingsColumn::Metric, 7, 0);
    addMatings(MatingsColumn::Relatedness, 7, 2);
    addMatings(MatingsColumn::MatingDesign, 8, 0);
    addMatings(MatingsColumn::Optimized, 8, 2);
    addMatings(MatingsColumn::Date, 9, 0);
    addMatings(MatingsColumn::Time, 9, 2);
    addMatings(MatingsColumn::Comments, 10, 0);
    m_clearMatingsButton = new QPushButton(u"Clear Fields"_s, m_matingsFrame);
    m_clearMatingsButton->setObjectName(u"clearMatingsButton"_s);
    m_clearMatingsButton->setToolTip(u"Click to clear the above fields"_s);
    // Placed in the last grid row, in the sire side's choice column.
    matGrid->addWidget(m_clearMatingsButton, 11, 3, Qt::AlignRight);
    matColumn->addWidget(m_matingsFrame, 1);
    return matColumn;
}

// Cancel and Save, and the "matings_nonopt" name, held but never shown.
QLayout* DatabaseSettingsDialog::buildButtons() {
    // Hidden, but showState still writes the settings' matings_nonopt name into the edit, so the
    // value stays in the widget tree under its object name.
    auto* nonoptLabel = new QLabel(u"matings_nonopt table"_s, this);
    nonoptLabel->setObjectName(u"nonoptTableLabel"_s);
    nonoptLabel->hide();
    m_nonoptTableEdit = new QLineEdit(this);
    m_nonoptTableEdit->setObjectName(u"nonoptTableEdit"_s);
    m_nonoptTableEdit->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(u"Cancel"_s, this);
    m_cancelButton->setObjectName(u"cancelButton"_s);
    m_cancelButton->setToolTip(u"Click to cancel changes made to the form"_s);
    // Cancel and Save are not auto-default, so neither becomes the dialog's default button when it
    // takes focus.
    m_cancelButton->setAutoDefault(false);
    m_saveButton = new QPushButton(u"Save"_s, this);
    m_saveButton->setObjectName(u"saveButton"_s);
    m_saveButton->setToolTip(u"Click to save the current database settings"_s);
    m_saveButton->setStyleSheet(u"QPushButton { background-color: #5cb85c; }"_s);
    m_saveButton->setAutoDefault(false);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);
    return buttons;
}

// What each control does.
void DatabaseSettingsDialog::connectControls() {
    // Every control goes through act except the new table name, Save and Cancel. `e` refers to the
    // editor that the dialog owns through m_editor.
    DatabaseSettingsEditor& e = *m_editor;
    connect(m_chooseDatabaseButton, &QPushButton::clicked, this,
            [this] { act([this] { chooseDatabaseFile(); }); });
    connect(m_newDatabaseButton, &QPushButton::clicked, this,
            [this] { act([this] { createDatabaseFile(); }); });
    connect(m_sharedDatabaseButton, &QPushButton::clicked, this,
            [this] { act([this] { chooseSharedDatabase(); }); });
    connect(m_refreshTablesButton, &QToolButton::clicked, this,
            [this, &e] { act([&e] { e.refreshTables(); }); });
    connect(m_importGenotypesButton, &QPushButton::clicked, this,
            [this] { act([this] { importGenotypes(); }); });
    // Index -1, a list with nothing selected, is passed on as an empty table name.
    connect(m_geneticsTableCombo, &QComboBox::currentIndexChanged, this, [this, &e](int index) {
        act([&] {
            e.pickGeneticsTable(index >= 0 ? m_geneticsTableCombo->itemText(index) : QString());
        });
    });
    connect(m_matingsTableCombo, &QComboBox::currentIndexChanged, this, [this, &e](int index) {
        act([&] {
            e.pickMatingsTable(index >= 0 ? m_matingsTableCombo->itemText(index) : QString());
        });
    });
    // Loops over every GeneticsChoice from 0 up to Flag. `c` is captured by value, so each combo
    // reports its own choice.
    for (int c = 0; c <= int(GeneticsChoice::Flag); ++c) {
        connect(m_genetics[size_t(c)], &QComboBox::currentIndexChanged, this,
                [this, &e, c](int index) {
                    act([&] { e.rules().selectGeneticsColumn(GeneticsChoice(c), index); });
                });
    }
    for (int c = 0; c < matingsColumnCount; ++c) {
        connect(m_matings[size_t(c)], &QComboBox::currentIndexChanged, this,
                [this, &e, c](int index) {
                    act([&] { e.rules().selectMatingsColumn(MatingsColumn(c), index); });
                });
    }
    // textEdited fires only on the user's typing, not on setText, so showState's own writes don't
    // come back here.
    connect(m_lociEdit, &QLineEdit::textEdited, this,
            [this, &e](const QString& text) { act([&] { e.rules().acceptLociText(text); }); });
    // clicked, unlike toggled, fires only on the user's click, not on showState's setChecked.
    connect(m_populationColumnCheck, &QCheckBox::clicked, this,
            [this, &e](bool on) { act([&] { e.rules().togglePop(on); }); });
    connect(m_cohortColumnCheck, &QCheckBox::clicked, this,
            [this, &e](bool on) { act([&] { e.rules().toggleCohort(on); }); });
    connect(m_flagColumnCheck, &QCheckBox::clicked, this,
            [this, &e](bool on) { act([&] { e.rules().toggleFlag(on); }); });
    connect(m_clearGeneticsButton, &QPushButton::clicked, this,
            [this, &e] { act([&e] { e.clearGenetics(false); }); });
    connect(m_clearMatingsButton, &QPushButton::clicked, this,
            [this, &e] { act([&e] { e.clearMatings(false); }); });
    // toggled also fires on setChecked, so `on` picks the button that became checked. For example,
    // clicking Create New emits toggled(false) for option 0 and toggled(true) for option 1, and
    // only the second sets CreateNew.
    for (int i = 0; i < 2; ++i) {
        connect(m_matingsTableOption[size_t(i)], &QRadioButton::toggled, this,
                [this, &e, i](bool on) {
                    if (on)
                        act([&] {
                            e.setMatingsTableMode(i == 0 ? MatingsTableMode::OpenExisting
                                                         : MatingsTableMode::CreateNew);
                        });
                });
    }
    // Writes the name straight into the settings without act, so typing causes no redraw.
    connect(m_newMatingsTableEdit, &QLineEdit::textEdited, this,
            [&e](const QString& text) { e.settings().newMatingsTableName = text; });
    // Not wrapped in act. save redraws on its own, and it must not be dropped.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Cancel goes to this class's reject, which also discards the changes.
    connect(m_cancelButton, &QPushButton::clicked, this, &DatabaseSettingsDialog::reject);
}

// Redraws every widget from the settings and the screen state. It sets m_showing for the whole
// pass, so act ignores the signals these updates emit.
void DatabaseSettingsDialog::showState() {
    const DatabaseSettings& s = m_editor->settings();
    DatabaseScreenState& st = m_editor->state();
    m_showing = true;

    m_databaseFileEdit->setText(s.databaseFileName());
    m_databaseFileEdit->setToolTip(s.databasePath);
    // Importing genotypes needs a database to import into.
    m_importGenotypesButton->setEnabled(!s.databasePath.isEmpty());

    // A mapping that waits for its database shows the file's names, each as its list's one
    // item, rather than choices blanked by the outage.
    const bool awaiting = st.mappingAwaitsDatabase;
    const auto showName = [](QComboBox* combo, const QString& name) {
        showList(combo, name.isEmpty() ? QStringList() : QStringList{name},
                 name.isEmpty() ? -1 : 0);
    };
    // For example, with tableNames {"genetics","matings"} and geneticsTable "matings", index 1 is
    // selected. A name that is not in the list gives -1 and no selection.
    if (awaiting)
        showName(m_geneticsTableCombo, s.geneticsTable);
    else
        showList(m_geneticsTableCombo, st.tableNames, int(st.tableNames.indexOf(s.geneticsTable)));
    m_geneticsTableCombo->setEnabled(st.tableChoicesEnabled);
    // An empty matings table name selects nothing, whatever the list holds.
    if (awaiting)
        showName(m_matingsTableCombo, s.matingsTable);
    else
        showList(m_matingsTableCombo, st.tableNames,
                 s.matingsTable.isEmpty() ? -1 : int(st.tableNames.indexOf(s.matingsTable)));
    m_matingsTableCombo->setEnabled(st.tableChoicesEnabled);
    // Clears the genetics selection whenever no genetics table is set, whatever index was chosen
    // above.
    if (s.geneticsTable.isEmpty())
        m_geneticsTableCombo->setCurrentIndex(-1);

    // Genetics positions come from the editor's rules. The matings positions further down come
    // from the settings.
    const QStringList genNames = namesOf(st.geneticsColumns);
    for (int c = 0; c <= int(GeneticsChoice::Flag); ++c) {
        const ColumnRef& ref = m_editor->rules().geneticsColumn(GeneticsChoice(c));
        if (awaiting)
            showName(m_genetics[size_t(c)], ref.name);
        else
            showList(m_genetics[size_t(c)], genNames, ref.position);
    }
    // setText only when the text differs, so an accepted edit keeps the cursor where it is. Text
    // the rules did not keep is replaced by the stored value.
    if (m_lociEdit->text() != s.lociCount)
        m_lociEdit->setText(s.lociCount);
    m_populationColumnCheck->setChecked(s.usePopulation);
    m_cohortColumnCheck->setChecked(s.useCohort);
    m_flagColumnCheck->setChecked(s.useFlag);
    // Disabling the frame disables every control in it. The three switched choices also get their
    // own enabled state.
    m_geneticsFrame->setEnabled(st.geneticsSideEnabled);
    m_genetics[size_t(GeneticsChoice::Population)]->setEnabled(st.popChoiceEnabled);
    m_genetics[size_t(GeneticsChoice::Cohort)]->setEnabled(st.cohortChoiceEnabled);
    m_genetics[size_t(GeneticsChoice::Flag)]->setEnabled(st.flagChoiceEnabled);

    const bool createNew = s.matingsTableMode == MatingsTableMode::CreateNew;
    // Both buttons are set. The toggled signals this fires are dropped by act.
    m_matingsTableOption[0]->setChecked(!createNew);
    m_matingsTableOption[1]->setChecked(createNew);
    // Shows either the new-name edit or the table combo in their shared cell.
    m_newMatingsTableEdit->setVisible(st.newTableEntryShown);
    m_matingsTableCombo->setVisible(!st.newTableEntryShown);
    if (m_newMatingsTableEdit->text() != s.newMatingsTableName)
        m_newMatingsTableEdit->setText(s.newMatingsTableName);
    const QStringList matNames = namesOf(st.matingsColumns);
    for (int c = 0; c < matingsColumnCount; ++c) {
        const ColumnRef& ref = s.matingsColumns[size_t(c)];
        if (awaiting)
            showName(m_matings[size_t(c)], ref.name);
        else
            showList(m_matings[size_t(c)], matNames, ref.position);
    }
    // Disables every matings choice together, including the Clear Fields button in the frame.
    m_matingsFrame->setEnabled(st.matingsSideEnabled);
    // Keeps the hidden edit in step with the settings.
    m_nonoptTableEdit->setText(s.matingsNonoptTable);

    // Taking the request clears it, so it is acted on at most once. A request taken while the
    // dialog is hidden is dropped. Focus moves while m_showing is still set, so a FocusOut from
    // the loci edit caused here does nothing in act.
    const auto focus = st.takeFocusRequest();
    if (focus && isVisible()) {
        if (auto* w = findChild<QWidget*>(widgetName(*focus)))
            w->setFocus();
    }
    m_showing = false;
}

// Opens the database before the first redraw, so the lists show its tables.
void DatabaseSettingsDialog::prepare() {
    m_editor->openDatabase();
    showState();
}

// Blocks until Save accepts or Cancel rejects.
int DatabaseSettingsDialog::showModal() {
    prepare();
    return exec();
}

// Disables one side in the editor's state, then redraws.
void DatabaseSettingsDialog::disableGeneticsSide() {
    m_editor->disableGeneticsSide();
    showState();
}

void DatabaseSettingsDialog::disableMatingsSide() {
    m_editor->disableMatingsSide();
    showState();
}

// Keeps the state's visible flag matched to the dialog being shown.
void DatabaseSettingsDialog::showEvent(QShowEvent* event) {
    m_editor->state().visible = true;
    QDialog::showEvent(event);
}

void DatabaseSettingsDialog::hideEvent(QHideEvent* event) {
    m_editor->state().visible = false;
    QDialog::hideEvent(event);
}

// Warns about too few loci only when focus moves to another control inside the dialog. Focus lost
// to another window, such as a message box, or to a popup list does not warn. The event always
// goes on to the base filter.
bool DatabaseSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the entry, not a message box or list popping up over it.
    if (watched == m_lociEdit && event->type() == QEvent::FocusOut && isVisible() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        act([this] { m_editor->rules().warnIfFewLoci(m_editor->flags()); });
    return QDialog::eventFilter(watched, event);
}

// Gives the file choosers a starting folder: the current file's folder, or an empty one when there
// is no path or the location is a PostgreSQL one.
QString DatabaseSettingsDialog::databaseFolder() const {
    const QString current = m_editor->settings().databasePath;
    return current.isEmpty() || MatingDatabase::isPostgresLocation(current)
               ? QString()
               : QFileInfo(current).absolutePath();
}

// A SQLite file, or any other non-Access file, becomes the database path at once. An Access file
// is imported by the editor first, with a progress window.
void DatabaseSettingsDialog::chooseDatabaseFile() {
    const QString path = m_chooser.openFileName(
        this, u"Select Mating Database"_s, databaseFolder(),
        {sqliteFilter, u"Access Databases (*.mdb *.accdb)"_s, allFiles}, sqliteFilter);
    // An empty or blank path means the chooser was cancelled.
    if (path.trimmed().isEmpty())
        return;
    if (!DatabaseSettingsEditor::isAccessFile(path)) {
        m_editor->setDatabasePath(path);
        return;
    }
    // A range of 0 to 0 shows a busy bar until the first report sets the maximum. The empty cancel
    // text leaves out the cancel button. With autoClose off, the window stays open when the value
    // reaches the maximum.
    QProgressDialog progress(u"Importing the Access database..."_s, QString(), 0, 0, this);
    progress.setWindowTitle(u"Import Access Database"_s);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    // The index starts at 0, so the label adds one. For example, index 2 and count 5 show "(3 of
    // 5)", with the bar at 2 of 5.
    const auto report = [&progress](const QString& table, int index, int count, qint64 rows) {
        progress.setMaximum(count);
        progress.setValue(index);
        progress.setLabelText(
            u"Importing table '%1' (%2 of %3): %4 rows"_s.arg(table).arg(index + 1).arg(count).arg(
                rows));
        // Lets the window repaint between reports while the import runs in this call.
        QCoreApplication::processEvents();
    };
    m_editor->importAccess(path, report);
    progress.close();
}

// Creates the database only when a non-blank file name was given.
void DatabaseSettingsDialog::createDatabaseFile() {
    const QString path = m_chooser.saveFileName(this, u"Create Mating Database"_s, databaseFolder(),
                                                {sqliteFilter}, sqliteFilter);
    if (!path.trimmed().isEmpty())
        m_editor->createDatabase(path);
}

// Goes through act, so a redraw follows the choice.
void DatabaseSettingsDialog::openExistingDatabase() {
    act([this] { chooseDatabaseFile(); });
}

// After creating a database, goes straight to importing genotypes if a database path is then set.
void DatabaseSettingsDialog::createNewDatabase() {
    act([this] { createDatabaseFile(); });
    if (!m_editor->settings().databasePath.isEmpty())
        act([this] { importGenotypes(); });
}

// Pre-fills the current location when it is a PostgreSQL one, otherwise just the scheme. An empty
// or blank answer cancels.
void DatabaseSettingsDialog::chooseSharedDatabase() {
    const QString current = m_editor->settings().databasePath;
    const QString location = m_prompter.promptText(
        u"Shared Database"_s,
        u"PostgreSQL location, without a password (libpq takes it from ~/.pgpass or a service "
        "file):\npostgresql://user@host:port/dbname"_s,
        MatingDatabase::isPostgresLocation(current) ? current : u"postgresql://"_s);
    if (location.trimmed().isEmpty())
        return;
    m_editor->useSharedDatabase(location);
}

// Asks for a genotype file and then for a table name. Cancelling either prompt, or giving a blank
// answer, stops the import.
void DatabaseSettingsDialog::importGenotypes() {
    // The reader goes by the content; the filters only help to find the file.
    const QString genePop = u"GenePop Files (*.gen *.txt)"_s;
    const QString path = m_chooser.openFileName(
        this, u"Import Genotypes"_s, QString(),
        {genePop, u"GenAlEx Files (*.csv)"_s, u"CSV Files (*.csv)"_s, allFiles}, genePop);
    if (path.trimmed().isEmpty())
        return;
    const QString name =
        m_prompter.promptText(u"Import Genotypes"_s, u"Name of the new genetics table:"_s,
                              QFileInfo(path).completeBaseName());
    if (name.trimmed().isEmpty())
        return;
    m_editor->importGenotypes(path, name);
}

// When the editor does not report the save as done, the dialog stays open and redraws to show the
// editor's new state.
void DatabaseSettingsDialog::save() {
    if (!isDone(m_editor->save())) {
        showState();
        return;
    }
    // After a successful save, the database is closed before accept ends exec.
    m_editor->closeDatabase();
    showState();
    accept();
    // The late-load mark is cleared here, because the saved signal already tells listeners to
    // reload.
    m_editor->takeLateLoad(); // saved() says more
    emit saved();
}

// Closes the dialog first, then throws away the unsaved changes and redraws. If a load finished
// late, loadedLate is emitted.
void DatabaseSettingsDialog::reject() {
    QDialog::reject();
    m_editor->discardChanges();
    showState();
    if (m_editor->takeLateLoad())
        emit loadedLate();
}
