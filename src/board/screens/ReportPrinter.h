#pragma once

#include "files/Result.h"

#include <QPageLayout>
#include <QString>

struct ReportDocument;
class QPagedPaintDevice;
class QTextDocument;

// Puts a ReportDocument on paper: the printer, the print preview and the PDF file all lay it out
// here, through one QTextDocument.
namespace ReportPrinter {

// The document as the HTML a QTextDocument takes; every text is escaped.
QString html(const ReportDocument& document);

// Landscape A4 with 10 mm margins: the board's fourteen columns need the width.
QPageLayout pageLayout();

// Lays the document out for pages of `layout`. A one-page document is set in a smaller type until
// it fits one page, or at the smallest type that stays readable.
void layOut(QTextDocument& text, const ReportDocument& document, const QPageLayout& layout);

// Draws the document on `device` (a printer or a PDF writer), pages as layOut() makes them.
void print(const ReportDocument& document, QPagedPaintDevice& device);

// Writes the document to a PDF file, replacing it only once the whole file is written.
// Fails with the cause when the file could not be written.
Result writePdf(const ReportDocument& document, const QString& path);

} // namespace ReportPrinter
