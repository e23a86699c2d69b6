#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

// Where the operator's guide is: installed beside the program (share/doc/pairloom), or in the
// source tree's docs/ when the program runs from its build folder. Empty when neither is there.
QString userGuidePath();

// The user guide, shown inside the program with its pictures; links to other pages open in the
// same window.
class UserGuideWindow : public QDialog {
    Q_OBJECT
public:
    explicit UserGuideWindow(const QString& guidePath, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Scales every picture down to the window's width (never up), keeping its proportions, so
    // that the guide reads without scrolling sideways.
    void fitPictures();

    QTextBrowser* m_guideBrowser;
};
