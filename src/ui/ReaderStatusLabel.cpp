/*
 * Sets the label's text, bold red when lost and plain otherwise, then shows it.
 */
#include "ui/ReaderStatusLabel.h"

#include <QLabel>

void showReaderStatus(QLabel* label, const QString& text, bool lost) {
    label->setText(text);
    label->setStyleSheet(
        lost ? QStringLiteral("QLabel { color: rgb(192, 0, 0); font-weight: bold; }") : QString());
    label->show();
}
