#pragma once

#include "board/ReportDocument.h"

#include <QDialog>

class FileChooser;
class Prompter;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

// Shows a sheet or report as it will be printed, with Print..., Preview... and Save as PDF....
// The document comes from the rules (BoardSheet, BatchReport); this dialog only puts it on a
// medium.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(const QString& title, Prompter& prompter, FileChooser& chooser,
                 QWidget* parent = nullptr);

    // Shows `document`; the buttons act on it from now on.
    void setDocument(const ReportDocument& document);
    const ReportDocument& document() const { return m_document; }
    // Nothing to show: the buttons are off.
    void clearDocument();

    // The printer's dialog, then the printer.
    void print();
    // The print preview, from which the operator may print.
    void preview();
    // Asks for a file name and writes the PDF there; no printer is needed. False when cancelled
    // or when the file could not be written (the operator is told why).
    bool savePdf();

protected:
    // Where a dialog built on this one puts its own controls, above the document.
    QVBoxLayout* topArea() const { return m_top; }

private:
    Prompter& m_prompter;
    FileChooser& m_chooser;
    ReportDocument m_document;
    QString m_pdfFolder;
    QVBoxLayout* m_top = nullptr;
    QTextBrowser* m_reportView = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_savePdfButton = nullptr;
};
