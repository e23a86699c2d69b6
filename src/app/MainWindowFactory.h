#pragma once

#include "app/ProgramOptions.h"

#include <functional>
#include <memory>

class BoardJournal;
class DatabaseSettings;
class FileChooser;
class MatingDatabase;
class PermutationTables;
class Prompter;
class SettingsFolder;
class MainWindow;
struct DatabaseScreenState;
class QWidget;
class FlagSettings;
class PopulationThresholds;
class TagReader;
class TagRouter;
class WarningSettingsDialog;
class DatabaseSettingsDialog;
class MainWindow;

// Assembles the program: the main screen, the screens it asks for and what they share for the
// whole run, with the signals between them connected here.
class MainWindowFactory {
public:
    explicit MainWindowFactory(ProgramOptions options);
    ~MainWindowFactory();
    MainWindowFactory(const MainWindowFactory&) = delete;
    MainWindowFactory& operator=(const MainWindowFactory&) = delete;

    // Opens the main screen once the permutation tables are built; the tables outlive the
    // window. Returns the window.
    QWidget* showMainWindow(const PermutationTables& tables);

private:
    struct Session;
    static void beginFirstStart(Session& session);
    std::unique_ptr<Session> m_session;
};

// The start-up's reading of the database settings: loads them through the database settings
// screen's own connection `screenDb`, connects the main screen's `mainDb` (whose restored
// connections are told through `prompter`) and checks the rights a workstation needs. False, with
// what failed shown, when the program cannot record yet, so that the database settings screen
// opens.
bool readDatabaseSettingsAtStartup(const SettingsFolder& folder, DatabaseSettings& settings,
                                   DatabaseScreenState& state, MatingDatabase& screenDb,
                                   MatingDatabase& mainDb, Prompter& prompter);
// Sends the reader's tags to the main screen's raw box while the main screen is shown, and keeps
// the status line's account of the reader as it is lost and found again.
void connectTagReader(TagReader& reader, TagRouter& router, MainWindow& window);
// After the main screen's start-up: offers a journaled board back (the main screen then follows
// its design and metric), and from then on journals every change of the board. A journal that
// cannot be written is reported through `prompter`, once until a write succeeds again. `ending`
// tells a question closed by a logout from an answer.
void keepBoardJournal(MainWindow& window, BoardJournal& journal, Prompter& prompter,
                      const std::function<bool()>& ending = {});
// Connects the Warning Flag Settings screen to the main screen: the Options menu entry and the
// start-up open it modally, showing the current warning settings, and its Save completes the
// start-up hand-over.
void connectFlagSettingsScreen(MainWindow& window, WarningSettingsDialog& screen);

// Options > Genetic Summary opens the summary of the configured database under the main screen's
// metric.
void connectGeneticSummary(MainWindow& window, const DatabaseSettings& settings, Prompter& prompter,
                           FileChooser& chooser);
// Options > Parentage... opens the Parentage screen on the configured database.
void connectParentage(MainWindow& window, const DatabaseSettings& settings, Prompter& prompter,
                      FileChooser& chooser);
// Connects the database settings screen to the main screen: the Database Settings menu
// entry and the start-up open it modally (a side whose table is not chosen starts disabled), and
// its Save (or closing it once a mapping that waited for its server was loaded) reconnects the
// main screen (an error opening the database is shown through
// `prompter`) and moves it on, which asks for the Warning Flag Settings screen when those
// settings are missing.
void connectDatabaseSettingsScreen(MainWindow& window, DatabaseSettingsDialog& screen,
                                   Prompter& prompter);
// Connects "Add Mating Individuals" to the Individual Input screen: loaded on first use,
// prepared from the board each time before it is shown modally, and discarded with its slots
// when matings are recorded (its Optimize Matings state is remembered first). When its
// database cannot be opened the engine's error is shown through `prompter` and the screen is
// not shown.
// Proceed and the tag reader: what the Individual Input screen needs beyond its own settings.
// Without a router the screen gets no tags from a reader; with a reader it shows the reader's
// state.
struct InputScreenServices {
    const FlagSettings& flags;
    const PopulationThresholds& popRelVals;
    TagRouter* tagRouter = nullptr;
    const TagReader* tagReader = nullptr;
};
void connectInputScreen(MainWindow& window, Prompter& prompter, const DatabaseSettings& settings,
                        const SettingsFolder& folder, const InputScreenServices& services);
