/*
 * Builds and runs the modal individual input screen: a current-ID area, two typed lists (ID
 * templates and family ID prefixes), the action buttons and a grid of female and male candidate
 * slots. A reader tag goes into a hidden raw box through receiveTag. That box's change fills the
 * Current ID box, and the Current ID box's change runs the CurrentIdLookup and shows its result.
 * The state lives in m_lookup, m_slots and m_templates; each handler calls one of them and then
 * repaints with showCurrent, showSlots or showLists, which copy that state back into the widgets.
 * Dialogs opened from the screen run through execHoldingTags, so the router holds tags while they
 * are open.
 */
#include "entry/screens/IndividualInputDialog.h"

#include "board/MatingBoard.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/ProceedAction.h"
#include "entry/TagRouter.h"
#include "entry/screens/AddIndividualDialogs.h"
#include "files/LineFile.h"
#include "pairing/MatingDesign.h"
#include "ui/Prompter.h"
#include "ui/ReaderStatusLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Gives each slot widget a distinct object name, e.g. ("femaleIdEdit", 3) gives "femaleIdEdit_3".
QString indexed(const QString& name, int i) {
    return name + u'_' + QString::number(i);
}

// Returns the same pointer with its own type, so a widget can be created, named and stored in a
// typed member in one expression; an empty tooltip leaves the widget's tooltip untouched.
template <typename W>
W* named(W* widget, const QString& name, const QString& toolTip = {}) {
    widget->setObjectName(name);
    if (!toolTip.isEmpty())
        widget->setToolTip(toolTip);
    return widget;
}

void setGreen(QPushButton* button) {
    button->setStyleSheet(u"background-color: rgb(128, 255, 128);"_s);
}

// The texts a tag reader sends that are not tags.
bool isReaderStatus(const QString& text) {
    // Matches are on the whole text, leading spaces included, so any other text, even one
    // differing only in spacing, is taken as a tag.
    static const QStringList statuses{u" No ID Found"_s, u" LOOKING"_s, u" Low Battery"_s,
                                      u"AVID/FECAVA/ISO"_s};
    return statuses.contains(text);
}

// Copies one TypedEntryList into its switch, combo box and clear button. The blockers stop the
// clear and addItems calls from emitting editTextChanged, which would write a partial text back
// into the list during the repaint. The index is set before the edit text, so a typed text that
// differs from the picked entry is what the box shows.
void showList(QCheckBox* check, QComboBox* box, QPushButton* clear, const TypedEntryList& list) {
    const QSignalBlocker blockCheck(check);
    const QSignalBlocker blockBox(box);
    check->setChecked(list.isOn());
    box->clear();
    box->addItems(list.entries());
    box->setCurrentIndex(list.currentIndex());
    box->setEditText(list.currentText());
    box->setEnabled(list.controlsEnabled());
    clear->setEnabled(list.controlsEnabled());
}

// An editable box whose entries and current text are kept by a TypedEntryList; duplicates are
// allowed because the list, not the box, decides what it holds.
QComboBox* typedList(const QString& name, QWidget* parent) {
    auto* box = named(new QComboBox(parent), name);
    box->setEditable(true);
    // The lists add typed entries themselves, when the box is left; Return picks nothing.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    // Without a completer the box does not complete typed text to an existing entry, so what is
    // typed reaches the list as typed.
    box->setCompleter(nullptr);
    box->setMinimumContentsLength(16);
    return box;
}

} // namespace

