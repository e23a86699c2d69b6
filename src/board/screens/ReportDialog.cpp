/*
 * Shows one ReportDocument as HTML and sends that same document to a printer, a print preview or a
 * PDF file through ReportPrinter. setDocument() keeps a copy and turns the three output buttons
 * on. clearDocument() empties the copy and turns them off. The constructor ends in that cleared
 * state, so nothing can be printed before a document is set. m_pdfFolder starts at the home folder
 * and follows each successful save.
 */
#include "board/screens/ReportDialog.h"

#include "board/screens/ReportPrinter.h"
#include "ui/FileChooser.h"
#include "ui/Prompter.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReportDialog::ReportDialog(const QString& title, Prompter& prompter, FileChooser& chooser,
                           QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
    , m_chooser(chooser)
    , m_pdfFolder(QDir::homePath()) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // m_top is an empty layout above the view; dialogs built on this one fill it through
    // topArea().
    m_top = new QVBoxLayout;
    layout->addLayout(m_top);
    m_reportView = new QTextBrowser(this);
    m_reportView->setObjectName(u"reportView"_s);
    // Stretch 1 gives the report view all the spare height when the dialog grows.
    layout->addWidget(m_reportView, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_printButton = buttons->addButton(u"&Print..."_s, QDialogButtonBox::ActionRole);
    m_printButton->setObjectName(u"printButton"_s);
    m_previewButton = buttons->addButton(u"Pre&view..."_s, QDialogButtonBox::ActionRole);
    m_previewButton->setObjectName(u"previewButton"_s);
    m_savePdfButton = buttons->addButton(u"Save as P&DF..."_s, QDialogButtonBox::ActionRole);
    m_savePdfButton->setObjectName(u"savePdfButton"_s);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(u"closeButton"_s);
    layout->addWidget(buttons);
    connect(m_printButton, &QPushButton::clicked, this, &ReportDialog::print);
    connect(m_previewButton, &QPushButton::clicked, this, &ReportDialog::preview);
    connect(m_savePdfButton, &QPushButton::clicked, this, &ReportDialog::savePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    clearDocument();
    resize(1000, 600);
}

void ReportDialog::setDocument(const ReportDocument& document) {
    m_document = document;
    m_reportView->setHtml(ReportPrinter::html(document));
    for (QPushButton* b : {m_printButton, m_previewButton, m_savePdfButton})
        b->setEnabled(true);
}

void ReportDialog::clearDocument() {
    m_document = ReportDocument();
    m_reportView->clear();
    for (QPushButton* b : {m_printButton, m_previewButton, m_savePdfButton})
        b->setEnabled(false);
}

void ReportDialog::print() {
    // layOut() reads the printer's own page layout when printing, so a paper size or orientation
    // chosen in the print dialog is what the pages are set for.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPrinter::pageLayout());
    printer.setDocName(m_document.title);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ReportPrinter::print(m_document, printer);
    // Only an error state after printing is reported. A print dialog that is cancelled returns
    // above without any message.
    if (printer.printerState() == QPrinter::Error)
        m_prompter.inform(u"Print"_s,
                          u"The printer \"%1\" did not take the %2.\n\nNothing was printed."_s.arg(
                              printer.printerName(), m_document.title),
                          Prompter::Icon::Critical);
}

void ReportDialog::preview() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPrinter::pageLayout());
    printer.setDocName(m_document.title);
    QPrintPreviewDialog dialog(&printer, this);
    // The preview calls this each time it redraws, for example after an orientation change, and
    // the document is laid out again for that page.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { ReportPrinter::print(m_document, *target); });
    dialog.exec();
}

bool ReportDialog::savePdf() {
    const QString filter = u"PDF files (*.pdf)"_s;
    QString path = m_chooser.saveFileName(this, u"Save as PDF"_s, m_pdfFolder, {filter}, filter);
    // An empty path is treated as a cancel: the method returns false and shows no message.
    if (path.isEmpty())
        return false;
    // A name with no suffix gets ".pdf" added, so "batch" becomes "batch.pdf", while "batch.txt"
    // is kept as given.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".pdf"_s;
    // The overwrite question is asked after the suffix is added, so it concerns the file that will
    // really be written, and it defaults to No.
    if (QFileInfo::exists(path) &&
        !m_prompter.askYesNo(u"Save as PDF"_s,
                             u"The file \"%1\" already exists. Do you want to replace it?"_s.arg(
                                 QDir::toNativeSeparators(path)),
                             Prompter::Answer::No))
        return false;
    if (const Result written = ReportPrinter::writePdf(m_document, path); !written) {
        m_prompter.inform(u"Save as PDF"_s,
                          u"The %1 could not be saved to \"%2\":\n%3"_s.arg(
                              m_document.title, QDir::toNativeSeparators(path), written.error),
                          Prompter::Icon::Critical);
        return false;
    }
    // Only a file that was actually written moves the starting folder for the next save.
    m_pdfFolder = QFileInfo(path).absolutePath();
    return true;
}
