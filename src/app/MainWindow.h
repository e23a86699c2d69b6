#pragma once

#include "app/StartupReadiness.h"
#include "board/MatingBoard.h"
#include "board/MatingsRecorder.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/SettingsFolder.h"
#include "pairing/RelatednessMetric.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class BoardView;
class UserGuideWindow;
class ClickableLabel;
class DatabaseSettings;
class FileChooser;
class MatingDesign;
class Prompter;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The main screen: the current ID, the mating input criteria, the mating board with its
// recording, and the Options menu. The board's state lives in MatingBoard; this screen shows it
// and forwards the operator's actions.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using Clock = MatingsRecorder::Clock;

    MainWindow(Prompter& prompter, DatabaseSettings& settings, SettingsFolder folder,
               StartupReaders readers, Clock clock = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up after the main screen is shown: defaults, the settings files, readiness.
    void startUp();

    // Enables the Options menu's entries for the settings screens that are connected to
    // databaseSettingsRequested() and flagSettingsRequested().
    void setSettingsMenuEnabled(bool databaseSettings, bool flagSettings);
    // Ends the program after Yes to the exit question; the application quits by default.
    void setQuitAction(std::function<void()> quit) { m_quit = std::move(quit); }

    // Where Save as PDF asks for a file name; a QFileDialog unless a test sets its own.
    void setFileChooser(FileChooser& chooser) { m_chooser = &chooser; }

    // The main screen's own database connection, which the database settings connect.
    MatingDatabase& database() { return m_db; }
    MatingBoard& board() { return m_board; }
    const MatingBoard& board() const { return m_board; }

    Readiness readiness() const { return m_readiness; }
    void setReadiness(Readiness readiness);
    // After Save on a settings screen: ready, or the other screen's status and that screen.
    void databaseSettingsSaved();
    void flagSettingsSaved();

    // The remembered Optimize Matings state of the Individual Input screen.
    bool optimizeMatings() const { return m_optimizeMatings; }
    void setOptimizeMatings(bool on) { m_optimizeMatings = on; }

    // Mating input criteria as chosen on this screen.
    const MatingDesign& design() const;
    int numberOfFemales() const;
    int numberOfMales() const;
    QString relatednessMetric() const;
    // The metric of metricCombo; the choice is kept in the settings folder for the next run.
    RelatednessMetric chosenMetric() const;
    // The main screen's "Include Prefix": whether a reader's tags keep their prefix.
    bool includePrefix() const;
    // The caption of the Individual Input screen's design label designCaptionLabel.
    QString designCaption() const { return m_designCaption; }

    // Selects the board's design, number of females and metric, as after the Proceed that made
    // its rows (a board put back from its journal), so that Add Mating Individuals works around
    // its Mated rows.
    void followBoard();
    // Selects design option i; its lists and defaults follow when the selection changes.
    void selectDesign(int index);
    // The checks made by "Add Mating Individuals"; opens the Individual Input screen when they
    // pass. Returns whether they passed.
    bool openInputScreen();
    // Recolours the board boxes holding the Current ID.
    void highlightTag();
    // A tag text from the reader: goes into the raw box rawTagEdit, whose change fills the
    // Current ID box (the same text again is no change).
    void receiveTag(const QString& tagText);
    // The status line's account of the tag reader (TagReader::statusText()), marked while the
    // reader is lost.
    void setTagReaderStatus(const QString& text, bool lost = false);

signals:
    // "Add Mating Individuals" passed its checks: show the Individual Input screen modally.
    void inputScreenRequested();
    // The Options menu or the start-up asks for a settings screen.
    void databaseSettingsRequested();
    void flagSettingsRequested();
    // Options > Genetic Summary.
    void geneticSummaryRequested();
    void parentageRequested();
    // Options > Plan the Spawn Day...
    void spawnDayPlanRequested();
    // The mated pairs were recorded and the board emptied: the Individual Input screen's slots
    // go too, and its Optimize Matings state is remembered with setOptimizeMatings().
    void matingsRecorded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void saveMetricChoice();
    void buildWidgets();
    QLayout* buildCurrentId(QWidget* central);
    QGroupBox* buildCriteria(QWidget* central);
    QLayout* buildBoardArea(QWidget* central);
    void buildMenu();
    void applyDesign(int index);
    void takeCurrentId(const QString& text);
    void fillIdFromTag(const QString& text);
    void recordMatings();
    void showAbout();
    // Options > Print Mating Board... and Options > Batch Report...
    void printBoard();
    void showBatchReport();
    void showUserGuide();
    void openSettingsFor(Readiness readiness);

    Prompter& m_prompter;
    DatabaseSettings& m_settings;
    SettingsFolder m_folder;
    StartupReaders m_readers;
    MatingDatabase m_db;
    MatingBoard m_board;
    MatingsRecorder m_recorder;
    Clock m_clock; // the time printed on the board's sheet
    std::unique_ptr<FileChooser> m_fileDialog;
    FileChooser* m_chooser = nullptr;
    std::function<void()> m_quit;
    Readiness m_readiness = Readiness::Loading;
    bool m_optimizeMatings = true;
    bool m_exiting = false;
    QString m_designCaption;

    ClickableLabel* m_logoButton = nullptr;
    QLineEdit* m_rawTagEdit = nullptr;
    QLineEdit* m_currentIdEdit = nullptr;
    QCheckBox* m_includePrefixCheck = nullptr;
    QLabel* m_prefixFitLabel = nullptr; // scans no longer fit the template without the prefix
    QComboBox* m_femaleCountCombo = nullptr;
    QComboBox* m_maleCountCombo = nullptr;
    QComboBox* m_metricCombo = nullptr;
    std::array<QRadioButton*, 5> m_designOption{};
    QPushButton* m_addMatingIndividualsButton = nullptr;
    QPushButton* m_recordMatingsButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QLabel* m_databaseConnectionLabel = nullptr;
    QLabel* m_tagReaderLabel = nullptr;
    BoardView* m_boardView = nullptr;
    QAction* m_databaseSettings = nullptr;
    QAction* m_flagSettings = nullptr;
    QAction* m_printBoard = nullptr;
    std::unique_ptr<UserGuideWindow> m_userGuide;
};
