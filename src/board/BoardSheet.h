#pragma once

#include "board/ReportDocument.h"

#include <QDateTime>
#include <QString>

class MatingBoard;

// The spawning sheet: the board's rows in use on one page, taken to the tank before the fish are
// stripped. The Mated and Released marks are empty boxes to tick by hand, whatever the board
// holds, because the crew marks what really happened.
namespace BoardSheet {

ReportDocument build(const MatingBoard& board, const QString& databaseName,
                     const QDateTime& printedAt);

} // namespace BoardSheet
