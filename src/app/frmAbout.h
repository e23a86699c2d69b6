#pragma once

#include <QDialog>

// The About screen: the program's picture, its version and credits. A click anywhere hides it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
