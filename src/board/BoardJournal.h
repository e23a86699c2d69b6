#pragma once

#include "board/MatingBoard.h"
#include "files/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class Prompter;
class SettingsFolder;

// The mating board kept on disk while it holds rows, so that a crash, a power cut or a logout
// between Proceed and Update Matings Table loses no Mated mark, comment or Released tick. The file
// ("board_journal.plf" in the settings folder) is replaced atomically on every change and removed
// when no row is in use (after recording too).
//
// Format: one value a line as in the settings files. A format tag, the time it was written (UTC,
// ISO), the number of rows in use, the design, the metric, the average and whether it is shown,
// then every one of the ten rows with its marks and comment, then "end". It is read strictly:
// anything out of place refuses the whole file.
class BoardJournal {
public:
    static inline const QString formatTag = QStringLiteral("Pairloom board journal 1");

    explicit BoardJournal(const SettingsFolder& folder);

    QString path() const { return m_path; }

    // What a journal holds, read before any of it reaches a board.
    struct Contents {
        QDateTime savedAt; // UTC
        std::array<BoardRow, MatingBoard::rowCount> rows;
        std::array<QString, MatingBoard::rowCount> comments;
        QString average;
        bool averageShown = false;
        QString design;
        QString metric;

        int rowsInUse() const;
        int matedRowsInUse() const;
    };
    enum class Status { Missing, Read, Damaged };
    struct Read {
        Status status = Status::Missing;
        Contents contents;
        QString error; // why a damaged journal was refused
    };

    // Writes the board, or removes the file when no row is in use. A board the same as the last
    // one written is not written again (a scan only moves the highlight). Fails with the reason
    // when the write failed; the previous journal then stays.
    Result save(const MatingBoard& board);
    Read read() const;
    static Read parse(const QStringList& values);
    // The values save() writes for `board` at `savedAt`.
    static QStringList values(const MatingBoard& board, const QDateTime& savedAt);
    // Puts the contents on the board: every row with its marks and comment, the board fields.
    static void restore(const Contents& contents, MatingBoard& board);
    void remove();
    // Renames the journal to "<file>.damaged" (in place of an earlier one), so that the next
    // start does not offer it again and nothing is lost. The new path, or empty on failure.
    QString setAside();

private:
    QString m_path;
    QStringList m_lastBoard; // the last values written, without their time
};

// "1 mated pair is not recorded yet." / "3 mated pairs are not recorded yet."
QString unrecordedPairsText(int matedPairs);

// At start-up: a journal with rows in use is offered back ("Restore the mating board from
// HH:MM?", Yes by default). Yes puts it on the board and keeps the file; No removes it, unless
// `ending` says the program is ending (a logout closed the question), when it stays for the next
// start. A damaged journal is set aside and reported once.
enum class JournalOffer { None, Restored, Discarded, Kept, Damaged };
JournalOffer offerJournaledBoard(BoardJournal& journal, MatingBoard& board, Prompter& prompter,
                                 const std::function<bool()>& ending = {});
