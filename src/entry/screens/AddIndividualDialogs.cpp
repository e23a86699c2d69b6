#include "entry/screens/AddIndividualDialogs.h"

#include "database/DatabaseSettings.h"
#include "database/MatingDatabase.h"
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

constexpr Qt::WindowFlags dialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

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
    setObjectName(full ? u"addIndividualDialog"_s : u"partialAddIndividualDialog"_s);
    setWindowTitle(u"Add Individual"_s);
    setModal(true);

    m_txtTagAdd = new QLineEdit(id, this);
    m_txtTagAdd->setObjectName(u"txtTagAdd"_s);
    m_txtTagAdd->setReadOnly(true);
    m_cmbGender = new QComboBox(this);
    m_cmbGender->setObjectName(u"cmbGender"_s);
    m_cmbGender->addItems({u"Female"_s, u"Male"_s});
    m_cmbGender->setCurrentIndex(-1);
    m_cmbPop = new QComboBox(this);
    m_cmbPop->setObjectName(u"cmbPop"_s);
    m_cmbPop->setEditable(true);
    m_cmbPop->setInsertPolicy(QComboBox::NoInsert);
    m_cmbPop->setCompleter(nullptr);
    m_lblPop = namedLabel(u"lblPop"_s, u"Population"_s, this);
    m_txtCohort = new QLineEdit(this);
    m_txtCohort->setObjectName(u"txtCohort"_s);
    m_lblCohort = namedLabel(u"lblCohort"_s, u"Cohort"_s, this);
    auto* cmdAddTag = greenButton(u"cmdAddTag"_s, full ? u"Add Individual"_s : u"Add"_s, this);
    auto* cmdCancel = new QPushButton(u"Cancel"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);

    auto* fields = new QFormLayout;
    fields->addRow(namedLabel(u"lblTagAdd"_s, u"ID"_s, this), m_txtTagAdd);
    fields->addRow(namedLabel(u"lblGender"_s, u"Sex"_s, this), m_cmbGender);
    fields->addRow(m_lblPop, m_cmbPop);
    fields->addRow(m_lblCohort, m_txtCohort);
    if (full) {
        m_txtComment = new QLineEdit(this);
        m_txtComment->setObjectName(u"txtComment"_s);
        fields->addRow(namedLabel(u"lblComment"_s, u"Comment"_s, this), m_txtComment);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddTag);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    if (full) {
        m_txtTagAdd->setToolTip(
            u"Unique identifier of individual that is being added to the genetics table"_s);
        m_cmbGender->setToolTip(u"Gender of individual to be added to the genetcs table"_s);
        m_cmbPop->setToolTip(u"Population of individual to be added to the genetcs table"_s);
        m_txtCohort->setToolTip(u"Cohort of individual to be added to the genetcs table"_s);
        m_txtComment->setToolTip(u"Comment for individual to be added to the genetcs table"_s);
        cmdAddTag->setToolTip(u"Adds the above individual to the genetics table"_s);
        cmdCancel->setToolTip(
            u"Closes form without adding the current individual to the genetcs table"_s);
    } else {
        m_txtTagAdd->setToolTip(u"Unique ID of individual that is currently being added"_s);
        m_cmbGender->setToolTip(u"Gender of individual to be added"_s);
        m_cmbPop->setToolTip(u"Population of the individual to be added"_s);
        m_txtCohort->setToolTip(u"Cohort of individual to be added"_s);
        cmdAddTag->setToolTip(u"Adds the above information to the 'Input Form'"_s);
        cmdCancel->setToolTip(u"Closes form without adding the current individual's information "
                              u"to the 'Input Form'"_s);
    }

    m_cmbPop->setEnabled(settings.usePopulation);
    m_lblPop->setEnabled(settings.usePopulation);
    if (settings.usePopulation) {
        try {
            m_cmbPop->addItems(AddIndividual(db, settings).getPops());
        } catch (const DatabaseError& e) {
            m_prompter.inform(u"Error"_s, e.report());
        }
        m_cmbPop->setCurrentIndex(-1);
        m_cmbPop->setEditText(QString());
    }
    m_txtCohort->setEnabled(settings.useCohort);
    m_lblCohort->setEnabled(settings.useCohort);

    connect(cmdAddTag, &QPushButton::clicked, this, &IndividualDetailsDialog::add);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

AddIndividualForm IndividualDetailsDialog::form() const {
    AddIndividualForm f;
    f.id = m_txtTagAdd->text();
    f.sex = m_cmbGender->currentIndex() >= 0 ? m_cmbGender->currentText() : QString();
    f.populationEnabled = m_cmbPop->isEnabled();
    f.population = m_cmbPop->currentText();
    f.cohortEnabled = m_txtCohort->isEnabled();
    f.cohort = m_txtCohort->text();
    if (m_txtComment)
        f.comment = m_txtComment->text();
    return f;
}

void IndividualDetailsDialog::add() {
    const AddIndividualForm f = form();
    if (const auto refusal = AddIndividual::check(f)) {
        m_prompter.inform(refusal->title, refusal->text);
        switch (refusal->field) {
        case FormRefusal::Field::Sex:
            m_cmbGender->setFocus();
            break;
        case FormRefusal::Field::Population:
            m_cmbPop->setFocus();
            break;
        case FormRefusal::Field::Cohort:
            m_txtCohort->setFocus();
            break;
        }
        return;
    }
    if (m_full) {
        try {
            AddIndividual(m_db, m_settings).addTag(f);
        } catch (const DatabaseError& e) {
            m_prompter.inform(u"Error"_s, e.report());
            return;
        }
    }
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

    m_cmbReason = new QComboBox(this);
    m_cmbReason->setObjectName(u"cmbReason"_s);
    m_cmbReason->setEditable(true);
    m_cmbReason->setInsertPolicy(QComboBox::NoInsert);
    m_cmbReason->setCompleter(nullptr);
    m_cmbReason->setToolTip(u"Reason for removal of indivual from the mating pool"_s);
    m_cmbReason->setMinimumContentsLength(30);
    auto* cmdAddReason = greenButton(u"cmdAddReason"_s, u"Add Reason"_s, this);
    cmdAddReason->setToolTip(u"Adds reason for removing individual from the mating pool to its "
                             u"record in the genetics table"_s);
    auto* cmdCancel = new QPushButton(u"Cancel"_s, this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdCancel->setToolTip(u"Closes the form without adding the reason"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAddReason);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_cmbReason);
    layout->addLayout(buttons);

    try {
        m_cmbReason->addItems(RemovalReasons(db, settings, prompter).fillReasons());
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Error"_s, e.report());
    }
    m_cmbReason->setCurrentIndex(-1);
    m_cmbReason->setEditText(QString());

    connect(cmdAddReason, &QPushButton::clicked, this, &AddReasonDialog::addReason);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AddReasonDialog::addReason() {
    try {
        RemovalReasons(m_db, m_settings, m_prompter)
            .addReason(m_individualId, m_cmbReason->currentText());
    } catch (const DatabaseError& e) {
        m_prompter.inform(u"Error"_s, e.report());
        return;
    }
    accept();
}