IndividualInputDialog::IndividualInputDialog(Prompter& prompter, const DatabaseSettings& settings,
                                             SettingsFolder folder, QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_settings(settings)
    , m_folder(std::move(folder)) {
    setObjectName(u"individualInputDialog"_s);
    setWindowTitle(u"Individual Input"_s);
    setModal(true);
    // The lookup keeps references to m_db, m_settings, m_prompter and m_templates, which are
    // declared before m_lookup and so are constructed first.
    m_lookup = std::make_unique<CurrentIdLookup>(m_db, m_settings, m_prompter, m_templates);
    // The lookup calls back into this screen to open the add dialogs; it is owned by m_lookup, so
    // it cannot outlive the screen the lambda points to.
    m_lookup->setAddDialog([this](CurrentIdLookup::AddKind kind, const QString& id) {
        return showAddIndividual(kind, id);
    });
    // Widgets must exist before the lists are imported and shown, because showLists and showSlots
    // write into them.
    buildWidgets();
    // The lists are read each time the screen is loaded; a damaged one is said once.
    for (const QString& why : m_templates.importLists(m_folder))
        m_prompter.inform(u"List Not Read"_s, why, Prompter::Icon::Exclamation);
    showLists();
    showSlots();
}

IndividualInputDialog::~IndividualInputDialog() = default;

void IndividualInputDialog::buildWidgets() {
    // Built in the order of the keyboard focus chain.
    QLayout* current = buildCurrentIndividual();
    QLayout* lists = buildLists();
    QLayout* actions = buildActions();
    // The slots come back as a group box widget rather than a layout, so they can sit beside the
    // left column as one block.
    QWidget* candidateSlots = buildSlots();
    auto* left = new QVBoxLayout;
    left->addWidget(m_designCaptionLabel);
    left->addLayout(current);
    left->addLayout(lists);
    left->addStretch();
    left->addLayout(actions);

    // Where the reader stands, across the top: this screen covers the main screen's status line.
    m_tagReaderLabel = named(new QLabel(this), u"tagReaderLabel"_s);
    m_tagReaderLabel->setWordWrap(true);
    // Starts hidden; setTagReaderStatus is the only place that updates it.
    m_tagReaderLabel->hide();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(candidateSlots);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tagReaderLabel);
    layout->addLayout(columns);
}

// The current individual: its ID, sex, population, cohort and prior matings.
QLayout* IndividualInputDialog::buildCurrentIndividual() {
    m_designCaptionLabel = named(new QLabel(this), u"designCaptionLabel"_s);
    QFont big = m_designCaptionLabel->font();
    big.setBold(true);
    m_designCaptionLabel->setFont(big);
    m_scannedTagEdit = named(new QLineEdit(this), u"scannedTagEdit"_s);
    // The raw box is never shown; it only carries reader text, and its textChanged drives
    // fillIdFromTag.
    m_scannedTagEdit->hide();
    m_individualIdEdit = named(new QLineEdit(this), u"individualIdEdit"_s,
                               u"Most recently scanned/entered individual ID"_s);
    auto* clearIdButton =
        named(new QPushButton(u"Clear"_s, this), u"clearIdButton"_s, u"Remove the entered ID"_s);
    m_sexEdit = named(new QLineEdit(this), u"sexEdit"_s, u"Gender of the current individual"_s);
    m_sexEdit->setReadOnly(true);
    m_populationEdit =
        named(new QLineEdit(this), u"populationEdit"_s, u"Population of the current individual"_s);
    m_populationEdit->setReadOnly(true);
    m_cohortEdit =
        named(new QLineEdit(this), u"cohortEdit"_s, u"Cohort of the current individual"_s);
    m_priorMatingsList =
        named(new QListWidget(this), u"priorMatingsList"_s,
              u"List of prior mating dates and mates for the current individual"_s);
    m_updateSexButton = named(new QPushButton(u"Update"_s, this), u"updateSexButton"_s,
                              u"Update the gender of the current individual"_s);
    m_updatePopulationButton =
        named(new QPushButton(u"Update"_s, this), u"updatePopulationButton"_s,
              u"Update the population of the current individual"_s);
    m_updateCohortButton = named(new QPushButton(u"Update"_s, this), u"updateCohortButton"_s,
                                 u"Update the cohort of the current individual"_s);

    auto* current = new QGridLayout;
    current->addWidget(named(new QLabel(u"Current ID"_s, this), u"individualIdLabel"_s), 0, 0);
    current->addWidget(m_individualIdEdit, 0, 1);
    current->addWidget(m_scannedTagEdit, 0, 1); // the raw box lies under the Current ID box
    current->addWidget(clearIdButton, 0, 2);
    // Under the Current ID box: a scanned tag that the template in force never takes.
    m_templateFitLabel = named(new QLabel(this), u"templateFitLabel"_s);
    m_templateFitLabel->setWordWrap(true);
    m_templateFitLabel->hide();
    // Spans the ID and button columns in the row directly under the Current ID box.
    current->addWidget(m_templateFitLabel, 1, 1, 1, 2);
    current->addWidget(named(new QLabel(u"Sex"_s, this), u"sexLabel"_s), 2, 0);
    current->addWidget(m_sexEdit, 2, 1);
    current->addWidget(m_updateSexButton, 2, 2);
    current->addWidget(named(new QLabel(u"Population"_s, this), u"populationLabel"_s), 3, 0);
    current->addWidget(m_populationEdit, 3, 1);
    current->addWidget(m_updatePopulationButton, 3, 2);
    current->addWidget(named(new QLabel(u"Cohort"_s, this), u"cohortLabel"_s), 4, 0);
    current->addWidget(m_cohortEdit, 4, 1);
    current->addWidget(m_updateCohortButton, 4, 2);
    current->addWidget(named(new QLabel(u"Prior Matings"_s, this), u"priorMatingsLabel"_s), 5, 0,
                       Qt::AlignTop);
    current->addWidget(m_priorMatingsList, 5, 1, 1, 2);
    auto* addCurrentIdButton =
        named(new QPushButton(u"Add Current ID"_s, this), u"addCurrentIdButton"_s,
              u"Add the current ID to the first open female or male slot"_s);
    current->addWidget(addCurrentIdButton, 6, 1, 1, 2);

    // The chain is raw box change, then fillIdFromTag setting the Current ID box, then textChanged
    // on that box running takeCurrentId. textChanged fires on changes made from code too, which is
    // what lets a scan reach the lookup.
    connect(m_scannedTagEdit, &QLineEdit::textChanged, this, &IndividualInputDialog::fillIdFromTag);
    connect(m_individualIdEdit, &QLineEdit::textChanged, this,
            &IndividualInputDialog::takeCurrentId);
    connect(clearIdButton, &QPushButton::clicked, this, &IndividualInputDialog::clearCurrentId);
    // textEdited fires only on typing, not when showCurrent sets the box, so a repaint never
    // writes the shown cohort back into the lookup.
    connect(m_cohortEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_lookup->setCohortText(text); });
    // Each Update button hands the current ID text to the lookup and then repaints the current
    // individual from the lookup's result.
    connect(m_updateSexButton, &QPushButton::clicked, this, [this] {
        m_lookup->updateSex(m_individualIdEdit->text());
        showCurrent();
    });
    connect(m_updatePopulationButton, &QPushButton::clicked, this, [this] {
        m_lookup->updatePopulation(m_individualIdEdit->text());
        showCurrent();
    });
    connect(m_updateCohortButton, &QPushButton::clicked, this, [this] {
        m_lookup->updateCohort(m_individualIdEdit->text());
        showCurrent();
    });
    connect(addCurrentIdButton, &QPushButton::clicked, this, &IndividualInputDialog::addCurrentId);
    return current;
}

