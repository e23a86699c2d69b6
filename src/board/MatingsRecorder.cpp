/*
 * Records the board's mated rows as one numbered batch. record checks the selection and asks about
 * unticked rows, then store runs storeBatch in one database transaction. storeBatch locks the
 * matings table, takes the next number from nextBatch and writes two records per mated row: the
 * shown pair into the matings table and the natural pair into the nonopt table. Both records come
 * from the single recordFields list. The board is emptied only after the transaction returns; any
 * failure is reported and the board keeps its pairs.
 */
#include "board/MatingsRecorder.h"

#include "board/MatingBoard.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseRights.h"
#include "database/settings/DatabaseSettings.h"
#include "files/NumberText.h"
#include "ui/Prompter.h"

#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// An empty text is written as an empty field: a number or date column cannot take "".
QVariant text(const QString& value) {
    // An invalid QVariant makes storeBatch leave the column out of the record rather than send an
    // empty text.
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// The relatedness text as the board shows it, "0.834" or "0,834" in the program's locale; "NA"
// is not a number.
bool isNumber(const QString& value) {
    // "NA", or any text NumberText cannot read, counts as not a number.
    return NumberText::parse(value).has_value();
}

// The largest batch already stored leaves no room for another 32-bit batch number.
struct BatchLimitReached {
    // The largest value as text, shown to the operator in the Batch Number Limit message.
    QString largest;
};

// One board row's pair as it goes into a record: the shown pair into the matings table, the
// natural pair (as entered) into "matings_nonopt".
struct RecordSource {
    const BoardRow& row;
    const BoardPair& pair;
    QString comment;
    bool natural;
};

// What every record of one batch shares.
struct RecordContext {
    int batch;
    QString date;
    QString time;
    QString metric;
    QString design;
};

// One column of the records: its matings table column, its fixed name in "matings_nonopt" (empty
// when that table has none), when it is written, and its value (invalid: left out).
struct RecordField {
    enum Needs { Always, Population, Cohort };
    MatingsColumn column;
    QString nonoptName;
    Needs needs;
    // Called once with the shown source and, when nonoptName is set, once with the natural source;
    // both calls get the same context.
    QVariant (*value)(const RecordSource&, const RecordContext&);
};

// The one description of both tables' records, in column order.
const QList<RecordField>& recordFields() {
    using S = const RecordSource&;
    using C = const RecordContext&;
    using M = MatingsColumn;
    // A function-local static, built on first use and shared by every later batch; its order sets
    // the order of the values in each record.
    static const QList<RecordField> fields{
        {M::Batch, u"Batch"_s, RecordField::Always, [](S, C c) { return QVariant(c.batch); }},
        {M::FamilyId, u"Family"_s, RecordField::Always,
         [](S s, C) { return text(s.row.familyId); }},
        {M::DamId, u"Dam"_s, RecordField::Always, [](S s, C) { return text(s.pair.femaleId); }},
        {M::DamPop, u"Dam_Pop"_s, RecordField::Population,
         [](S s, C) { return text(s.pair.femalePop); }},
        {M::DamCohort, u"Dam_Cohort"_s, RecordField::Cohort,
         [](S s, C) { return text(s.pair.femaleCohort); }},
        {M::DamLoci, u"Dam_Scored_Loci"_s, RecordField::Always,
         [](S s, C) { return text(s.pair.femaleLoci); }},
        {M::DamReleased, QString(), RecordField::Always,
         [](S s, C) { return QVariant(qint16(s.row.releasedFemale ? 1 : 0)); }},
        {M::SireId, u"Sire"_s, RecordField::Always, [](S s, C) { return text(s.pair.maleId); }},
        {M::SirePop, u"Sire_Pop"_s, RecordField::Population,
         [](S s, C) { return text(s.pair.malePop); }},
        {M::SireCohort, u"Sire_Cohort"_s, RecordField::Cohort,
         [](S s, C) { return text(s.pair.maleCohort); }},
        {M::SireLoci, u"Sire_Scored_Loci"_s, RecordField::Always,
         [](S s, C) { return text(s.pair.maleLoci); }},
        {M::SireReleased, QString(), RecordField::Always,
         [](S s, C) { return QVariant(qint16(s.row.releasedMale ? 1 : 0)); }},
        {M::Metric, u"Metric"_s, RecordField::Always, [](S, C c) { return text(c.metric); }},
        // A relatedness of "NA" leaves the number column empty.
        {M::Relatedness, u"Relatedness"_s, RecordField::Always,
         [](S s, C) {
             return isNumber(s.pair.relatedness) ? QVariant(s.pair.relatedness) : QVariant();
         }},
        // The pairs as entered were, by definition, not optimized.
        {M::Optimized, u"Optimized"_s, RecordField::Always,
         [](S s, C) { return s.natural ? QVariant(u"No"_s) : text(s.row.optimized); }},
        {M::Date, u"Date"_s, RecordField::Always, [](S, C c) { return QVariant(c.date); }},
        {M::Time, u"Time"_s, RecordField::Always, [](S, C c) { return QVariant(c.time); }},
        {M::Comments, QString(), RecordField::Always,
         [](S s, C) { return s.comment.isEmpty() ? QVariant() : QVariant(s.comment); }},
        {M::MatingDesign, u"Mating_Design"_s, RecordField::Always,
         [](S, C c) { return text(c.design); }},
    };
    return fields;
}

} // namespace

