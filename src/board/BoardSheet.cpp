/*
 * Builds a one-page report of the board's rows in use, one line per row in row order. The header
 * carries the database name, print time, design and metric, and the footer carries the average
 * relatedness.
 */
#include "board/BoardSheet.h"

#include "board/MatingBoard.h"

using namespace Qt::StringLiterals;

namespace {

// The flag text keeps each warning followed by a blank line; the sheet lists one a line.
QString warningLines(const QString& flagText) {
    // For example "Low loci\n\nSame family\n\n" splits into two warnings and becomes "Low
    // loci\nSame family"; an empty flag text gives an empty cell.
    return flagText.split(u"\n\n"_s, Qt::SkipEmptyParts).join(u'\n').trimmed();
}

} // namespace

ReportDocument BoardSheet::build(const MatingBoard& board, const QString& databaseName,
                                 const QDateTime& printedAt) {
    ReportDocument d;
    d.title = u"Mating Board"_s;
    d.onePage = true;
    d.header = {
        {u"Database"_s, databaseName},
        {u"Printed"_s, printedAt.toString(u"MM/dd/yyyy HH:mm:ss"_s)},
        {u"Design"_s, board.matingDesign()},
        {u"Metric"_s, board.metric()},
    };
    d.columns = {
        {u"Family"_s},       {u"Female"_s},   {u"F Pop"_s},       {u"F Cohort"_s},
        {u"Male #"_s},       {u"Male"_s},     {u"M Pop"_s},       {u"M Cohort"_s},
        {u"Relatedness"_s},  {u"Warnings"_s}, {u"Mated"_s, true}, {u"Rel. F"_s, true},
        {u"Rel. M"_s, true}, {u"Comment"_s},
    };
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        const BoardRow& row = board.row(r);
        if (!row.inUse)
            continue;
        const BoardPair& p = row.shown;
        // The three empty texts fill the Mated, Rel. F and Rel. M columns, so those boxes print
        // blank whatever the row's marks hold.
        d.rows.append({row.familyId, p.femaleId, p.femalePop, p.femaleCohort, row.maleNumber,
                       p.maleId, p.malePop, p.maleCohort, p.relatedness, warningLines(row.flagText),
                       QString(), QString(), QString(), board.comment(r)});
    }
    d.footer = {{u"Average relatedness"_s, board.averageRelatedness()}};
    return d;
}
