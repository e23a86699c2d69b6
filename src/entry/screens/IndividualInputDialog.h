#pragma once

#include "database/engine/MatingDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "entry/CandidateSlots.h"
#include "entry/CurrentIdLookup.h"
#include "entry/IdTemplates.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class DatabaseSettings;
class MatingBoard;
class MatingDesign;
class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class TagRouter;

// The Individual Input screen: the current individual with its lookup and Update buttons, the
// ID template and family ID prefix lists, and the candidate slots from which Proceed forms the
// pairs. The rules live in CurrentIdLookup, CandidateSlots and IdTemplates; this screen shows
// them and forwards the operator's actions. It holds its own database connection.
class IndividualInputDialog : public QDialog {
    Q_OBJECT
public:
    IndividualInputDialog(Prompter& prompter, const DatabaseSettings& settings,
                          SettingsFolder folder, QWidget* parent = nullptr);
    ~IndividualInputDialog() override;

    // The screen's own connection, which the database settings connect (setDBase).
    MatingDatabase& database() { return m_db; }

    // Prepares the screen each time it is about to be shown: the population and cohort
    // controls, the design caption, the slots against the board, and Optimize Matings.
    void prepare(const MatingBoard& board, const MatingDesign& design, int females, int males,
                 bool optimize);

    // A tag text from the reader: goes into the raw box scannedTagEdit, whose change fills the
    // Current ID box (with or without the tag's prefix) and so looks the ID up, unless that box
    // already shows the ID. After Clear or Cancel the same tag is looked up again.
    void receiveTag(const QString& tagText);
    // The router that hands this screen the reader's tags. While one of the screen's own dialogs
    // is open it holds them, so that a scan is looked up after the dialog closed rather than in
    // the middle of the lookup that opened it.
    void setTagRouter(TagRouter* router) { m_router = router; }
    // The tag reader's state (TagReader::statusText()) under the Current ID area, marked while
    // the reader is lost; hidden until first set.
    void setTagReaderStatus(const QString& text, bool lost);
    // Whether the reader's tags keep their prefix (the main screen's "Include Prefix").
    void setIncludePrefix(std::function<bool()> includePrefix) {
        m_includePrefix = std::move(includePrefix);
    }

    // What Proceed reads and the main screen remembers.
    const CandidateSlots& candidateSlots() const { return m_slots; }
    // See CandidateSlots::fillFromBoard.
    void fillFromBoard(const MatingBoard& board, const MatingDesign& design) {
        m_slots.fillFromBoard(board, design);
    }
    const IdTemplates& idTemplates() const { return m_templates; }
    bool optimizeMatings() const;
    // The family ID prefix in use (empty when its switch is off).
    QString familyIdPrefix() const { return m_templates.familyIdPrefix(); }
    // Writes the template and prefix files, as every Proceed does first.
    void saveLists();
    // After a Proceed has filled the board: hides the screen; the slots keep their contents.
    void finishProceed();

signals:
    // The operator pressed Proceed (proceedButton).
    void proceedRequested();

public:
    // Cancel, the window's close box and Escape: empties the current individual and hides the
    // screen; the slots keep their contents.
    void reject() override;

private:
    void buildWidgets();
    QLayout* buildCurrentIndividual();
    QLayout* buildLists();
    QLayout* buildActions();
    QWidget* buildSlots();
    void fillIdFromTag(const QString& text);
    void takeCurrentId(const QString& text);
    void showCurrent();
    void showSlots();
    void showLists();
    void addCurrentId();
    void clearCurrentId();
    void emptyCurrentIndividual();
    void clearFemale(int i);
    void clearMale(int i);
    void clearAll();
    void setMaleUse(int i, bool checked);
    void confirmOptimizationOff(bool checked);
    void showAddReason(const QString& id);
    std::optional<IndividualDisplay> showAddIndividual(CurrentIdLookup::AddKind kind,
                                                       const QString& id);
    // Runs one of the screen's dialogs, holding the reader's tags meanwhile.
    int execHoldingTags(QDialog& dialog);
    bool eventFilter(QObject* watched, QEvent* event) override;

    Prompter& m_prompter;
    const DatabaseSettings& m_settings;
    SettingsFolder m_folder;
    MatingDatabase m_db;
    IdTemplates m_templates;
    CandidateSlots m_slots;
    std::unique_ptr<CurrentIdLookup> m_lookup;
    std::function<bool()> m_includePrefix;
    TagRouter* m_router = nullptr;
    bool m_leavingList = false; // a list box is being left: its own pick is no pick

    QLabel* m_designCaptionLabel = nullptr;
    QLineEdit* m_scannedTagEdit = nullptr;
    QLineEdit* m_individualIdEdit = nullptr;
    QLabel* m_templateFitLabel = nullptr;
    QLabel* m_tagReaderLabel = nullptr;
    QLineEdit* m_sexEdit = nullptr;
    QLineEdit* m_populationEdit = nullptr;
    QLineEdit* m_cohortEdit = nullptr;
    QListWidget* m_priorMatingsList = nullptr;
    QPushButton* m_updateSexButton = nullptr;
    QPushButton* m_updatePopulationButton = nullptr;
    QPushButton* m_updateCohortButton = nullptr;
    QCheckBox* m_useTemplateCheck = nullptr;
    QComboBox* m_templateCombo = nullptr;
    QPushButton* m_clearTemplatesButton = nullptr;
    QCheckBox* m_useFamilyIdPrefixCheck = nullptr;
    QComboBox* m_familyIdPrefixCombo = nullptr;
    QPushButton* m_clearFamilyIdPrefixButton = nullptr;
    QCheckBox* m_matingOptimizationCheck = nullptr;

    std::array<QLabel*, CandidateSlots::femaleCount> m_femaleNumberLabel{};
    std::array<QLineEdit*, CandidateSlots::femaleCount> m_femaleIdEdit{};
    std::array<QLineEdit*, CandidateSlots::femaleCount> m_familyIdEdit{};
    std::array<QPushButton*, CandidateSlots::femaleCount> m_clearFemaleButton{};
    std::array<QLabel*, CandidateSlots::maleCount> m_maleNumberLabel{};
    std::array<QLineEdit*, CandidateSlots::maleCount> m_maleIdEdit{};
    std::array<QCheckBox*, CandidateSlots::maleCount> m_useMaleCheck{};
    std::array<QPushButton*, CandidateSlots::maleCount> m_clearMaleButton{};
};
