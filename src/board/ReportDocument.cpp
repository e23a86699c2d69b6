/*
 * Renders a ReportDocument as plain text or as CSV. The text form writes the title underlined with
 * '=' to its length, the header fields, one numbered block per row and then the footer, with
 * labels padded so that values start in one column. The CSV form keeps only the column titles and
 * the rows, passing every field through CsvFile::field.
 */
#include "board/ReportDocument.h"

#include "files/CsvFile.h"

using namespace Qt::StringLiterals;

namespace {

// "label: value", the value's further lines indented to line up under its first.
QString labelled(const QString& label, const QString& value, qsizetype width,
                 const QString& indent) {
    // An empty value gets no padding, so the line ends at the colon.
    if (value.isEmpty())
        return indent + label + u':';
    // Padding to width + 2 leaves room for the colon and a space: with a longest label of 6
    // characters, "Batch" becomes "Batch:" followed by two spaces.
    const QString head = indent + (label + u':').leftJustified(width + 2);
    QStringList lines = value.split(u'\n');
    // The pad is as wide as the whole head, indent included, so each further line starts under the
    // value's first character.
    const QString pad(head.size(), u' ');
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] = pad + lines[i];
    return head + lines.join(u'\n');
}

void appendFields(QString& out, const QList<ReportField>& fields) {
    qsizetype width = 0;
    for (const ReportField& f : fields)
        width = qMax(width, f.label.size());
    for (const ReportField& f : fields)
        out += labelled(f.label, f.value, width, QString()) + u'\n';
}

} // namespace

QString ReportWriter::text(const ReportDocument& document) {
    QString out = document.title + u'\n' + QString(document.title.size(), u'=') + u"\n\n"_s;
    appendFields(out, document.header);
    qsizetype width = 0;
    for (const ReportColumn& c : document.columns)
        width = qMax(width, c.title.size());
    for (qsizetype r = 0; r < document.rows.size(); ++r) {
        out += u"\nRow %1\n"_s.arg(r + 1);
        const QStringList& row = document.rows.at(r);
        for (qsizetype c = 0; c < document.columns.size(); ++c) {
            const ReportColumn& column = document.columns.at(c);
            // A tick box column prints "[ ]" whatever the row holds; row.value(c) gives an empty
            // text for a row shorter than the columns.
            const QString value = column.tickBox ? u"[ ]"_s : row.value(c);
            out += labelled(column.title, value, width, u"  "_s) + u'\n';
        }
    }
    if (!document.footer.isEmpty()) {
        out += u'\n';
        appendFields(out, document.footer);
    }
    return out;
}

QString ReportWriter::csv(const ReportDocument& document) {
    QStringList titles;
    for (const ReportColumn& c : document.columns)
        titles << CsvFile::field(c.title);
    QString out = titles.join(u',') + u'\n';
    for (const QStringList& row : document.rows) {
        QStringList fields;
        // Looping over the columns rather than the row's cells gives every record one field per
        // column: a short row gets empty fields and extra cells are dropped.
        for (qsizetype c = 0; c < document.columns.size(); ++c)
            fields << CsvFile::field(row.value(c));
        out += fields.join(u',') + u'\n';
    }
    return out;
}