// The ID template and family ID prefix lists.
QLayout* IndividualInputDialog::buildLists() {
    m_useTemplateCheck =
        named(new QCheckBox(u"Use ID Input Template"_s, this), u"useTemplateCheck"_s,
              u"Check to use a template to represent the ID format so if you are "
              u"typing in the ID the program only looks for a match once the number "
              u"of characters in the template is reached."_s);
    m_templateCombo = typedList(u"templateCombo"_s, this);
    m_templateCombo->setToolTip(
        u"A template representing the ID format. Use '#' to represent a number or letter and the "
        u"symbol itself to represent specieal characters e.g. a PIT tag template could be "
        u"'###.##########'"_s);
    m_clearTemplatesButton =
        named(new QPushButton(u"Clear Templates"_s, this), u"clearTemplatesButton"_s);
    m_useFamilyIdPrefixCheck =
        named(new QCheckBox(u"Use Family ID Prefix"_s, this), u"useFamilyIdPrefixCheck"_s);
    m_familyIdPrefixCombo = typedList(u"familyIdPrefixCombo"_s, this);
    m_clearFamilyIdPrefixButton =
        named(new QPushButton(u"Clear"_s, this), u"clearFamilyIdPrefixButton"_s);
    auto* lists = new QGridLayout;
    lists->addWidget(m_useTemplateCheck, 0, 0, 1, 2);
    lists->addWidget(m_templateCombo, 1, 0);
    lists->addWidget(m_clearTemplatesButton, 1, 1);
    lists->addWidget(m_useFamilyIdPrefixCheck, 2, 0, 1, 2);
    lists->addWidget(m_familyIdPrefixCombo, 3, 0);
    lists->addWidget(m_clearFamilyIdPrefixButton, 3, 1);

    // The two lists: switch, typed text, picked entry, leaving the box, clear button.
    const struct {
        QCheckBox* check;
        QComboBox* box;
        QPushButton* clear;
        TypedEntryList* list;
        bool (IdTemplates::*clearList)(Prompter&);
    } listControls[] = {
        {m_useTemplateCheck, m_templateCombo, m_clearTemplatesButton, &m_templates.templates(),
         &IdTemplates::clearTemplates},
        {m_useFamilyIdPrefixCheck, m_familyIdPrefixCombo, m_clearFamilyIdPrefixButton,
         &m_templates.prefixes(), &IdTemplates::clearPrefixes},
    };
    for (const auto& c : listControls) {
        TypedEntryList* list = c.list;
        // clicked fires only on the operator's click, so the switch's own repaint in showList does
        // not feed back into the list.
        connect(c.check, &QCheckBox::clicked, this, [this, list](bool checked) {
            list->setOn(checked);
            showLists();
        });
        connect(c.box, &QComboBox::editTextChanged, this,
                [list](const QString& text) { list->setCurrentText(text); });
        // A pick while the box is being left is ignored; eventFilter sets m_leavingList around
        // that moment and applies the list's own leave rule instead.
        connect(c.box, &QComboBox::activated, this, [this, list](int index) {
            if (m_leavingList)
                return;
            list->select(index);
            showLists();
        });
        // Focus-out can reach either the combo box or its line edit, so both are watched.
        c.box->installEventFilter(this);
        c.box->lineEdit()->installEventFilter(this);
        // The member pointer is copied out of c because the table is local to this method and is
        // gone when the lambda runs.
        const auto clearList = c.clearList;
        connect(c.clear, &QPushButton::clicked, this, [this, clearList] {
            // The lists are repainted only when the clear reports a change.
            if ((m_templates.*clearList)(m_prompter))
                showLists();
        });
    }
    return lists;
}

