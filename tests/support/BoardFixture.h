#pragma once

#include "board/MatingBoard.h"

#include <QString>

// Fills the board as Proceed would, for tests and the screenshot, until the Individual Input
// screen can: `rows` rows of design "1 to 1" under the proportion of shared alleles, female "F00n",
// male "M00n", relatedness 0.1n0; the natural pair of every row swaps in the next row's male.
inline void fillTestBoard(MatingBoard& board, int rows) {
    for (int r = 0; r < rows; ++r) {
        const auto id = [](const char* prefix, int n) {
            return QString::fromLatin1(prefix) + QString::number(n).rightJustified(3, '0');
        };
        BoardRow row;
        row.familyId = QStringLiteral("FAM") + QString::number(r + 1);
        row.maleNumber = QString::number(r + 1);
        row.shown.femaleId = id("F", r + 1);
        row.shown.maleId = id("M", r + 1);
        row.shown.relatedness = QString::number(0.1 + 0.01 * r, 'f', 3);
        row.shown.femaleLoci = QStringLiteral("12");
        row.shown.maleLoci = QStringLiteral("11");
        row.shown.femalePop = QStringLiteral("North");
        row.shown.malePop = QStringLiteral("South");
        row.shown.femaleCohort = QStringLiteral("2021");
        row.shown.maleCohort = QStringLiteral("2022");
        row.natural = row.shown;
        row.natural.maleId = id("M", (r + 1) % rows + 1);
        row.natural.relatedness = QString::number(0.3 + 0.01 * r, 'f', 3);
        row.optimized = QStringLiteral("YES");
        board.fillRow(r, row);
    }
    board.hideRowsFrom(rows);
    board.setAverage(QString::number(0.1 + 0.005 * (rows - 1), 'f', 3));
    board.setMatingDesign(QStringLiteral("1 to 1"));
    board.setMetric(QStringLiteral("Proportion of Shared Alleles"));
}
