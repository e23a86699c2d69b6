#pragma once

class PermutationTables;
class QWidget;

// Opens the main screen once the permutation tables are built. The tables live until the
// program ends. Returns the window, which deletes itself when closed.
QWidget* showMainWindow(const PermutationTables& tables);