// Proceed, Optimize Matings and Cancel.
QLayout* IndividualInputDialog::buildActions() {
    auto* proceedButton = named(new QPushButton(u"Proceed"_s, this), u"proceedButton"_s,
                                u"Create mating pairs based on the 'Optimize Matings' setting"_s);
    setGreen(proceedButton);
    m_matingOptimizationCheck =
        named(new QCheckBox(u"Optimize Matings"_s, this), u"matingOptimizationCheck"_s,
              u"If checked, mating pairs will be optimized so to minimize genetic "
              u"relatedness. If not checked, mating pairs are matched by the order "
              u"the individuals were added."_s);
    // Starts checked; prepare sets it again from its argument each time the screen is shown.
    m_matingOptimizationCheck->setChecked(true);
    auto* cancelButton =
        named(new QPushButton(u"Cancel"_s, this), u"cancelButton"_s, u"Close this form"_s);
    auto* actions = new QHBoxLayout;
    actions->addWidget(proceedButton);
    actions->addWidget(m_matingOptimizationCheck);
    actions->addStretch();
    actions->addWidget(cancelButton);
    connect(proceedButton, &QPushButton::clicked, this, &IndividualInputDialog::proceedRequested);
    // clicked is not emitted by setChecked, so the re-check in confirmOptimizationOff does not
    // call it again.
    connect(m_matingOptimizationCheck, &QCheckBox::clicked, this,
            &IndividualInputDialog::confirmOptimizationOff);
    // Cancel goes through the overridden reject, which empties the current individual first.
    connect(cancelButton, &QPushButton::clicked, this, &IndividualInputDialog::reject);
    return actions;
}

