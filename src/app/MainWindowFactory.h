#pragma once

class DatabaseSettings;
class PermutationTables;
class Prompter;
class SettingsFolder;
class frmMain;
class QWidget;

// Opens the main screen once the permutation tables are built. The tables live until the
// program ends. Returns the window, which deletes itself when closed.
QWidget* showMainWindow(const PermutationTables& tables);

// Connects "Add Mating Individuals" to the Individual Input screen: loaded on first use,
// prepared from the board each time before it is shown modally, and discarded with its slots
// when matings are recorded.
void connectInputScreen(frmMain& window, Prompter& prompter, const DatabaseSettings& settings,
                        const SettingsFolder& folder);
