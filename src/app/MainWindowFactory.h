#pragma once

class PermutationTables;
class TagReader;
class TagRouter;
class frmMain;
class QString;
class QWidget;

// Opens the main screen once the permutation tables are built, with the tag reader on
// `serialPort` (empty: the first port that opens). The tables live until the program ends.
// Returns the window, which deletes itself when closed.
QWidget* showMainWindow(const PermutationTables& tables, const QString& serialPort);

// Sends the reader's tags to the main screen's raw box while the main screen is shown, and keeps
// the status line's account of the reader.
void connectTagReader(TagReader& reader, TagRouter& router, frmMain& window);
