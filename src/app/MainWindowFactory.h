#pragma once

#include <functional>

class PermutationTables;
class QWidget;
class frmDataSpec;
class frmMain;

// Opens the main screen once the permutation tables are built. The tables live until the
// program ends. Returns the window, which deletes itself when closed.
QWidget* showMainWindow(const PermutationTables& tables);

// Connects the Database Specifications screen to the main screen: the Database Settings menu
// entry and the start-up open it modally (a side whose table is not chosen starts disabled), and
// its Save reconnects the main screen and moves the main screen on, which opens the Warning Flag
// Settings screen through `openFlagSettings` when those settings are missing.
void connectDatabaseSettingsScreen(frmMain& window, frmDataSpec& screen,
                                   std::function<void()> openFlagSettings);
