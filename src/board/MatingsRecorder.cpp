#include "board/MatingsRecorder.h"

#include "board/MatingBoard.h"
#include "database/DatabaseSettings.h"
#include "database/MatingDatabase.h"
#include "database/NumberText.h"
#include "ui/Prompter.h"

#include <cmath>
#include <exception>

namespace {

// An empty text is written as an empty field: a number or date column cannot take "".
QVariant text(const QString& value) {
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// The relatedness text as the board shows it, "0.834" or "0,834" in the program's locale; "NA"
// is not a number.
bool isNumber(const QString& value) {
    return NumberText::parse(value).has_value();
}

// The largest batch already stored leaves no room for another 32-bit batch number.
struct BatchLimitReached {
    QString largest;
};

} // namespace

MatingsRecorder::MatingsRecorder(MatingDatabase& db, const DatabaseSettings& settings,
                                 Prompter& prompter, Clock clock)
    : m_db(db)
    , m_settings(settings)
    , m_prompter(prompter)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })) {}

MatingsRecorder::Outcome MatingsRecorder::record(MatingBoard& board, const QString& metric,
                                                 const std::function<void()>& afterEmptied) {
    const int n = board.rowsInUse();
    const int s = board.matedRowsInUse();
    if (n == 0 || s == 0) {
        m_prompter.inform(QStringLiteral("No Matings"),
                          QStringLiteral("There are no matings selected to update."));
        return Outcome::NothingSelected;
    }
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
            return Outcome::Declined;
    }

    try {
        store(board, metric);
        board.clearAfterRecording();
        if (afterEmptied)
            afterEmptied();
        m_prompter.inform(QStringLiteral("Update Complete"),
                          QStringLiteral("The selected matings have been added to the table '") +
                              m_settings.matingsTable + QStringLiteral("'."));
        return Outcome::Recorded;
    } catch (const BatchLimitReached& e) {
        m_prompter.inform(QStringLiteral("Batch Number Limit"),
                          QStringLiteral("The largest batch number in the table '") +
                              m_settings.matingsTable + QStringLiteral("' is ") + e.largest +
                              QStringLiteral(", so the next batch number would not fit a 32-bit "
                                             "whole number.\n\nNothing was recorded."),
                          Prompter::Icon::Critical);
    } catch (const DatabaseError& e) {
        if (e.lockTimedOut())
            m_prompter.inform(QStringLiteral("Matings Table Busy"),
                              QStringLiteral("Another workstation is recording, try again.\n\n"
                                             "Nothing was recorded."));
        else
            m_prompter.inform(QStringLiteral("Error"), e.report(), Prompter::Icon::Critical);
    } catch (const std::exception& e) {
        m_prompter.inform(
            QStringLiteral("Error"),
            DatabaseError(0, QStringLiteral("Pairloom"), QString::fromUtf8(e.what())).report(),
            Prompter::Icon::Critical);
    }
    return Outcome::Failed;
}