// The candidate slots: ten females with their family IDs and ten males.
QWidget* IndividualInputDialog::buildSlots() {
    auto* slotsGrid = new QGridLayout;
    slotsGrid->addWidget(named(new QLabel(u"Females"_s, this), u"femalesLabel"_s,
                               u"PIT tag number for spawning female"_s),
                         0, 1);
    slotsGrid->addWidget(named(new QLabel(u"Family ID"_s, this), u"familyIdHeadingLabel"_s,
                               u"3 digit ID number for female-male spawning"_s),
                         0, 2);
    slotsGrid->addWidget(
        named(new QLabel(u"Males"_s, this), u"malesLabel"_s, u"PIT tag number for spawning male"_s),
        0, 6);
    slotsGrid->addWidget(named(new QLabel(u"Use"_s, this), u"useLabel"_s), 0, 5);
    // A PIT tag (three characters, ".", ten) fits its box whole.
    const int tagWidth = fontMetrics().horizontalAdvance(u"999.0000000000"_s) + 16;
    // The widget arrays in the header are sized by the same CandidateSlots constants, so each
    // index i is valid in both.
    for (int i = 0; i < CandidateSlots::femaleCount; ++i) {
        m_femaleNumberLabel[size_t(i)] =
            named(new QLabel(QString::number(i + 1), this), indexed(u"femaleNumberLabel"_s, i));
        m_femaleIdEdit[size_t(i)] = named(new QLineEdit(this), indexed(u"femaleIdEdit"_s, i),
                                          u"Unique ID for mating female"_s);
        // The female and male ID boxes are read-only; only showSlots fills them, from m_slots.
        m_femaleIdEdit[size_t(i)]->setReadOnly(true);
        m_femaleIdEdit[size_t(i)]->setMinimumWidth(tagWidth);
        m_familyIdEdit[size_t(i)] = named(new QLineEdit(this), indexed(u"familyIdEdit"_s, i),
                                          u"Family ID number associated with the female"_s);
        // Watched for focus-out, where eventFilter checks the typed family ID.
        m_familyIdEdit[size_t(i)]->installEventFilter(this);
        m_clearFemaleButton[size_t(i)] =
            named(new QPushButton(u"Clear"_s, this), indexed(u"clearFemaleButton"_s, i),
                  u"Remove this female's unique ID"_s);
        slotsGrid->addWidget(m_femaleNumberLabel[size_t(i)], i + 1, 0);
        slotsGrid->addWidget(m_femaleIdEdit[size_t(i)], i + 1, 1);
        slotsGrid->addWidget(m_familyIdEdit[size_t(i)], i + 1, 2);
        slotsGrid->addWidget(m_clearFemaleButton[size_t(i)], i + 1, 3);
        // textEdited passes only typing to the slots, so showSlots setting the box does not write
        // back; i is captured by value so each box keeps its own slot.
        connect(m_familyIdEdit[size_t(i)], &QLineEdit::textEdited, this,
                [this, i](const QString& text) { m_slots.setFamilyId(i, text); });
        connect(m_clearFemaleButton[size_t(i)], &QPushButton::clicked, this,
                [this, i] { clearFemale(i); });
    }
    for (int i = 0; i < CandidateSlots::maleCount; ++i) {
        m_maleNumberLabel[size_t(i)] =
            named(new QLabel(QString::number(i + 1), this), indexed(u"maleNumberLabel"_s, i));
        m_useMaleCheck[size_t(i)] =
            named(new QCheckBox(this), indexed(u"useMaleCheck"_s, i),
                  u"If checked, then male is available for creation of mating pairs. If not "
                  u"checked, male will be ignored."_s);
        m_maleIdEdit[size_t(i)] =
            named(new QLineEdit(this), indexed(u"maleIdEdit"_s, i), u"Unique ID for mating male"_s);
        m_maleIdEdit[size_t(i)]->setReadOnly(true);
        m_maleIdEdit[size_t(i)]->setMinimumWidth(tagWidth);
        m_clearMaleButton[size_t(i)] =
            named(new QPushButton(u"Clear"_s, this), indexed(u"clearMaleButton"_s, i),
                  u"Remove this male's unique ID"_s);
        slotsGrid->addWidget(m_maleNumberLabel[size_t(i)], i + 1, 4);
        slotsGrid->addWidget(m_useMaleCheck[size_t(i)], i + 1, 5);
        slotsGrid->addWidget(m_maleIdEdit[size_t(i)], i + 1, 6);
        slotsGrid->addWidget(m_clearMaleButton[size_t(i)], i + 1, 7);
        connect(m_useMaleCheck[size_t(i)], &QCheckBox::clicked, this,
                [this, i](bool checked) { setMaleUse(i, checked); });
        connect(m_clearMaleButton[size_t(i)], &QPushButton::clicked, this,
                [this, i] { clearMale(i); });
    }
    auto* clearAllButton = named(new QPushButton(u"Clear All"_s, this), u"clearAllButton"_s,
                                 u"Clears all data for mating individuals"_s);
    // Clear All sits in the row after the last male, under the male ID and Clear columns.
    slotsGrid->addWidget(clearAllButton, CandidateSlots::maleCount + 1, 6, 1, 2);
    auto* slotsBox = new QGroupBox(this);
    slotsBox->setLayout(slotsGrid);
    connect(clearAllButton, &QPushButton::clicked, this, &IndividualInputDialog::clearAll);
    return slotsBox;
}

