/*
 * Checks the start-up screen that SplashScreen shows while PermutationTables builds its tables. It
 * covers the screen's starting widgets and its frameless, fixed-size window, and the caption and
 * bar value seen at each progressShown signal. It also covers a key press that hides the screen
 * while the build goes on, and startUp, which passes the built tables to a factory for the main
 * window. Child widgets are found by object name, so those names must match the ones SplashScreen
 * sets. The build has finished by the time loadTables or startUp returns.
 */
#include "app/SplashScreen.h"
#include "pairing/PermutationTables.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

class tst_Splash : public QObject {
    Q_OBJECT
private slots:
    void startsAtZero();
    void showsEveryStep();
    void keyClosesButLoadingGoesOn();
    void mainScreenOpensAfterLoading();
};

void tst_Splash::startsAtZero() {
    SplashScreen splash;
    // findChild returns null for a missing or renamed child, so the combined check below guards
    // every dereference that follows.
    auto* progress = splash.findChild<QLabel*>("progressLabel");
    auto* bar = splash.findChild<QProgressBar*>("progressBar");
    auto* version = splash.findChild<QLabel*>("versionLabel");
    auto* logo = splash.findChild<QLabel*>("logoImage");
    QVERIFY(progress && bar && version && logo);
    QCOMPARE(progress->text(), QString("Loading Progress: 0%"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(version->text(), QString("Version 1.01"));
    QVERIFY(!logo->pixmap().isNull());
    QVERIFY(logo->hasScaledContents());
    // No control box, no minimise or maximise buttons, fixed size.
    const Qt::WindowFlags flags = splash.windowFlags();
    QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(splash.minimumSize(), splash.maximumSize());
}

void tst_Splash::showsEveryStep() {
    SplashScreen splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    auto* progress = splash.findChild<QLabel*>("progressLabel");
    auto* bar = splash.findChild<QProgressBar*>("progressBar");
    QStringList captions;
    QList<int> values;
    // The slot runs inside loadTables at each emission, so it records the caption and bar as they
    // stand at that step.
    connect(&splash, &SplashScreen::progressShown, this, [&](int) {
        captions << progress->text();
        values << bar->value();
    });
    PermutationTables tables;
    splash.loadTables(tables);
    QVERIFY(tables.isBuilt());
    // There are eleven emissions: 10 is reported twice, then the bar moves on by tens to 100.
    QCOMPARE(values, (QList<int>{10, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    QCOMPARE(captions.first(), QString("Loading Progress: 10%"));
    QCOMPARE(captions.at(1), QString("Loading Progress: 10%"));
    QCOMPARE(captions.at(4), QString("Loading Progress: 40%"));
    QCOMPARE(captions.last(), QString("Loading Progress: 100%"));
    QVERIFY(splash.isVisible());
}

void tst_Splash::keyClosesButLoadingGoesOn() {
    SplashScreen splash;
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QList<bool> visibleAfterStep;
    connect(&splash, &SplashScreen::progressShown, this, [&](int) {
        visibleAfterStep << splash.isVisible();
        // A key pressed while the third table is built reaches the screen at the next step.
        if (visibleAfterStep.size() == 2)
            QCoreApplication::postEvent(
                &splash, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    });
    PermutationTables tables;
    splash.loadTables(tables);
    QVERIFY(!splash.isVisible());
    // Every step is still reported after the screen is hidden. Together with showsEveryStep, this
    // ties buildSteps to the eleven emissions seen there.
    QCOMPARE(visibleAfterStep.size(), PermutationTables::buildSteps);
    QCOMPARE(visibleAfterStep.mid(0, 2), (QList<bool>{true, true}));
    // The screen is already hidden when the third step is reported, and it stays hidden to the
    // end.
    QCOMPARE(visibleAfterStep.at(2), false);
    QVERIFY(tables.isBuilt());
    QCOMPARE(tables.table(10).count(), std::size_t(3628800));
}

void tst_Splash::mainScreenOpensAfterLoading() {
    // A key pressed while loading closes the start-up screen; the main screen still opens, with
    // every table built.
    bool keySent = false;
    // A zero timer fires only once events are processed, which happens inside startUp while the
    // screen is up. keySent shows that the timer found the screen visible.
    QTimer::singleShot(0, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("splashScreen") && w->isVisible()) {
                QTest::keyClick(w, Qt::Key_Space);
                keySent = true;
            }
        }
    });
    PermutationTables tables;
    std::size_t tenAtOpen = 0;
    QWidget* main = startUp(tables, [&](const PermutationTables& t) -> QWidget* {
        // Reading the count inside the factory shows the tables are complete when the main screen
        // is made, not just after startUp returns.
        tenAtOpen = t.table(10).count();
        auto* w = new QWidget;
        w->setObjectName("mainStandIn");
        return w;
    });
    QVERIFY(keySent);
    QVERIFY(main);
    QCOMPARE(main->objectName(), QString("mainStandIn"));
    QCOMPARE(tenAtOpen, std::size_t(3628800));
    // topLevelWidgets also lists hidden widgets, so this checks that the start-up screen was
    // destroyed, not merely hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("splashScreen"));
    // startUp hands the main widget to the caller, who must delete it.
    delete main;
}

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
