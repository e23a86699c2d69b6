#pragma once

#include <QDialog>

#include <functional>

class PermutationTables;
class QLabel;
class QProgressBar;

// The start-up screen: the logo, the version and the progress of building the permutation
// tables. Any key closes it at once; the tables are still built to the end.
class SplashScreen : public QDialog {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget* parent = nullptr);

    // Builds `tables`, showing the progress after every step and letting the window repaint.
    void loadTables(PermutationTables& tables);

    // "Loading Progress: 40%".
    static QString progressCaption(int percent);

signals:
    // After a build step has been shown (percent as on the bar).
    void progressShown(int percent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_logoImage = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
};

// The program's start: shows the start-up screen, builds the tables with it, closes it and then
// opens the main screen through `openMain`, whose window it returns.
QWidget* startUp(PermutationTables& tables,
                 const std::function<QWidget*(const PermutationTables&)>& openMain);