void MatingsRecorder::store(const MatingBoard& board, const QString& metric) {
    // Everything between the batch number and the last record is one transaction: a failure
    // rolls back every record of this batch.
    DatabaseTransaction transaction(m_db);
    // Workstations sharing one database take their batch numbers one after the other.
    m_db.lockTableForWriting(m_settings.matingsTable);
    const int batch = nextBatch();
    const QDateTime now = m_clock();
    const QString date = now.toString(QStringLiteral("MM/dd/yyyy"));
    const QString time = now.toString(QStringLiteral("HH:mm:ss"));
    const bool usePop = m_settings.usePopulation;
    const bool useCohort = m_settings.useCohort;

    const auto column = [this](MatingsColumn c) { return m_settings.matingsColumn(c).name; };
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        const BoardRow& row = board.row(r);
        if (!row.inUse || !row.mated)
            continue;
        const BoardPair& p = row.shown;
        DbValues values;
        values.append({column(MatingsColumn::Batch), batch});
        values.append({column(MatingsColumn::FamilyId), text(row.familyId)});
        values.append({column(MatingsColumn::DamId), text(p.femaleId)});
        if (usePop)
            values.append({column(MatingsColumn::DamPop), text(p.femalePop)});
        if (useCohort)
            values.append({column(MatingsColumn::DamCohort), text(p.femaleCohort)});
        values.append({column(MatingsColumn::DamLoci), text(p.femaleLoci)});
        values.append({column(MatingsColumn::DamReleased), qint16(row.releasedFemale ? 1 : 0)});
        values.append({column(MatingsColumn::SireId), text(p.maleId)});
        if (usePop)
            values.append({column(MatingsColumn::SirePop), text(p.malePop)});
        if (useCohort)
            values.append({column(MatingsColumn::SireCohort), text(p.maleCohort)});
        values.append({column(MatingsColumn::SireLoci), text(p.maleLoci)});
        values.append({column(MatingsColumn::SireReleased), qint16(row.releasedMale ? 1 : 0)});
        values.append({column(MatingsColumn::Metric), text(metric)});
        if (isNumber(p.relatedness))
            values.append({column(MatingsColumn::Relatedness), p.relatedness});
        values.append({column(MatingsColumn::Optimized), text(row.optimized)});
        values.append({column(MatingsColumn::Date), date});
        values.append({column(MatingsColumn::Time), time});
        if (!board.comment(r).isEmpty())
            values.append({column(MatingsColumn::Comments), board.comment(r)});
        values.append({column(MatingsColumn::MatingDesign), text(board.matingDesign())});
        m_db.addRecord(m_settings.matingsTable, values);
    }

    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        const BoardRow& row = board.row(r);
        if (!row.inUse || !row.mated)
            continue;
        const BoardPair& p = row.natural;
        DbValues values;
        values.append({QStringLiteral("Batch"), batch});
        values.append({QStringLiteral("Family"), text(row.familyId)});
        values.append({QStringLiteral("Dam"), text(p.femaleId)});
        if (usePop)
            values.append({QStringLiteral("Dam_Pop"), text(p.femalePop)});
        if (useCohort)
            values.append({QStringLiteral("Dam_Cohort"), text(p.femaleCohort)});
        values.append({QStringLiteral("Dam_Scored_Loci"), text(p.femaleLoci)});
        values.append({QStringLiteral("Sire"), text(p.maleId)});
        if (usePop)
            values.append({QStringLiteral("Sire_Pop"), text(p.malePop)});
        if (useCohort)
            values.append({QStringLiteral("Sire_Cohort"), text(p.maleCohort)});
        values.append({QStringLiteral("Sire_Scored_Loci"), text(p.maleLoci)});
        values.append({QStringLiteral("Metric"), text(metric)});
        if (isNumber(p.relatedness))
            values.append({QStringLiteral("Relatedness"), p.relatedness});
        values.append({QStringLiteral("Optimized"), QStringLiteral("No")});
        values.append({QStringLiteral("Date"), date});
        values.append({QStringLiteral("Time"), time});
        values.append({QStringLiteral("Mating_Design"), text(board.matingDesign())});
        m_db.addRecord(m_settings.matingsNonoptTable, values);
    }

    transaction.commit();
    m_lastBatch = batch;
}

int MatingsRecorder::nextBatch() const {
    const QString sql = QStringLiteral("SELECT MAX(") +
                        m_db.quoteName(m_settings.batchColumn().name) + QStringLiteral(") FROM ") +
                        m_db.quoteName(m_settings.matingsTable);
    const QList<DbRow> rows = m_db.query(sql);
    if (rows.isEmpty() || rows.first().isEmpty() || rows.first().first().isNull())
        return 1;
    const QVariant largest = rows.first().first();
    // The largest plus 1, then to a whole number with halves to the even neighbour.
    const auto value = largest.typeId() == QMetaType::QString
                           ? NumberText::parse(largest.toString())
                           : std::optional<double>(largest.toDouble());
    const auto next = value ? NumberText::roundToInt(*value + 1.0) : std::nullopt;
    if (!next)
        throw BatchLimitReached{largest.toString()};
    return *next;
}
