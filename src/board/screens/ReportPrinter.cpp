/*
 * Turns a ReportDocument into escaped HTML and lays it out in a QTextDocument, so the on-screen
 * view, the printer, the preview and the PDF all share one rendering. print() lays out for the
 * target device's own page layout. writePdf() prints into a memory buffer first and then hands the
 * bytes to QSaveFile.
 */
#include "board/screens/ReportPrinter.h"

#include "board/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The type size in points that layOut() starts from; it steps down by 0.5 point from here.
constexpr qreal normalPointSize = 9.0;
// The lowest size layOut() reaches. Going from 9.0 down in steps of 0.5 gives at most nine
// layouts.
constexpr qreal smallestPointSize = 5.0;

QString escaped(const QString& text) {
    // Escaping comes before the newline replacement, so markup in the text is escaped but the
    // inserted <br/> tags are not.
    return text.toHtmlEscaped().replace(u'\n', u"<br/>"_s);
}

QString fieldsTable(const QList<ReportField>& fields) {
    QString html = u"<table cellspacing=\"0\" cellpadding=\"1\">"_s;
    for (const ReportField& f : fields)
        html += u"<tr><td><b>%1:</b>&nbsp;</td><td>%2</td></tr>"_s.arg(escaped(f.label),
                                                                       escaped(f.value));
    return html + u"</table>"_s;
}

} // namespace

QString ReportPrinter::html(const ReportDocument& document) {
    QString html = u"<html><body><h2>%1</h2>"_s.arg(escaped(document.title));
    html += fieldsTable(document.header);
    html += u"<br/><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\" "
            "style=\"border-collapse: collapse; border-color: black\"><thead><tr>"_s;
    for (const ReportColumn& c : document.columns)
        html += u"<th align=\"left\" bgcolor=\"#e0e0e0\">%1</th>"_s.arg(escaped(c.title));
    html += u"</tr></thead>"_s;
    for (const QStringList& row : document.rows) {
        html += u"<tr>"_s;
        // Cells follow the column list, not the row. A row shorter than the columns gets empty
        // cells from value(), and extra entries in a row are never shown.
        for (qsizetype c = 0; c < document.columns.size(); ++c) {
            // A box drawn as a character keeps the same size as the row's text on any medium.
            if (document.columns.at(c).tickBox)
                html += u"<td align=\"center\" valign=\"middle\"><span style=\"font-size: "
                        "x-large\">&#x2610;</span></td>"_s;
            else
                html += u"<td valign=\"top\">%1</td>"_s.arg(escaped(row.value(c)));
        }
        html += u"</tr>"_s;
    }
    html += u"</table><br/>"_s + fieldsTable(document.footer) + u"</body></html>"_s;
    return html;
}

QPageLayout ReportPrinter::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void ReportPrinter::layOut(QTextDocument& text, const ReportDocument& document,
                           const QPageLayout& layout) {
    const QString html = ReportPrinter::html(document);
    // Pages in the document's own pixels; print() scales them onto the device's page.
    const QSizeF page = layout.paintRect(QPageLayout::Inch).size() * 96.0;
    for (qreal size = normalPointSize;; size -= 0.5) {
        QFont font(u"DejaVu Sans"_s);
        font.setPointSizeF(size);
        text.setDefaultFont(font);
        text.setHtml(html);
        text.setPageSize(page);
        // A document not marked onePage stops after the first layout at 9 points. A onePage
        // document that still runs over one page at 5 points is left at 5 points.
        if (!document.onePage || text.pageCount() <= 1 || size <= smallestPointSize)
            break;
    }
}

void ReportPrinter::print(const ReportDocument& document, QPagedPaintDevice& device) {
    QTextDocument text;
    layOut(text, document, device.pageLayout());
    text.print(&device);
}

Result ReportPrinter::writePdf(const ReportDocument& document, const QString& path) {
    // Written in memory first: QPdfWriter cannot tell why a file could not be written, QSaveFile
    // can, and it keeps an existing file until the new one is complete.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(document.title);
        writer.setCreator(u"Pairloom"_s);
        writer.setPageLayout(pageLayout());
        print(document, writer);
    }
    QSaveFile file(path);
    // A short write counts as a failure, as does a failed open or commit. Without commit() the
    // existing file at path is left as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.size() ||
        !file.commit())
        return Result::failed(file.errorString());
    return Result::done();
}