// A null clock falls back to the current local date and time, which supplies each batch's Date and
// Time.
MatingsRecorder::MatingsRecorder(MatingDatabase& db, const DatabaseSettings& settings,
                                 Prompter& prompter, Clock clock)
    : m_db(db)
    , m_settings(settings)
    , m_prompter(prompter)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

MatingsRecorder::Recording MatingsRecorder::record(MatingBoard& board,
                                                   const std::function<void()>& afterEmptied) {
    const int n = board.rowsInUse();
    const int s = board.matedRowsInUse();
    // Either no row is in use or none of them is ticked, so nothing is written and no transaction
    // starts.
    if (n == 0 || s == 0) {
        m_prompter.inform(QStringLiteral("No Matings"),
                          QStringLiteral("There are no matings selected to update."));
        return Recording::NothingSelected;
    }
    // For example, 5 rows in use with 3 ticked asks about 2 unselected matings. The default answer
    // is No, and any answer but Yes leaves the board as it is.
    if (s < n) {
        const QString question =
            QStringLiteral("There are ") + QString::number(n - s) +
            QStringLiteral(" matings that aren't selected.\n\nDo you wish to continue without "
                           "selecting those matings?\nWARNING: All data will be removed after "
                           "updating the matings table");
        const auto answer = m_prompter.message(QStringLiteral("Unselected Matings"), question,
                                               Prompter::Icon::Information,
                                               Prompter::Buttons::YesNo, Prompter::Answer::No);
        if (answer != Prompter::Answer::Yes)
            return Recording::Declined;
    }

    try {
        store(board);
        // The board is emptied only after store returns. A throw from store skips this step, and
        // the catches below leave every row, mark and comment in place.
        board.clearAfterRecording();
        // Runs after the board is emptied and before the Update Complete message.
        if (afterEmptied)
            afterEmptied();
        m_prompter.inform(QStringLiteral("Update Complete"),
                          QStringLiteral("The selected matings have been added to the table '") +
                              m_settings.matingsTable + QStringLiteral("'."));
        return Recording::Recorded;
    } catch (const BatchLimitReached& e) {
        m_prompter.inform(QStringLiteral("Batch Number Limit"),
                          QStringLiteral("The largest batch number in the table '") +
                              m_settings.matingsTable + QStringLiteral("' is ") + e.largest +
                              QStringLiteral(", so the next batch number would not fit a 32-bit "
                                             "whole number.\n\nNothing was recorded."),
                          Prompter::Icon::Critical);
    } catch (const DatabaseError& e) {
        reportFailure(e);
    } catch (const std::exception& e) {
        // Any other exception is wrapped as a DatabaseError with code 0 so its text gets the same
        // report layout.
        m_prompter.inform(
            QStringLiteral("Error"),
            DatabaseError(0, QStringLiteral("Pairloom"), QString::fromUtf8(e.what())).report(),
            Prompter::Icon::Critical);
    }
    return Recording::Failed;
}

void MatingsRecorder::reportFailure(const DatabaseError& e) {
    const QString table = m_settings.matingsTable;
    const QString kept = u"The board keeps its pairs."_s;
    switch (e.lost()) {
    // The commit may or may not have reached the server. The message therefore names m_triedBatch,
    // the number storeBatch last took, for the operator to look up before recording again.
    case DatabaseError::Lost::OutcomeUnknown:
        m_prompter.inform(u"Database Connection Lost"_s,
                          e.report() + u"\n\nLook for batch %1 in the table '%2' before "
                                       "recording again. %3"_s.arg(m_triedBatch)
                                           .arg(table, kept),
                          Prompter::Icon::Critical);
        return;
    case DatabaseError::Lost::Restored:
    // Both cases tell the operator that nothing was recorded and to press Update Matings Table
    // again.
    case DatabaseError::Lost::StillAway:
        m_prompter.inform(u"Database Connection Lost"_s,
                          e.report() + u"\n\nNothing was recorded. %1 Press Update Matings "
                                       "Table again once the server is back."_s.arg(kept),
                          Prompter::Icon::Critical);
        return;
    case DatabaseError::Lost::No:
        break;
    }
    // A timed-out lock on the matings table is reported as another workstation recording.
    if (e.lockTimedOut()) {
        m_prompter.inform(
            u"Matings Table Busy"_s,
            u"Another workstation is recording, try again.\n\nNothing was recorded."_s);
        return;
    }
    // 42501 insufficient_privilege: say which right the role lacks.
    if (e.sqlState() == u"42501") {
        QString lacking;
        // The rights lookup queries the database itself and may fail too. Its error then becomes
        // part of the message instead of replacing the original one.
        try {
            lacking = DatabaseRights::missingText(m_db, m_settings, DatabaseRights::Use::Recording)
                          .value_or(QString());
        } catch (const DatabaseError& rightsError) {
            // The server's own words below still name the table.
            lacking = u"The rights could not be listed: %1"_s.arg(rightsError.description());
        }
        // The server's report comes last, after the list of missing rights when there is one.
        m_prompter.inform(
            u"Missing Database Rights"_s,
            u"Nothing was recorded: the database refused a right this workstation "
            "needs. %1\n\n%2%3"_s.arg(kept, lacking.isEmpty() ? QString() : lacking + u"\n\n"_s,
                                      e.report()),
            Prompter::Icon::Critical);
        return;
    }
    m_prompter.inform(u"Error"_s, e.report(), Prompter::Icon::Critical);
}

