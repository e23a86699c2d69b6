#pragma once

#include "board/MatingBoard.h"
#include "board/MatingsRecorder.h"
#include "database/engine/MatingDatabase.h"
#include "database/settings/DatabaseSettings.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"
#include "TestDatabases.h"
#include "WorkstationTables.h"

#include <QDateTime>

// A workstation's tables holding two batches, for the batch reports:
//   batch 1, recorded from the board on 04/30/2024 09:00:00: the three rows of fillTestBoard,
//     relatedness 0.100, 0.110, 0.120 (as entered 0.300, 0.310, 0.320); the first row's comment
//     holds a comma, quotes and a line break, the second row's female was released.
//   batch 2, written by hand as an older table may hold it: two rows of different designs,
//     "1 to 1" at 0.250 and "2 to 2" with no relatedness (NA); as entered 0.500 and 0.200.
struct RecordedBatches {
    static inline const QString awkwardComment =
        QStringLiteral("Milt thin, \"watery\"\nre-stripped");

    explicit RecordedBatches(const QString& engine)
        : scratch(engine) {
        db.open(scratch.location());
        settings = createWorkstationTables(db, scratch.location());

        MatingBoard board;
        fillTestBoard(board, 3);
        for (int r = 0; r < 3; ++r)
            board.setMated(r, true);
        board.setReleasedFemale(1, true);
        board.setCommentRow(0);
        board.addComment(awkwardComment);
        const QDateTime recorded(QDate(2024, 4, 30), QTime(9, 0, 0));
        MatingsRecorder recorder(db, settings, prompter, [recorded] { return recorded; });
        if (recorder.record(board) != MatingsRecorder::Recording::Recorded)
            qFatal("RecordedBatches: batch 1 was not recorded");
        prompter.clear(); // "Update Complete"

        const auto add = [this](const QString& table, const QString& family, const QString& dam,
                                const QString& design, const QVariant& relatedness) {
            db.addRecord(table, {{QStringLiteral("Batch"), 2},
                                 {QStringLiteral("Family"), family},
                                 {QStringLiteral("Dam"), dam},
                                 {QStringLiteral("Sire"), dam + QStringLiteral("-S")},
                                 {QStringLiteral("Relatedness"), relatedness},
                                 {QStringLiteral("Mating_Design"), design},
                                 {QStringLiteral("Date"), QStringLiteral("05/01/2024")},
                                 {QStringLiteral("Time"), QStringLiteral("10:30:00")}});
        };
        add(settings.matingsTable, QStringLiteral("A1"), QStringLiteral("D21"),
            QStringLiteral("1 to 1"), 0.25);
        add(settings.matingsTable, QStringLiteral("B1"), QStringLiteral("D22"),
            QStringLiteral("2 to 2"), QVariant());
        add(settings.matingsNonoptTable, QStringLiteral("A1"), QStringLiteral("D21"),
            QStringLiteral("1 to 1"), 0.5);
        add(settings.matingsNonoptTable, QStringLiteral("B1"), QStringLiteral("D22"),
            QStringLiteral("2 to 2"), 0.2);
    }

    ScratchDatabase scratch;
    MatingDatabase db;
    DatabaseSettings settings;
    ScriptedPrompter prompter;
};