void IndividualInputDialog::setTagReaderStatus(const QString& text, bool lost) {
    showReaderStatus(m_tagReaderLabel, text, lost);
}

// Handles only focus-out; every other event, and every widget not named below, goes to the base
// class unchanged.
bool IndividualInputDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut)
        return QDialog::eventFilter(watched, event);
    // Opening a combo box's drop-down takes focus with the popup reason; that is not leaving the
    // box, so it is passed on.
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return QDialog::eventFilter(watched, event);
    const auto leaving = [watched](QComboBox* box) {
        return watched == box || watched == box->lineEdit();
    };
    if (leaving(m_templateCombo) || leaving(m_familyIdPrefixCombo)) {
        // The combo box itself picks an entry equal to the typed text when the box is left;
        // here only picking an entry selects it. Let the box handle the event with its pick
        // ignored, then apply the list's own rule and show the list again.
        m_leavingList = true;
        // The event is delivered straight to the box so it does its own focus-out handling while
        // its pick is ignored. Returning true afterwards keeps Qt from delivering the same event a
        // second time.
        static_cast<QObject*>(watched)->event(event);
        m_leavingList = false;
        TypedEntryList& list =
            leaving(m_templateCombo) ? m_templates.templates() : m_templates.prefixes();
        list.leaveBox();
        showLists();
        return true;
    }
    for (int i = 0; i < CandidateSlots::femaleCount; ++i) {
        if (watched != m_familyIdEdit[size_t(i)])
            continue;
        // When the slots reject the family ID, the repaint resets the box to the slot's stored
        // value and focus goes back to it, so the operator stays in that box. At most one box
        // matches, hence the break.
        if (!m_slots.leaveFamilyId(i, m_prompter)) {
            showSlots();
            m_familyIdEdit[size_t(i)]->setFocus();
        }
        break;
    }
    // A family ID box still gets its normal focus-out once it has been checked.
    return QDialog::eventFilter(watched, event);
}

void IndividualInputDialog::prepare(const MatingBoard& board, const MatingDesign& design,
                                    int females, int males, bool optimize) {
    // The population and cohort boxes and their Update buttons are usable only when the database
    // settings turn those fields on.
    m_populationEdit->setEnabled(m_settings.usePopulation);
    m_updatePopulationButton->setEnabled(m_settings.usePopulation);
    m_cohortEdit->setEnabled(m_settings.useCohort);
    m_updateCohortButton->setEnabled(m_settings.useCohort);
    m_designCaptionLabel->setText(design.caption());
    m_slots.prepare(board, design, females, males);
    // setChecked does not emit clicked, so restoring an unchecked state here asks for no
    // confirmation.
    m_matingOptimizationCheck->setChecked(optimize);
    showSlots();
}

bool IndividualInputDialog::optimizeMatings() const {
    return m_matingOptimizationCheck->isChecked();
}

void IndividualInputDialog::saveLists() {
    // A list that cannot be written is said; Proceed goes on with the lists as they are.
    const std::pair<Result, QString> saves[] = {
        {m_templates.saveTemplates(m_folder),
         m_folder.filePath(SettingsFolder::templateSettingsFile)},
        {m_templates.savePrefixes(m_folder), m_folder.filePath(SettingsFolder::prefixSettingsFile)},
    };
    for (const auto& [saved, path] : saves) {
        if (!saved)
            LineFile::reportWriteFailure(m_prompter, path, saved.error);
    }
}

void IndividualInputDialog::finishProceed() {
    hide();
    // done is called only when the dialog is modal.
    if (isModal())
        done(QDialog::Accepted);
}

void IndividualInputDialog::receiveTag(const QString& tagText) {
    // The raw box may still hold this tag after Clear, Cancel or "Please enter another ID": a
    // scan is always a change of it, so the same tag scanned again is looked up anew.
    if (m_scannedTagEdit->text() == tagText) {
        // Blocking keeps the clear from running fillIdFromTag with an empty text, which would
        // empty the Current ID box and look up an empty ID. The setText that follows is then
        // always a real change, so the lookup runs.
        const QSignalBlocker blockRaw(m_scannedTagEdit);
        m_scannedTagEdit->clear();
    }
    m_scannedTagEdit->setText(tagText);
    // Shown until the box changes again.
    const QString mismatch = m_templates.mismatchText(m_individualIdEdit->text());
    m_templateFitLabel->setText(mismatch);
    m_templateFitLabel->setVisible(!mismatch.isEmpty());
}

