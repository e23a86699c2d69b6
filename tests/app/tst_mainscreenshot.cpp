/*
 * Builds a main window with default settings, fills six board rows with sample tags, family IDs,
 * relatedness values and one warning flag, marks two rows mated and one female released, then
 * grabs the window as a pixmap. The test passes once the grab is not null. The picture is written
 * out as PNG only when the environment variable read below names a path.
 */
#include "app/MainWindow.h"
#include "database/settings/DatabaseSettings.h"
#include "database/settings/SettingsFolder.h"

#include "BoardFixture.h"
#include "ScriptedPrompter.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Renders the main screen with a filled board. With PAIRLOOM_SCREENSHOT naming a file it saves
// the picture there (docs/main-screen.png is made this way under Xvfb, see docs/README.md).
class TestMainScreenshot : public QObject {
    Q_OBJECT
private slots:
    void filledBoard();
};

void TestMainScreenshot::filledBoard() {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    DatabaseSettings settings;
    MainWindow window(prompter, settings, SettingsFolder(dir.path()), StartupReaders{});
    window.show();
    window.startUp();
    window.setReadiness(Readiness::Ready);

    // Six pairs as a hatchery would see them: PIT tags, family IDs with a prefix, one flag.
    MatingBoard& board = window.board();
    fillTestBoard(board, 6);
    const char* females[] = {"999.0000012345", "999.0000012360", "999.0000012388",
                             "999.0000012402", "999.0000012417", "999.0000012433"};
    const char* males[] = {"999.0000014620", "999.0000014651", "999.0000014627",
                           "999.0000014702", "999.0000014688", "999.0000014710"};
    const char* relatedness[] = {"0.062", "0.118", "0.215", "0.091", "NA", "0.143"};
    for (int r = 0; r < 6; ++r) {
        BoardRow row = board.row(r);
        // Family IDs are zero-padded to two digits: row 0 gives "WS24-01" and row 5 gives
        // "WS24-06".
        row.familyId = QStringLiteral("WS24-") + QString::number(r + 1).rightJustified(2, u'0');
        row.shown.femaleId = QString::fromLatin1(females[r]);
        row.shown.maleId = QString::fromLatin1(males[r]);
        row.shown.relatedness = QString::fromLatin1(relatedness[r]);
        // Only row 2 carries flag text, so only its flag button shows in the picture.
        if (r == 2)
            row.flagText = QStringLiteral("This pair has been mated before.\n\n");
        board.fillRow(r, row);
    }
    board.setAverage(QStringLiteral("0.126"));
    board.setMated(0, true);
    board.setMated(1, true);
    board.setReleasedFemale(0, true);
    window.findChild<QLineEdit*>(QStringLiteral("currentIdEdit"))
        ->setText(QStringLiteral("999.0000014651"));
    // A fixed size keeps the layout the same on every run. Waiting for exposure means grab paints
    // the window as it stands on screen.
    window.resize(1120, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QPixmap picture = window.grab();
    QVERIFY(!picture.isNull());
    const QString target = qEnvironmentVariable("PAIRLOOM_SCREENSHOT");
    if (!target.isEmpty())
        QVERIFY(picture.save(target, "PNG"));
}

QTEST_MAIN(TestMainScreenshot)
#include "tst_mainscreenshot.moc"
