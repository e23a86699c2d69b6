/*
 * Builds the two Add Individual dialogs and the Add Reason dialog as widget trees made in code.
 * IndividualDetailsDialog fills its population list from AddIndividual. On Add it reads its
 * widgets into an AddIndividualForm and lets AddIndividual::check refuse the form, focusing the
 * field named. Only the full variant then writes the individual, and both keep its display as the
 * result. AddReasonDialog fills its reasons from RemovalReasons and records the chosen or typed
 * reason for the ID its opener set. Database errors are shown through the Prompter, and a failing
 * Add leaves its dialog open.
 */
#include "entry/screens/AddIndividualDialogs.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "entry/RemovalReasons.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A plain dialog frame with title bar, system menu and close button; only the hints listed here
// are requested.
constexpr Qt::WindowFlags dialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A light green push button with an object name, so it can be found by name like the other named
// widgets.
QPushButton* greenButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setStyleSheet(u"background-color: rgb(128, 255, 128);"_s);
    return button;
}

QLabel* namedLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

IndividualDetailsDialog::IndividualDetailsDialog(bool full, MatingDatabase& db,
                                                 const DatabaseSettings& settings,
                                                 Prompter& prompter, const QString& id,
                                                 QWidget* parent)
    : QDialog(parent, dialogFlags)
    , m_full(full)
    , m_db(db)
    , m_settings(settings)
    , m_prompter(prompter) {
    // The object name tells the full dialog from the partial one.
    setObjectName(full ? u"addIndividualDialog"_s : u"partialAddIndividualDialog"_s);
    setWindowTitle(u"Add Individual"_s);
    setModal(true);

    // The ID comes from the opener and cannot be edited here; form() reads it back as given.
    m_newIdEdit = new QLineEdit(id, this);
    m_newIdEdit->setObjectName(u"newIdEdit"_s);
    m_newIdEdit->setReadOnly(true);
    m_newSexCombo = new QComboBox(this);
    m_newSexCombo->setObjectName(u"newSexCombo"_s);
    m_newSexCombo->addItems({u"Female"_s, u"Male"_s});
    // No sex is selected at first, so form() gives an empty sex until the operator picks one.
    m_newSexCombo->setCurrentIndex(-1);
    m_newPopulationCombo = new QComboBox(this);
    m_newPopulationCombo->setObjectName(u"newPopulationCombo"_s);
    m_newPopulationCombo->setEditable(true);
    // Typed populations are not inserted into the list and no completer alters them, so
    // currentText() is exactly what was typed or chosen.
    m_newPopulationCombo->setInsertPolicy(QComboBox::NoInsert);
    m_newPopulationCombo->setCompleter(nullptr);
    m_newPopulationLabel = namedLabel(u"newPopulationLabel"_s, u"Population"_s, this);
    m_newCohortEdit = new QLineEdit(this);
    m_newCohortEdit->setObjectName(u"newCohortEdit"_s);
    m_newCohortLabel = namedLabel(u"newCohortLabel"_s, u"Cohort"_s, this);
    auto* addIndividualButton =
        greenButton(u"addIndividualButton"_s, full ? u"Add Individual"_s : u"Add"_s, this);
    auto* cancelButton = new QPushButton(u"Cancel"_s, this);
    cancelButton->setObjectName(u"cancelButton"_s);

    auto* fields = new QFormLayout;
    fields->addRow(namedLabel(u"newIdLabel"_s, u"ID"_s, this), m_newIdEdit);
    fields->addRow(namedLabel(u"newSexLabel"_s, u"Sex"_s, this), m_newSexCombo);
    fields->addRow(m_newPopulationLabel, m_newPopulationCombo);
    fields->addRow(m_newCohortLabel, m_newCohortEdit);
    // The comment row exists only in the full dialog; in the partial one m_commentEdit stays null,
    // which form() checks.
    if (full) {
        m_commentEdit = new QLineEdit(this);
        m_commentEdit->setObjectName(u"commentEdit"_s);
        fields->addRow(namedLabel(u"commentLabel"_s, u"Comment"_s, this), m_commentEdit);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addIndividualButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    if (full) {
        m_newIdEdit->setToolTip(
            u"Unique identifier of individual that is being added to the genetics table"_s);
        m_newSexCombo->setToolTip(u"Gender of individual to be added to the genetcs table"_s);
        m_newPopulationCombo->setToolTip(
            u"Population of individual to be added to the genetcs table"_s);
        m_newCohortEdit->setToolTip(u"Cohort of individual to be added to the genetcs table"_s);
        m_commentEdit->setToolTip(u"Comment for individual to be added to the genetcs table"_s);
        addIndividualButton->setToolTip(u"Adds the above individual to the genetics table"_s);
        cancelButton->setToolTip(
            u"Closes form without adding the current individual to the genetcs table"_s);
    } else {
        m_newIdEdit->setToolTip(u"Unique ID of individual that is currently being added"_s);
        m_newSexCombo->setToolTip(u"Gender of individual to be added"_s);
        m_newPopulationCombo->setToolTip(u"Population of the individual to be added"_s);
        m_newCohortEdit->setToolTip(u"Cohort of individual to be added"_s);
        addIndividualButton->setToolTip(u"Adds the above information to the 'Input Form'"_s);
        cancelButton->setToolTip(u"Closes form without adding the current individual's information "
                                 u"to the 'Input Form'"_s);
    }

    // With populations unused the combo stays disabled and empty; form() reports its enabled state
    // alongside the text.
    m_newPopulationCombo->setEnabled(settings.usePopulation);
    m_newPopulationLabel->setEnabled(settings.usePopulation);
    if (settings.usePopulation) {
        try {
            m_newPopulationCombo->addItems(AddIndividual(db, settings).getPops());
        } catch (const DatabaseError& e) {
            m_prompter.inform(u"Error"_s, e.report());
        }
        // addItems makes the first item current; clearing both the index and the edit text starts
        // the box blank instead of on the first population.
        m_newPopulationCombo->setCurrentIndex(-1);
        m_newPopulationCombo->setEditText(QString());
    }
    m_newCohortEdit->setEnabled(settings.useCohort);
    m_newCohortLabel->setEnabled(settings.useCohort);

    connect(addIndividualButton, &QPushButton::clicked, this, &IndividualDetailsDialog::add);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

AddIndividualForm IndividualDetailsDialog::form() const {
    AddIndividualForm f;
    f.id = m_newIdEdit->text();
    // Index -1 means nothing was chosen, so an empty sex is passed rather than any item's text.
    f.sex = m_newSexCombo->currentIndex() >= 0 ? m_newSexCombo->currentText() : QString();
    f.populationEnabled = m_newPopulationCombo->isEnabled();
    f.population = m_newPopulationCombo->currentText();
    f.cohortEnabled = m_newCohortEdit->isEnabled();
    f.cohort = m_newCohortEdit->text();
    if (m_commentEdit)
        f.comment = m_commentEdit->text();
    return f;
}

void IndividualDetailsDialog::add() {
    const AddIndividualForm f = form();
    // A refusal is shown and the named field gets focus; the dialog stays open for another try.
    if (const auto refusal = AddIndividual::check(f)) {
        m_prompter.inform(refusal->title, refusal->text);
        switch (refusal->field) {
        case FormRefusal::Field::Sex:
            m_newSexCombo->setFocus();
            break;
        case FormRefusal::Field::Population:
            m_newPopulationCombo->setFocus();
            break;
        case FormRefusal::Field::Cohort:
            m_newCohortEdit->setFocus();
            break;
        }
        return;
    }
    // Only the full dialog writes to the genetics table; the partial one just hands its form back.
    if (m_full) {
        try {
            AddIndividual(m_db, m_settings).addTag(f);
        } catch (const DatabaseError& e) {
            m_prompter.inform(u"Error"_s, e.report());
            // On a write error no result is recorded and the dialog stays open.
            return;
        }
    }
    // m_result is set only after a passing check and, in the full dialog, a successful write, so a
    // cancelled dialog leaves addedIndividual() empty.
    m_result = f.display();
    accept();
}

AddReasonDialog::AddReasonDialog(MatingDatabase& db, const DatabaseSettings& settings,
                                 Prompter& prompter, QWidget* parent)
    : QDialog(parent, dialogFlags)
    , m_db(db)
    , m_settings(settings)
    , m_prompter(prompter) {
    setObjectName(u"addReasonDialog"_s);
    setWindowTitle(u"Add Reason"_s);
    setModal(true);

    m_reasonCombo = new QComboBox(this);
    m_reasonCombo->setObjectName(u"reasonCombo"_s);
    m_reasonCombo->setEditable(true);
    m_reasonCombo->setInsertPolicy(QComboBox::NoInsert);
    m_reasonCombo->setCompleter(nullptr);
    m_reasonCombo->setToolTip(u"Reason for removal of indivual from the mating pool"_s);
    // Wide enough for about 30 characters, so longer reasons stay readable.
    m_reasonCombo->setMinimumContentsLength(30);
    auto* addReasonButton = greenButton(u"addReasonButton"_s, u"Add Reason"_s, this);
    addReasonButton->setToolTip(u"Adds reason for removing individual from the mating pool to its "
                                u"record in the genetics table"_s);
    auto* cancelButton = new QPushButton(u"Cancel"_s, this);
    cancelButton->setObjectName(u"cancelButton"_s);
    cancelButton->setToolTip(u"Closes the form without adding the reason"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addReasonButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_reasonCombo);
    layout->addLayout(buttons);

    // The reasons are loaded once, when the dialog is built; a load error is shown and the list
    // stays empty for typing.
    try {
        m_reasonCombo->addItems(RemovalReasons(db, settings, prompter).fillReasons());
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Error"_s, e.report());
    }
    // Blank start, as for the population box.
    m_reasonCombo->setCurrentIndex(-1);
    m_reasonCombo->setEditText(QString());

    connect(addReasonButton, &QPushButton::clicked, this, &AddReasonDialog::addReason);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Records the reason for the ID the opener set with setIndividualId; the typed or chosen text is
// passed as it stands.
void AddReasonDialog::addReason() {
    try {
        RemovalReasons(m_db, m_settings, m_prompter)
            .addReason(m_individualId, m_reasonCombo->currentText());
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Error"_s, e.report());
        return;
    }
    // Closes as accepted only after the reason was stored; an error keeps the dialog open.
    accept();
}
