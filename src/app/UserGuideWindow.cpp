/*
 * Finds the user guide and shows it as Markdown in a dialog, then rewrites each picture's width
 * and height so it fits the text area. fitPictures runs once from the constructor and again on
 * every resize. It walks every fragment of the document and changes the format only of image
 * fragments whose width has to change.
 */
#include "app/UserGuideWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString userGuidePath() {
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(u"../share/doc/pairloom/user-guide.md"_s);
    // Looks in the installed folder first, then in the docs folder compiled in through
    // PAIRLOOM_SOURCE_DOCS.
    for (const QString& candidate :
         {installed, QStringLiteral(PAIRLOOM_SOURCE_DOCS "/user-guide.md")}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QString();
}

UserGuideWindow::UserGuideWindow(const QString& guidePath, QWidget* parent)
    : QDialog(parent)
    , m_guideBrowser(new QTextBrowser(this)) {
    setObjectName(u"userGuideWindow"_s);
    setWindowTitle(u"Pairloom User Guide"_s);
    m_guideBrowser->setObjectName(u"guideBrowser"_s);
    m_guideBrowser->setOpenExternalLinks(true);
    m_guideBrowser->setSource(QUrl::fromLocalFile(guidePath), QTextDocument::MarkdownResource);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_guideBrowser);
    resize(820, 700);
    // Runs after setSource, because it works on the image fragments of the loaded document.
    fitPictures();
}

void UserGuideWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Fitting again on each resize shrinks pictures as the window narrows and lets them grow back,
    // up to their natural width, as it widens.
    fitPictures();
}

void UserGuideWindow::fitPictures() {
    QTextDocument* document = m_guideBrowser->document();
    // The room is the viewport width minus both document margins and a scroll bar's width, which
    // is reserved whether or not the bar shows. For example, 800 − 2×4 − 16 = 776.
    const qreal room = m_guideBrowser->viewport()->width() - 2 * document->documentMargin() -
                       m_guideBrowser->verticalScrollBar()->sizeHint().width();
    // In a window too narrow to leave any room, the pictures are left as they are.
    if (room <= 0)
        return;
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            if (!picture.isValid())
                continue;
            // The browser may return the image either as a QImage or as raw bytes, and both forms
            // are handled.
            const QVariant bytes =
                m_guideBrowser->loadResource(QTextDocument::ImageResource, QUrl(picture.name()));
            const QImage natural = bytes.typeId() == QMetaType::QImage
                                       ? bytes.value<QImage>()
                                       : QImage::fromData(bytes.toByteArray());
            // An image that cannot be read keeps its current format.
            if (natural.isNull())
                continue;
            // min keeps pictures from growing past their natural size. For example, a 1200×600
            // picture with 776 of room becomes 776×388.
            const qreal width = std::min<qreal>(natural.width(), room);
            // Skips pictures already at this width, so a resize does not rewrite unchanged
            // formats.
            if (qFuzzyCompare(picture.width(), width))
                continue;
            picture.setWidth(width);
            picture.setHeight(natural.height() * width / natural.width());
            // Selects exactly this fragment's characters, so setCharFormat changes only this
            // image's format.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}
