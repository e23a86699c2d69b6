/*
 * Implements FileChooser with QFileDialog's static dialogs, joining the filters into the single
 * ";;"-separated string that QFileDialog expects.
 */
#include "ui/FileChooser.h"

#include <QFileDialog>

QString QtFileChooser::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QStringList& filters, const QString& selectedFilter) {
    // A copy, because QFileDialog takes the selected filter by pointer and writes the operator's
    // choice back into it; that choice is then discarded.
    QString selected = selectedFilter;
    return QFileDialog::getOpenFileName(parent, title, folder, filters.join(QStringLiteral(";;")),
                                        &selected);
}

QString QtFileChooser::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QStringList& filters, const QString& selectedFilter) {
    QString selected = selectedFilter;
    return QFileDialog::getSaveFileName(parent, title, folder, filters.join(QStringLiteral(";;")),
                                        &selected, QFileDialog::DontConfirmOverwrite);
}
