#pragma once

#include "entry/AddIndividual.h"

#include <QDialog>

#include <optional>

class DatabaseSettings;
class MatingDatabase;
class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The two "Add Individual" dialogs: the full one adds the individual to the genetics table, the
// partial one only tells the Individual Input screen its sex, population and cohort. Both are
// built afresh each time they open; addedIndividual() is what Add handed back.
class IndividualDetailsDialog : public QDialog {
    Q_OBJECT
public:
    std::optional<IndividualDisplay> addedIndividual() const { return m_result; }

protected:
    IndividualDetailsDialog(bool full, MatingDatabase& db, const DatabaseSettings& settings,
                            Prompter& prompter, const QString& id, QWidget* parent);

private:
    void add();
    AddIndividualForm form() const;

    bool m_full;
    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    Prompter& m_prompter;
    std::optional<IndividualDisplay> m_result;

    QLineEdit* m_newIdEdit = nullptr;
    QComboBox* m_newSexCombo = nullptr;
    QComboBox* m_newPopulationCombo = nullptr;
    QLabel* m_newPopulationLabel = nullptr;
    QLineEdit* m_newCohortEdit = nullptr;
    QLabel* m_newCohortLabel = nullptr;
    QLineEdit* m_commentEdit = nullptr;
};

// Adds the current ID to the genetics table.
class AddIndividualDialog : public IndividualDetailsDialog {
    Q_OBJECT
public:
    AddIndividualDialog(MatingDatabase& db, const DatabaseSettings& settings, Prompter& prompter,
                        const QString& id, QWidget* parent = nullptr)
        : IndividualDetailsDialog(true, db, settings, prompter, id, parent) {}
};

// Uses the current ID without entering it into the genetics table.
class PartialAddIndividualDialog : public IndividualDetailsDialog {
    Q_OBJECT
public:
    PartialAddIndividualDialog(MatingDatabase& db, const DatabaseSettings& settings,
                               Prompter& prompter, const QString& id, QWidget* parent = nullptr)
        : IndividualDetailsDialog(false, db, settings, prompter, id, parent) {}
};

// "Add Reason": appends why an individual left the mating pool to its comment.
class AddReasonDialog : public QDialog {
    Q_OBJECT
public:
    AddReasonDialog(MatingDatabase& db, const DatabaseSettings& settings, Prompter& prompter,
                    QWidget* parent = nullptr);

    // The ID whose reason is recorded; the opener sets it before showing the dialog.
    void setIndividualId(const QString& id) { m_individualId = id; }
    const QString& individualId() const { return m_individualId; }

private:
    void addReason();

    MatingDatabase& m_db;
    const DatabaseSettings& m_settings;
    Prompter& m_prompter;
    QComboBox* m_reasonCombo = nullptr;
    QString m_individualId;
};
