/*
 * Builds the Batch Report from the matings table using SQL assembled from the database settings.
 * batches groups the records by the mapped batch column, and build selects one batch's records
 * into a ReportDocument. Each reported column is selected as its quoted name, or NULL when
 * unmapped, so result columns always line up with reportedColumns by position, with Date and Time
 * appended after them. The footer compares the batch's mean relatedness with that of the same
 * batch number in matings_nonopt. An unmapped batch column throws DatabaseError before any query
 * runs.
 */
#include "board/BatchReport.h"

#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"
#include "files/NumberText.h"

using namespace Qt::StringLiterals;

namespace {

using M = MatingsColumn;

// The report's columns: a matings column each, in the table's order.
struct ReportedColumn {
    M column;
    QString title;
};

// Built once on first use. Its order fixes both the SELECT list and the report's columns, so the
// positional indexes in build depend on it.
const QList<ReportedColumn>& reportedColumns() {
    static const QList<ReportedColumn> columns{
        {M::FamilyId, u"Family"_s},
        {M::DamId, u"Dam"_s},
        {M::DamPop, u"Dam Pop"_s},
        {M::DamCohort, u"Dam Cohort"_s},
        {M::DamLoci, u"Dam Loci"_s},
        {M::DamReleased, u"Dam Released"_s},
        {M::SireId, u"Sire"_s},
        {M::SirePop, u"Sire Pop"_s},
        {M::SireCohort, u"Sire Cohort"_s},
        {M::SireLoci, u"Sire Loci"_s},
        {M::SireReleased, u"Sire Released"_s},
        {M::Relatedness, u"Relatedness"_s},
        {M::Metric, u"Metric"_s},
        {M::MatingDesign, u"Design"_s},
        {M::Optimized, u"Optimized"_s},
        {M::Comments, u"Comments"_s},
    };
    return columns;
}

// A column's quoted name, or NULL where the settings map none.
QString selected(const MatingDatabase& db, const DatabaseSettingsFields& s, M column) {
    const ColumnRef& ref = s.matingsColumn(column);
    // An unmapped column still takes its place in the result as NULL, which cellText shows as
    // blank, or as NA for relatedness.
    return ref.isSet() ? db.quoteName(ref.name) : u"NULL"_s;
}

// Relatedness with three decimals, as the board shows it; an empty value is the board's "NA".
QString relatednessText(const QVariant& cell) {
    const auto v = NumberText::fromCell(cell);
    // For example, a cell holding 0.12345 shows as 0.123.
    return v ? QString::number(*v, 'f', 3) : u"NA"_s;
}

QString cellText(M column, const QVariant& cell) {
    // Relatedness is handled before the null check so that an empty relatedness reads NA instead
    // of blank.
    if (column == M::Relatedness)
        return relatednessText(cell);
    if (cell.isNull())
        return QString();
    // Released marks become Yes or No, and every other non-null cell is shown as its string.
    if (column == M::DamReleased || column == M::SireReleased)
        return cell.toBool() ? u"Yes"_s : u"No"_s;
    return cell.toString();
}

// The mean of the values that are numbers, three decimals; "NA" when none is.
QString average(const QList<DbRow>& rows, qsizetype at) {
    // Only cells that read as numbers count toward n. For example, 0.2, an empty cell and 0.4
    // average to 0.300.
    double sum = 0.0;
    int n = 0;
    for (const DbRow& row : rows) {
        if (const auto v = NumberText::fromCell(row.value(at))) {
            sum += *v;
            ++n;
        }
    }
    return n == 0 ? u"NA"_s : QString::number(sum / n, 'f', 3);
}

// The distinct values of one column, in order of appearance.
QString distinct(const QList<QStringList>& rows, qsizetype at) {
    // Empty cells are skipped and each value is kept once, so designs "A", "", "A", "B" give "A,
    // B".
    QStringList seen;
    for (const QStringList& row : rows) {
        if (!row.value(at).isEmpty() && !seen.contains(row.value(at)))
            seen << row.value(at);
    }
    return seen.join(u", "_s);
}

// Date and time come from separate cells, and each part is left out when invalid, so a date alone
// gives "05/01/2024".
QString dateText(const QVariant& date, const QVariant& time) {
    const QDateTime d = MatingDatabase::toDateTime(date);
    const QDateTime t = MatingDatabase::toDateTime(time);
    QStringList parts;
    if (d.isValid())
        parts << d.toString(u"MM/dd/yyyy"_s);
    if (t.isValid())
        parts << t.toString(u"HH:mm:ss"_s);
    return parts.join(u' ');
}

// Both batches and build call this first, so an unmapped batch column throws before any SQL runs.
QString batchColumn(const MatingDatabase& db, const DatabaseSettingsFields& s) {
    if (!s.batchColumn().isSet())
        throw DatabaseError(0, u"Pairloom"_s,
                            u"The database settings map no batch column of the matings table."_s);
    return db.quoteName(s.batchColumn().name);
}

} // namespace