void IndividualInputDialog::fillIdFromTag(const QString& text) {
    // Reader status texts empty the ID and sex boxes instead of being looked up as IDs.
    if (isReaderStatus(text)) {
        m_individualIdEdit->clear();
        m_sexEdit->clear();
        return;
    }
    // With no callback set, the prefix is kept.
    const bool prefix = !m_includePrefix || m_includePrefix();
    // right(10) keeps the last ten characters, e.g. "999.0123456789" gives "0123456789"; a text of
    // ten characters or fewer is kept whole.
    m_individualIdEdit->setText(prefix ? text : text.right(10));
}

void IndividualInputDialog::takeCurrentId(const QString& text) {
    m_templateFitLabel->hide();
    // Typing "ab12" sets "AB12"; that second change re-enters this method with upper equal to
    // text, and only that pass looks the ID up, so each ID is looked up once.
    const QString upper = text.toUpper();
    if (upper != text) {
        // Setting the upper-case text changes the box again; that change looks the ID up.
        m_individualIdEdit->setText(upper);
        m_individualIdEdit->end(false);
        return;
    }
    // An Unchanged outcome leaves the shown individual as it is; any other outcome repaints it,
    // and AskForAnotherId also returns focus to the ID box.
    const auto outcome = m_lookup->changed(text);
    m_individualIdEdit->end(false);
    if (outcome == CurrentIdLookup::IdChange::Unchanged)
        return;
    showCurrent();
    if (outcome == CurrentIdLookup::IdChange::AskForAnotherId)
        m_individualIdEdit->setFocus();
}

// Repaints from the lookup's current individual; the prior matings list is rebuilt, not merged.
// setText on the cohort box does not emit textEdited, so the lookup's cohort text is not
// overwritten.
void IndividualInputDialog::showCurrent() {
    const CurrentIndividual& c = m_lookup->current();
    m_sexEdit->setText(c.sex);
    m_populationEdit->setText(c.population);
    m_cohortEdit->setText(c.cohort);
    m_priorMatingsList->clear();
    m_priorMatingsList->addItems(c.priorMatings);
}

void IndividualInputDialog::showSlots() {
    for (int i = 0; i < CandidateSlots::femaleCount; ++i) {
        const FemalePosition& p = m_slots.female(i);
        const size_t n = size_t(i);
        m_femaleNumberLabel[n]->setVisible(p.inUse);
        m_femaleNumberLabel[n]->setEnabled(!p.locked);
        m_familyIdEdit[n]->setVisible(p.inUse);
        m_familyIdEdit[n]->setEnabled(!p.locked);
        // The family ID is set only when it differs, so a repaint leaves an unchanged box and its
        // cursor as they are.
        if (m_familyIdEdit[n]->text() != p.familyId)
            m_familyIdEdit[n]->setText(p.familyId);
        // A female's ID and Clear button follow idShown and idLocked, separately from the row's
        // inUse and locked flags.
        m_femaleIdEdit[n]->setVisible(p.idShown);
        m_femaleIdEdit[n]->setEnabled(!p.idLocked);
        m_femaleIdEdit[n]->setText(p.id);
        m_clearFemaleButton[n]->setVisible(p.idShown);
        m_clearFemaleButton[n]->setEnabled(!p.idLocked);
    }
    for (int i = 0; i < CandidateSlots::maleCount; ++i) {
        const MaleSlot& m = m_slots.male(i);
        const size_t n = size_t(i);
        m_useMaleCheck[n]->setVisible(m.inUse);
        // The use check has its own enable rule; the label, ID box and Clear button follow
        // m.enabled(). setChecked emits no clicked, so this does not call setMaleUse.
        m_useMaleCheck[n]->setEnabled(m.useEnabled);
        m_useMaleCheck[n]->setChecked(m.use);
        for (QWidget* w :
             {static_cast<QWidget*>(m_maleNumberLabel[n]), static_cast<QWidget*>(m_maleIdEdit[n]),
              static_cast<QWidget*>(m_clearMaleButton[n])}) {
            w->setVisible(m.inUse);
            w->setEnabled(m.enabled());
        }
        m_maleIdEdit[n]->setText(m.id);
    }
}

void IndividualInputDialog::showLists() {
    showList(m_useTemplateCheck, m_templateCombo, m_clearTemplatesButton, m_templates.templates());
    showList(m_useFamilyIdPrefixCheck, m_familyIdPrefixCombo, m_clearFamilyIdPrefixButton,
             m_templates.prefixes());
}

