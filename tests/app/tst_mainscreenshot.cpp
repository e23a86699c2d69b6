#include "app/MainWindow.h"
#include "database/DatabaseSettings.h"
#include "database/SettingsFolder.h"

#include "../board/BoardFixture.h"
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
    frmMain window(prompter, settings, SettingsFolder(dir.path()), StartupReaders{});
    window.show();
    window.startUp();
    window.setReadiness(Readiness::Ready);

    MatingBoard& board = window.board();
    fillTestBoard(board, 6);
    BoardRow flagged = board.row(3);
    flagged.flagText = QStringLiteral("Pair mated before\n\n");
    board.fillRow(3, flagged);
    board.setMated(0, true);
    board.setMated(1, true);
    board.setReleasedFemale(0, true);
    window.findChild<QLineEdit*>(QStringLiteral("txtPitCur2"))->setText(QStringLiteral("m002"));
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