QList<BatchSummary> BatchReport::batches(const MatingDatabase& db,
                                         const DatabaseSettingsFields& s) {
    const QString batch = batchColumn(db, s);
    // An unmapped date or time selects a literal NULL, so every row keeps its four columns.
    const auto earliest = [&](M column) {
        return s.matingsColumn(column).isSet() ? u"MIN("_s + selected(db, s, column) + u')'
                                               : u"NULL"_s;
    };
    // %1 appears four times. Records with a null batch are left out, there is one row per batch,
    // and the largest number comes first. The MIN of date and the MIN of time are taken
    // separately, so they can come from different records.
    const QString sql = u"SELECT %1, %2, %3, COUNT(*) FROM %4 WHERE %1 IS NOT NULL GROUP BY %1 "
                        "ORDER BY %1 DESC"_s.arg(batch, earliest(M::Date), earliest(M::Time),
                                                 db.quoteName(s.matingsTable));
    QList<BatchSummary> out;
    for (const DbRow& row : db.query(sql)) {
        BatchSummary summary;
        summary.batch = row.value(0).toLongLong();
        const QDateTime date = MatingDatabase::toDateTime(row.value(1));
        const QDateTime time = MatingDatabase::toDateTime(row.value(2));
        if (date.isValid())
            summary.recorded = QDateTime(date.date(), time.isValid() ? time.time() : QTime(0, 0));
        summary.pairs = row.value(3).toInt();
        out << summary;
    }
    return out;
}

QString BatchReport::summaryText(const BatchSummary& summary) {
    QString text = u"Batch %1"_s.arg(summary.batch);
    if (summary.recorded.isValid())
        text += u" - "_s + summary.recorded.toString(u"MM/dd/yyyy HH:mm:ss"_s);
    // Singular only for exactly one pair: "Batch 3 - 1 pair", but "Batch 3 - 0 pairs".
    return text + (summary.pairs == 1 ? u" - 1 pair"_s : u" - %1 pairs"_s.arg(summary.pairs));
}

std::optional<ReportDocument> BatchReport::build(const MatingDatabase& db,
                                                 const DatabaseSettingsFields& s, qint64 batch) {
    const QString batchName = batchColumn(db, s);
    QStringList select;
    for (const ReportedColumn& c : reportedColumns())
        select << selected(db, s, c.column);
    // Date and Time follow the reported columns, at positions count and count + 1, and feed only
    // the Recorded header.
    select << selected(db, s, M::Date) << selected(db, s, M::Time);
    // The batch number is bound as a parameter, and the rows come in the order db.storageOrder()
    // gives.
    const QList<DbRow> records = db.query(
        u"SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4"_s.arg(
            select.join(u", "_s), db.quoteName(s.matingsTable), batchName, db.storageOrder()),
        {batch});
    // No record for the batch means no report at all, rather than an empty one.
    if (records.isEmpty())
        return std::nullopt;

    ReportDocument d;
    d.title = u"Batch Report"_s;
    const auto count = reportedColumns().size();
    for (const ReportedColumn& c : reportedColumns())
        d.columns << ReportColumn{c.title};
    for (const DbRow& record : records) {
        QStringList row;
        for (qsizetype i = 0; i < count; ++i)
            row << cellText(reportedColumns().at(i).column, record.value(i));
        d.rows << row;
    }
    // Finds a column's position in reportedColumns, or -1 when it is absent. Every column looked
    // up below is in the list.
    const auto at = [&](M column) {
        for (qsizetype i = 0; i < count; ++i) {
            if (reportedColumns().at(i).column == column)
                return i;
        }
        return qsizetype(-1);
    };
    // Recorded uses the first record's date and time in the query order; Design and Metric list
    // every distinct shown value.
    d.header = {
        {u"Database"_s, s.databaseFileName()},
        {u"Matings table"_s, s.matingsTable},
        {u"Batch"_s, QString::number(batch)},
        {u"Recorded"_s, dateText(records.first().value(count), records.first().value(count + 1))},
        {u"Pairs"_s, QString::number(records.size())},
        {u"Design"_s, distinct(d.rows, at(M::MatingDesign))},
        {u"Metric"_s, distinct(d.rows, at(M::Metric))},
    };
    // The pairs as they came carry the same batch number in matings_nonopt.
    const QList<DbRow> natural =
        db.query(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(
                     db.quoteName(DatabaseSettings::createdMatingsColumnName(M::Relatedness)),
                     db.quoteName(s.matingsNonoptTable),
                     db.quoteName(DatabaseSettings::createdMatingsColumnName(M::Batch))),
                 {batch});
    // The matings_nonopt query uses the created column names rather than the mapped ones, and its
    // only column is index 0. A batch with no rows there shows "no records" instead of NA.
    d.footer = {
        {u"Average relatedness"_s, average(records, at(M::Relatedness))},
        {u"Average relatedness as entered (%1)"_s.arg(s.matingsNonoptTable),
         natural.isEmpty() ? u"no records"_s : average(natural, 0)},
    };
    return d;
}