void MatingsRecorder::store(const MatingBoard& board) {
    // Everything between the batch number and the last record is one transaction: a failure
    // rolls back every record of this batch, and a connection lost before the batch was stored
    // runs it once more on a new connection.
    m_db.runTransaction([&] { storeBatch(board); });
    // Reached only when runTransaction returns without throwing. So m_lastBatch holds the last
    // committed batch, while m_triedBatch may hold one that failed.
    m_lastBatch = m_triedBatch;
}

void MatingsRecorder::storeBatch(const MatingBoard& board) {
    // Workstations sharing one database take their batch numbers one after the other.
    m_db.lockTableForWriting(m_settings.matingsTable);
    const int batch = nextBatch();
    m_triedBatch = batch;
    // One clock reading serves every record of the batch, so all rows share the same Date and
    // Time.
    const QDateTime now = m_clock();
    const QString date = now.toString(QStringLiteral("MM/dd/yyyy"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const bool usePop = m_settings.usePopulation;
    const bool useCohort = m_settings.useCohort;

    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        const BoardRow& row = board.row(r);
        // Rows out of use or not ticked Mated are skipped; a batch of 3 ticked rows writes 3
        // records to each table.
        if (!row.inUse || !row.mated)
            continue;
        const RecordSource shown{row, row.shown, board.comment(r), false};
        const RecordSource natural{row, row.natural, QString(), true};
        DbValues matings;
        DbValues nonopt;
        for (const RecordField& field : recordFields()) {
            // A population or cohort column switched off in the settings is left out of both
            // tables.
            if ((field.needs == RecordField::Population && !usePop) ||
                (field.needs == RecordField::Cohort && !useCohort))
                continue;
            const RecordContext context{batch, date, time, board.metric(), board.matingDesign()};
            const QVariant value = field.value(shown, context);
            if (value.isValid())
                matings.append({m_settings.matingsColumn(field.column).name, value});
            // DamReleased, SireReleased and Comments have no nonopt name and go only into the
            // matings table.
            if (field.nonoptName.isEmpty())
                continue;
            const QVariant naturalValue = field.value(natural, context);
            if (naturalValue.isValid())
                nonopt.append({field.nonoptName, naturalValue});
        }
        // Each row's matings record is added before its nonopt record. A throw from either ends
        // the loop inside the transaction.
        m_db.addRecord(m_settings.matingsTable, matings);
        m_db.addRecord(m_settings.matingsNonoptTable, nonopt);
    }
}

int MatingsRecorder::nextBatch() const {
    // The column and table names come from the settings and are quoted by the database before
    // going into the SQL text.
    const QString sql = QStringLiteral("SELECT MAX(") +
                        m_db.quoteName(m_settings.batchColumn().name) + QStringLiteral(") FROM ") +
                        m_db.quoteName(m_settings.matingsTable);
    const QList<DbRow> rows = m_db.query(sql);
    // An empty table, or one whose batch values are all empty, gives a MAX of NULL and so batch 1.
    if (rows.isEmpty() || rows.first().isEmpty() || rows.first().first().isNull())
        return 1;
    const QVariant largest = rows.first().first();
    // The largest plus 1, then to a whole number with halves to the even neighbour.
    const auto value = largest.typeId() == QMetaType::QString
                           ? NumberText::parse(largest.toString())
                           : std::optional<double>(largest.toDouble());
    const auto next = value ? NumberText::roundToInt(*value + 1.0) : std::nullopt;
    // No value means the largest batch could not be read as a number or the sum did not round to
    // an int. Both throw before any record is written.
    if (!next)
        throw BatchLimitReached{largest.toString()};
    return *next;
}
