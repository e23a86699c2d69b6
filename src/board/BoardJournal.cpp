/*
 * Keeps the mating board in a journal file in the settings folder so that a later run can offer to
 * bring it back. save flattens the board into a fixed-length list of values and writes it with
 * LineFile, unless the list matches the last saved board apart from its time. The list holds a
 * format tag, a header, one block per row and an end marker. parse checks that list value by
 * value, and read adds the file's own read errors. offerJournaledBoard uses these at start-up: a
 * damaged file is set aside and reported, an empty board is removed, and otherwise the user is
 * asked whether to restore it.
 */
#include "board/BoardJournal.h"

#include "database/settings/SettingsFolder.h"
#include "files/LineFile.h"
#include "ui/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr int headerValues = 7; // tag, time, rows in use, design, metric, average, shown
// Per row: the use flag, family, male number, two pairs of nine, flag text, optimized, three marks
// and the comment, 3 + 18 + 2 + 3 + 1 = 27.
constexpr int rowValues = 27;
// The header plus the end tag make 8 values, so a board needs 8 + 27 × rowCount values in all.
constexpr int valueCount = headerValues + MatingBoard::rowCount * rowValues + 1;
const QString endTag = u"end"_s;

QString flag(bool on) {
    return on ? u"1"_s : u"0"_s;
}

// Nine values, in the order Reader::pair reads them; the two must change together.
void appendPair(QStringList& out, const BoardPair& p) {
    out << p.femaleId << p.maleId << p.relatedness << p.femaleLoci << p.maleLoci << p.femalePop
        << p.malePop << p.femaleCohort << p.maleCohort;
}

// Reads the values in order; any value out of place marks the whole read as failed.
class Reader {
public:
    explicit Reader(const QStringList& values)
        : m_values(values) {}

    // Past the end this returns an empty string instead of failing, but parse checks the length
    // first.
    QString text() { return m_pos < m_values.size() ? m_values.at(m_pos++) : QString(); }
    // Anything but "0" or "1" records a failure and reads as false, so reading carries on to the
    // end.
    bool flag(const char* what) {
        const QString v = text();
        if (v != "0"_L1 && v != "1"_L1)
            fail(u"%1 is \"%2\", not 0 or 1"_s.arg(QLatin1StringView(what), v));
        return v == "1"_L1;
    }
    void pair(BoardPair& p) {
        p.femaleId = text();
        p.maleId = text();
        p.relatedness = text();
        p.femaleLoci = text();
        p.maleLoci = text();
        p.femalePop = text();
        p.malePop = text();
        p.femaleCohort = text();
        p.maleCohort = text();
    }
    // Only the first failure is kept, so the message names the earliest bad value.
    void fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = why;
    }
    QString error() const { return m_error; }

private:
    // Holds a reference, so the Reader must not outlive the list it was given.
    const QStringList& m_values;
    qsizetype m_pos = 0;
    QString m_error;
};

} // namespace

int BoardJournal::Contents::rowsInUse() const {
    int n = 0;
    for (const BoardRow& r : rows)
        n += r.inUse ? 1 : 0;
    return n;
}

int BoardJournal::Contents::matedRowsInUse() const {
    int n = 0;
    for (const BoardRow& r : rows)
        n += (r.inUse && r.mated) ? 1 : 0;
    return n;
}

BoardJournal::BoardJournal(const SettingsFolder& folder)
    : m_path(folder.filePath(SettingsFolder::boardJournalFile)) {}

QStringList BoardJournal::values(const MatingBoard& board, const QDateTime& savedAt) {
    QStringList out;
    out.reserve(valueCount);
    // The time is stored in UTC ISO form. Every row is written whether in use or not, so every
    // journal has the same length.
    out << formatTag << savedAt.toUTC().toString(Qt::ISODate) << QString::number(board.rowsInUse())
        << board.matingDesign() << board.metric() << board.averageRelatedness()
        << flag(board.averageShown());
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        const BoardRow& row = board.row(r);
        out << flag(row.inUse) << row.familyId << row.maleNumber;
        appendPair(out, row.shown);
        appendPair(out, row.natural);
        out << row.flagText << row.optimized << flag(row.mated) << flag(row.releasedFemale)
            << flag(row.releasedMale) << board.comment(r);
    }
    out << endTag;
    return out;
}

// An empty board removes the journal instead of writing one. The time at index 1 is left out of
// the comparison, so an unchanged board writes nothing unless the file has gone. m_lastBoard
// changes only after a successful write, so a failed write is tried again on the next save.
Result BoardJournal::save(const MatingBoard& board) {
    if (board.rowsInUse() == 0) {
        remove();
        return Result::done();
    }
    QStringList all = values(board, QDateTime::currentDateTimeUtc());
    QStringList withoutTime = all;
    withoutTime.removeAt(1);
    if (withoutTime == m_lastBoard && QFileInfo::exists(m_path))
        return Result::done();
    if (Result written = LineFile::writeValues(m_path, all); !written)
        return written;
    m_lastBoard = withoutTime;
    return Result::done();
}

