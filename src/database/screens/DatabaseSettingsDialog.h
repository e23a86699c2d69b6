#pragma once

#include "database/settings/DatabaseSettingsEditor.h"

#include <QDialog>

#include <array>
#include <memory>

class FileChooser;
class LociWarningLink;
class MatingDatabase;
class Prompter;
class QCheckBox;
class QComboBox;
class QFrame;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The database settings screen: the database, the genetics table and the matings table,
// and which of their columns hold what the program reads and records. It edits the one
// DatabaseSettings in place; what its controls do is DatabaseSettingsEditor and ColumnRules,
// and the screen only shows the settings and the screen state after each action.
//
// Modal; never destroyed while the program runs. Save writes the settings file and emits
// saved(); Cancel and the close box put back the saved copies.
class DatabaseSettingsDialog : public QDialog {
    Q_OBJECT
public:
    DatabaseSettingsDialog(DatabaseSettings& settings, DatabaseScreenState& state,
                           MatingDatabase& db, Prompter& prompter, FileChooser& chooser,
                           SettingsFolder folder, LociWarningLink* flags = nullptr,
                           QWidget* parent = nullptr);
    ~DatabaseSettingsDialog() override;

    DatabaseSettingsEditor& editor() { return *m_editor; }

    // The objectName of the widget that shows a field the rules name.
    static QString widgetName(DatabaseField field);

    // Opens the database in the screen's own instance and shows the current settings; the
    // caller then shows the screen modally (showModal() does both).
    void prepare();
    int showModal();
    // Start-up, after a failed load: the side whose table is not chosen starts disabled.
    void disableGeneticsSide();
    void disableMatingsSide();

    // The first start's ways in, before the screen shows: the "..." button's choice of a
    // database file, and "New..." followed by "Import genotypes..." once the file is made.
    void openExistingDatabase();
    void createNewDatabase();

    // Shows `settings` and the screen state in the controls.
    void showState();

    void reject() override; // Cancel, Esc and the close box

signals:
    // Save succeeded: the settings file is written and the screen hidden; the other screens
    // reconnect and the start-up hand-over goes on.
    void saved();
    // Closed without Save after the mapping that waited for its database at start-up (a server
    // away) was loaded whole: the other screens connect as after Save.
    void loadedLate();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    QLayout* buildDatabaseRow();
    QLayout* buildGeneticsSide();
    QLayout* buildMatingsSide();
    QLayout* buildButtons();
    void connectControls();
    QString databaseFolder() const; // where the file dialogs start
    void chooseDatabaseFile();
    void createDatabaseFile();
    void chooseSharedDatabase();
    void importGenotypes();
    void save();
    template <class Action>
    void act(Action action);

    std::unique_ptr<DatabaseSettingsEditor> m_editor;
    Prompter& m_prompter;
    FileChooser& m_chooser;
    bool m_showing = false; // showState() is filling the controls: their signals are ignored

    QLineEdit* m_databaseFileEdit = nullptr;
    QPushButton* m_chooseDatabaseButton = nullptr;
    QPushButton* m_newDatabaseButton = nullptr;
    QPushButton* m_sharedDatabaseButton = nullptr;
    QToolButton* m_refreshTablesButton = nullptr;
    QComboBox* m_geneticsTableCombo = nullptr;
    QPushButton* m_importGenotypesButton = nullptr;
    QFrame* m_geneticsFrame = nullptr;
    std::array<QComboBox*, 7> m_genetics{}; // by GeneticsChoice
    QLineEdit* m_lociEdit = nullptr;
    QCheckBox* m_populationColumnCheck = nullptr;
    QCheckBox* m_cohortColumnCheck = nullptr;
    QCheckBox* m_flagColumnCheck = nullptr;
    QPushButton* m_clearGeneticsButton = nullptr;
    std::array<QRadioButton*, 2> m_matingsTableOption{};
    QComboBox* m_matingsTableCombo = nullptr;
    QLineEdit* m_newMatingsTableEdit = nullptr;
    QFrame* m_matingsFrame = nullptr;
    std::array<QComboBox*, matingsColumnCount> m_matings{}; // by MatingsColumn
    QPushButton* m_clearMatingsButton = nullptr;
    QLineEdit* m_nonoptTableEdit = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};
