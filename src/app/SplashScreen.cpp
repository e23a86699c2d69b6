/*
 * Shows the start-up dialog: a framed logo, title, subtitle and version above a caption and a bar
 * that follow the permutation-table build. loadTables drives PermutationTables::build with a
 * callback that updates the caption and bar, pumps the event loop and emits progressShown. The
 * same pumping delivers key presses to the event filter, which closes the window while the build
 * keeps going. startUp creates the splash on the stack, builds the tables through it and destroys
 * it, and only then calls openMain.
 */
#include "app/SplashScreen.h"

#include "pairing/PermutationTables.h"
#include "ui/Logo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

// Frameless, so the framed box drawn below is the only border.
SplashScreen::SplashScreen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("splashScreen"));
    setWindowTitle(QStringLiteral("Pairloom"));
    // Closing it early must not end the program before the main screen opens.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);

    m_logoImage = new QLabel(frame);
    m_logoImage->setObjectName(QStringLiteral("logoImage"));
    m_logoImage->setPixmap(programLogo(128));
    m_logoImage->setScaledContents(true);
    // A fixed 128 by 128 size with scaled contents makes the pixmap fill the label exactly.
    m_logoImage->setFixedSize(128, 128);

    auto* title = new QLabel(QStringLiteral("Pairloom"), frame);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    // Doubles the inherited point size, for example 9 pt becomes 18 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.0);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* subtitle = new QLabel(QStringLiteral("Mating Optimization Software"), frame);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    auto* credits =
        new QLabel(QStringLiteral("Least related pairs by proportion of shared alleles"), frame);
    credits->setObjectName(QStringLiteral("creditsLabel"));
    credits->setWordWrap(true);

    m_versionLabel = new QLabel(QStringLiteral("Version 1.01"), frame);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_progressLabel = new QLabel(progressCaption(0), frame);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressBar = new QProgressBar(frame);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    // A 0 to 100 range lets the build's percent go straight into setValue.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    // The bar's own text is hidden because the caption above already shows the percent.
    m_progressBar->setTextVisible(false);

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addWidget(credits);
    texts->addStretch();
    texts->addWidget(m_versionLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(m_logoImage);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(16, 16, 16, 16);
    inner->addLayout(top);
    inner->addSpacing(12);
    inner->addWidget(m_progressLabel);
    inner->addWidget(m_progressBar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    // Key presses on any part of the screen reach it first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // StrongFocus lets the dialog itself take focus, so keyPressEvent still sees keys when no
    // child has focus.
    setFocusPolicy(Qt::StrongFocus);

    // The width is at least 440 px, and the height is the size hint's. For example, a hint 380 px
    // wide becomes 440.
    setFixedSize(qMax(sizeHint().width(), 440), sizeHint().height());
    // Centres the dialog on the primary screen's available area. With no screen, the position is
    // left unchanged.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString SplashScreen::progressCaption(int percent) {
    // For example, 40 gives "Loading Progress: 40%".
    return QStringLiteral("Loading Progress: %1%").arg(percent);
}

void SplashScreen::loadTables(PermutationTables& tables) {
    // Let the screen appear with its 0% before the first step.
    QCoreApplication::processEvents();
    // The callback ignores its first argument; only the percent drives the display.
    tables.build([this](int, int percent) {
        m_progressLabel->setText(progressCaption(percent));
        m_progressBar->setValue(percent);
        // The build runs inline on this thread, so without this call the label and bar would not
        // repaint and key presses would wait until the build ended.
        QCoreApplication::processEvents();
        // Emitted after the repaint, so a listener sees the screen already showing this percent.
        emit progressShown(percent);
    });
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event) {
    // A key press on any filtered child closes the dialog and is consumed, so that child never
    // receives it.
    if (event->type() == QEvent::KeyPress) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Handles keys that reach the dialog itself rather than a child.
void SplashScreen::keyPressEvent(QKeyEvent* event) {
    event->accept();
    close();
}

QWidget* startUp(PermutationTables& tables,
                 const std::function<QWidget*(const PermutationTables&)>& openMain) {
    {
        // A stack object, so the splash is destroyed at the end of this block, before openMain
        // runs.
        SplashScreen splash;
        splash.show();
        splash.raise();
        splash.activateWindow();
        splash.loadTables(tables);
        // Closing does not quit the program because WA_QuitOnClose was cleared in the constructor.
        splash.close();
    }
    // openMain receives tables that are already fully built.
    return openMain(tables);
}
