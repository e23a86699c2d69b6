/*
 * Finds the user guide's Markdown file and shows it in a dialog whose text browser fills the
 * window edge to edge.
 */
#include "app/UserGuide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString userGuidePath() {
    // The installed path is relative to the executable's folder: a program in /usr/bin looks for
    // /usr/share/doc/pairloom/user-guide.md.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(u"../share/doc/pairloom/user-guide.md"_s);
    for (const QString& candidate :
         {installed, QStringLiteral(PAIRLOOM_SOURCE_DOCS "/user-guide.md")}) {
        // The first candidate that is a regular file wins. The canonical path resolves the "..".
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QString();
}

UserGuideWindow::UserGuideWindow(const QString& guidePath, QWidget* parent)
    : QDialog(parent)
    , m_browser(new QTextBrowser(this)) {
    setObjectName(u"frmUserGuide"_s);
    setWindowTitle(u"Pairloom User Guide"_s);
    m_browser->setObjectName(u"txtGuide"_s);
    m_browser->setOpenExternalLinks(true);
    // The file is loaded as Markdown, and external links are handed to the system to open.
    m_browser->setSource(QUrl::fromLocalFile(guidePath), QTextDocument::MarkdownResource);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(820, 700);
}
