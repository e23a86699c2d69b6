/*
 * Checks that every picture in the user guide is scaled to fit the help window, both at the size
 * it opens with and when narrowed to 560 points. The guide must not scroll sideways, at least five
 * pictures must be found, and each must have a positive width no wider than the browser's
 * viewport.
 */
#include "app/UserGuideWindow.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

class TestUserGuide : public QObject {
    Q_OBJECT

private slots:
    void picturesFitTheWindow_data();
    void picturesFitTheWindow();
};

void TestUserGuide::picturesFitTheWindow_data() {
    QTest::addColumn<int>("width");
    // Zero leaves the window at the size it opens with.
    QTest::newRow("as opened") << 0;
    QTest::newRow("narrowed") << 560;
}

// The guide's pictures are screenshots of about 1100 points; in the help window they are
// scaled down to its width, so the guide never scrolls sideways.
void TestUserGuide::picturesFitTheWindow() {
    QFETCH(int, width);
    const QString path = userGuidePath();
    QVERIFY(!path.isEmpty());
    UserGuideWindow window(path);
    if (width > 0)
        window.resize(width, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* browser = window.findChild<QTextBrowser*>("guideBrowser");
    // The check is retried because the layout settles only after the window is shown.
    QTRY_COMPARE(browser->horizontalScrollBar()->maximum(), 0);
    int pictures = 0;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
            if (!picture.isValid())
                continue;
            ++pictures;
            QVERIFY(picture.width() > 0);
            // The check is against the viewport, not the window, because the browser's frame and
            // scroll bar take part of the width.
            QVERIFY(picture.width() <= browser->viewport()->width());
        }
    }
    QVERIFY(pictures >= 5);
}

QTEST_MAIN(TestUserGuide)
#include "tst_userguide.moc"