BoardJournal::Read BoardJournal::parse(const QStringList& values) {
    Read result;
    result.status = Status::Damaged;
    // The tag is checked before the length, so a file of another version is reported as such and
    // not by its size.
    if (values.value(0) != formatTag) {
        result.error = u"it is not a board journal of this version"_s;
        return result;
    }
    if (values.size() != valueCount || values.last() != endTag) {
        result.error = u"it holds %1 values instead of %2"_s.arg(values.size()).arg(valueCount);
        return result;
    }
    Reader in(values);
    Contents c;
    in.text(); // the tag
    c.savedAt = QDateTime::fromString(in.text(), Qt::ISODate);
    if (!c.savedAt.isValid())
        in.fail(u"its time is not a date and time"_s);
    bool numberOk = false;
    const QString rowsText = in.text();
    const int rowsInUse = rowsText.toInt(&numberOk);
    // A bad count is recorded but reading goes on, and only the first failure reaches the message.
    if (!numberOk || rowsInUse < 0 || rowsInUse > MatingBoard::rowCount)
        in.fail(u"the number of rows in use is \"%1\""_s.arg(rowsText));
    c.design = in.text();
    c.metric = in.text();
    c.average = in.text();
    c.averageShown = in.flag("whether the average is shown");
    for (int r = 0; r < MatingBoard::rowCount; ++r) {
        BoardRow& row = c.rows.at(size_t(r));
        row.inUse = in.flag("a row's use");
        row.familyId = in.text();
        row.maleNumber = in.text();
        in.pair(row.shown);
        in.pair(row.natural);
        row.flagText = in.text();
        row.optimized = in.text();
        row.mated = in.flag("a Mated mark");
        row.releasedFemale = in.flag("a Released mark");
        row.releasedMale = in.flag("a Released mark");
        c.comments.at(size_t(r)) = in.text();
        // The rows in use are always the first ones.
        if (row.inUse != (r < rowsInUse))
            in.fail(u"row %1 does not match the number of rows in use"_s.arg(r + 1));
    }
    // The contents are returned only when every value was in place; otherwise the status stays
    // Damaged.
    if (!in.error().isEmpty()) {
        result.error = in.error();
        return result;
    }
    result.status = Status::Read;
    result.contents = c;
    return result;
}

BoardJournal::Read BoardJournal::read() const {
    // A missing file returns a default-constructed Read, with no error text.
    if (!QFileInfo::exists(m_path))
        return {};
    const LineFile::Lines file = LineFile::readValues(m_path);
    if (!file.ok) {
        Read result;
        result.status = Status::Damaged;
        result.error = file.error;
        return result;
    }
    return parse(file.lines);
}

void BoardJournal::restore(const Contents& contents, MatingBoard& board) {
    for (int r = 0; r < MatingBoard::rowCount; ++r)
        board.restoreRow(r, contents.rows.at(size_t(r)), contents.comments.at(size_t(r)));
    board.setMatingDesign(contents.design);
    board.setMetric(contents.metric);
    board.setAverage(contents.average, contents.averageShown);
}

void BoardJournal::remove() {
    QFile::remove(m_path);
    m_lastBoard.clear();
}

// Any earlier .damaged copy is removed first so that the rename can take its name. An empty return
// means the rename failed and the journal stays where it was. Clearing m_lastBoard makes the next
// save write.
QString BoardJournal::setAside() {
    const QString aside = m_path + u".damaged"_s;
    QFile::remove(aside);
    m_lastBoard.clear();
    return QFile::rename(m_path, aside) ? aside : QString();
}

// Singular only for exactly one: "1 mated pair is", but "2 mated pairs are".
QString unrecordedPairsText(int matedPairs) {
    return matedPairs == 1 ? u"1 mated pair is not recorded yet."_s
                           : u"%1 mated pairs are not recorded yet."_s.arg(matedPairs);
}

JournalOffer offerJournaledBoard(BoardJournal& journal, MatingBoard& board, Prompter& prompter,
                                 const std::function<bool()>& ending) {
    const BoardJournal::Read read = journal.read();
    switch (read.status) {
    case BoardJournal::Status::Missing:
        return JournalOffer::None;
    case BoardJournal::Status::Damaged: {
        // The file is moved aside before the message, so the next run does not find it again,
        // whatever the user does now.
        const QString aside = journal.setAside();
        QString text = u"The mating board saved at the last run could not be read: %1 is damaged "
                       u"(%2)."_s.arg(QDir::toNativeSeparators(journal.path()), read.error);
        if (!aside.isEmpty())
            text += u"\n\nIt was kept as %1."_s.arg(QDir::toNativeSeparators(aside));
        prompter.inform(u"Mating Board Not Restored"_s, text, Prompter::Icon::Exclamation);
        return JournalOffer::Damaged;
    }
    case BoardJournal::Status::Read:
        break;
    }
    const BoardJournal::Contents& contents = read.contents;
    // A board with no row in use is removed without asking.
    if (contents.rowsInUse() == 0) {
        journal.remove();
        return JournalOffer::None;
    }
    const QDateTime local = contents.savedAt.toLocalTime();
    // A board from another day says which day.
    const QString when = local.date() == QDate::currentDate()
                             ? local.toString(u"HH:mm"_s)
                             : local.toString(u"yyyy-MM-dd HH:mm"_s);
    // The question says how many rows in use are marked Mated, or that none is.
    const int mated = contents.matedRowsInUse();
    const QString state =
        mated > 0 ? unrecordedPairsText(mated) : u"No pair on it is marked Mated."_s;
    const bool restore = prompter.askYesNo(
        u"Restore Mating Board"_s, u"Restore the mating board from %1?\n\n%2"_s.arg(when, state));
    // Checked after the question: if the program is ending, the journal is neither restored nor
    // removed, so the next run can offer it again.
    if (ending && ending())
        return JournalOffer::Kept;
    // Declining removes the journal, so the same board is not offered again.
    if (!restore) {
        journal.remove();
        return JournalOffer::Discarded;
    }
    BoardJournal::restore(contents, board);
    return JournalOffer::Restored;
}
