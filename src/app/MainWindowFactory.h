#pragma once

class PermutationTables;
class QWidget;
class frmFlags;
class frmMain;

// Opens the main screen once the permutation tables are built. The tables live until the
// program ends. Returns the window, which deletes itself when closed.
QWidget* showMainWindow(const PermutationTables& tables);

// Connects the Warning Flag Settings screen to the main screen: the Options menu entry and the
// start-up open it modally, showing the current warning settings, and its Save completes the
// start-up hand-over.
void connectFlagSettingsScreen(frmMain& window, frmFlags& screen);
