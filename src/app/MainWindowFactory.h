#pragma once

#include "app/ProgramOptions.h"

#include <functional>
#include <memory>

class DatabaseSettings;
class PermutationTables;
class Prompter;
class SettingsFolder;
class frmInput;
class frmMain;
class QWidget;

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
    std::unique_ptr<Session> m_session;
};

// Connects "Add Mating Individuals" to the Individual Input screen: loaded on first use,
// prepared from the board each time before it is shown modally, and discarded with its slots
// when matings are recorded (its Optimize Matings state is remembered first). `loaded` runs on
// each newly loaded screen (to connect its proceedRequested(), for instance).
void connectInputScreen(frmMain& window, Prompter& prompter, const DatabaseSettings& settings,
                        const SettingsFolder& folder, std::function<void(frmInput&)> loaded = {});