void IndividualInputDialog::addCurrentId() {
    const CurrentIndividual& c = m_lookup->current();
    // The slots get the ID as typed together with the sex, population and cohort the lookup last
    // found.
    const AddOutcome outcome = m_slots.addCurrentId(m_individualIdEdit->text(), c.sex, c.population,
                                                    c.cohort, m_templates, m_prompter);
    switch (outcome) {
    case AddOutcome::Placed:
    case AddOutcome::Full:
    // These outcomes end the current individual. The outcomes below keep it shown so the operator
    // can correct the ID or cohort.
    case AddOutcome::NoSex: {
        // The raw box is emptied too, so the same tag scanned again is looked up anew.
        const QSignalBlocker blockRaw(m_scannedTagEdit);
        m_scannedTagEdit->clear();
        emptyCurrentIndividual();
        break;
    }
    case AddOutcome::TemplateMismatch:
    case AddOutcome::BadCohort:
    case AddOutcome::Declined:
        break;
    }
    // The slots are repainted and focus returns to the ID box in every case.
    showSlots();
    m_individualIdEdit->setFocus();
}

void IndividualInputDialog::emptyCurrentIndividual() {
    // Clearing the box runs takeCurrentId with an empty text; the lookup's display is then cleared
    // and repainted.
    m_individualIdEdit->clear();
    m_lookup->clearDisplay();
    showCurrent();
}

void IndividualInputDialog::clearCurrentId() {
    // Only the box is cleared; its change goes through takeCurrentId like any other edit.
    m_individualIdEdit->clear();
    m_individualIdEdit->setFocus();
}

int IndividualInputDialog::execHoldingTags(QDialog& dialog) {
    // A hold is made only when a router is set, and it lives until this method returns, so it
    // covers the whole exec.
    std::optional<TagRouter::Hold> hold;
    if (m_router)
        hold.emplace(*m_router);
    return dialog.exec();
}

void IndividualInputDialog::showAddReason(const QString& id) {
    AddReasonDialog dialog(m_db, m_settings, m_prompter, this);
    dialog.setIndividualId(id);
    // The dialog's result is not used.
    execHoldingTags(dialog);
}

std::optional<IndividualDisplay>
IndividualInputDialog::showAddIndividual(CurrentIdLookup::AddKind kind, const QString& id) {
    std::unique_ptr<IndividualDetailsDialog> dialog;
    // A Full add opens the complete add dialog; any other kind opens the partial one.
    if (kind == CurrentIdLookup::AddKind::Full)
        dialog = std::make_unique<AddIndividualDialog>(m_db, m_settings, m_prompter, id, this);
    else
        dialog =
            std::make_unique<PartialAddIndividualDialog>(m_db, m_settings, m_prompter, id, this);
    // A dialog that is not accepted yields no individual.
    if (execHoldingTags(*dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog->addedIndividual();
}

void IndividualInputDialog::clearFemale(int i) {
    // The slots may open the add-reason dialog for the removed ID through this callback; the slots
    // are repainted afterwards in every case.
    m_slots.clearFemale(i, m_prompter, [this](const QString& id) { showAddReason(id); });
    showSlots();
}

void IndividualInputDialog::clearMale(int i) {
    m_slots.clearMale(i, m_prompter, [this](const QString& id) { showAddReason(id); });
    showSlots();
}

void IndividualInputDialog::clearAll() {
    // The slots are repainted only when clearAll reports that it cleared them.
    if (m_slots.clearAll(m_prompter))
        showSlots();
}

void IndividualInputDialog::setMaleUse(int i, bool checked) {
    m_slots.setUse(i, checked);
    showSlots();
}

// Checking needs no confirmation. Unchecking asks, and the box is checked again when the operator
// declines.
void IndividualInputDialog::confirmOptimizationOff(bool checked) {
    if (checked)
        return;
    if (!ProceedAction::confirmDisableOptimization(m_prompter))
        m_matingOptimizationCheck->setChecked(true);
}

// The current individual is emptied in the same steps as emptyCurrentIndividual before the base
// class closes the dialog; the slots are left as they are.
void IndividualInputDialog::reject() {
    m_individualIdEdit->clear();
    m_lookup->clearDisplay();
    showCurrent();
    QDialog::reject();
}
