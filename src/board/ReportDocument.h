#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A labelled value above or below a report's table ("Design", "1 to 1").
struct ReportField {
    QString label;
    QString value;

    friend bool operator==(const ReportField&, const ReportField&) = default;
};

// A column of a report's table. A tick box column is printed as empty boxes to tick by hand.
struct ReportColumn {
    QString title;
    bool tickBox = false;

    friend bool operator==(const ReportColumn&, const ReportColumn&) = default;
};

// The layout of a printed sheet or report, without any medium: a title, fields, one table and
// fields at its foot. The screens render it on paper and to PDF, the command-line tool as text
// or CSV, so the three show the same content in the same order.
struct ReportDocument {
    QString title;
    QList<ReportField> header;
    QList<ReportColumn> columns;
    QList<QStringList> rows; // one text per column; a cell may hold line breaks
    QList<ReportField> footer;
    // The whole report fits on one page (the board sheet taken to the tank).
    bool onePage = false;
};

namespace ReportWriter {

// The report for a terminal or a text file: the fields, then each row as a block of
// "column: value" lines; a value's further lines are indented under its first.
QString text(const ReportDocument& document);

// The table as CSV: the column titles, then one record per row, fields quoted where needed.
// The fields above and below the table are left out, so that every record has the same columns.
QString csv(const ReportDocument& document);

} // namespace ReportWriter
