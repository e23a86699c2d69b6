#pragma once

class QLabel;
class QString;

// Shows the tag reader's status text in a screen's label, in red while the reader is lost so
// that the operator notices it over the work.
void showReaderStatus(QLabel* label, const QString& text, bool lost);
