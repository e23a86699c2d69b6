#pragma once

#include <QDialog>

// The About screen: the program's picture, its version and credits. A click anywhere hides it.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
