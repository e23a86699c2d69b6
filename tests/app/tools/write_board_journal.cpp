// Writes the journal of a board with four pairs, three of them marked Mated, into the settings
// folder named on the command line, as the program would have left it before a crash.
#include "board/BoardJournal.h"
#include "database/settings/SettingsFolder.h"

#include "BoardFixture.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: write_board_journal SETTINGS_DIR\n";
        return 2;
    }
    MatingBoard board;
    fillTestBoard(board, 4);
    for (int r : {0, 2, 3})
        board.setMated(r, true);
    BoardJournal journal{SettingsFolder(args.at(1))};
    if (const Result saved = journal.save(board); !saved) {
        QTextStream(stderr) << saved.error << '\n';
        return 1;
    }
    return 0;
}
