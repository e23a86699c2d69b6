/*
 * Builds the program's modal About box: a logo, an enlarged bold title and centred, word-wrapped
 * lines of text stacked in a vertical layout. The window has a fixed size, and any mouse press
 * inside it closes it.
 */
#include "app/AboutDialog.h"

#include "ui/Logo.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The label is a child of parent, so Qt deletes it with the dialog, and its object name lets it be
// found by name.
QLabel* centred(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// CustomizeWindowHint with only the title and close hints leaves the window without minimize or
// maximize buttons.
AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("Pairloom: Mating Optimization Software"));
    setModal(true);

    auto* logoImage = new QLabel(this);
    logoImage->setObjectName(QStringLiteral("logoImage"));
    logoImage->setPixmap(programLogo(128));
    logoImage->setAlignment(Qt::AlignCenter);

    auto* title = centred(QStringLiteral("Pairloom"), QStringLiteral("titleLabel"), this);
    QFont titleFont = title->font();
    // The title is 1.6 times the default point size, so 9 pt becomes 14.4 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(logoImage);
    layout->addWidget(title);
    layout->addWidget(centred(QStringLiteral("Mating Optimization Software"),
                              QStringLiteral("subtitleLabel"), this));
    layout->addWidget(centred(QStringLiteral("Version 1.0"), QStringLiteral("versionLabel"), this));
    layout->addWidget(centred(QStringLiteral("Pairs animals of a breeding program so that mates "
                                             "share as few alleles as possible."),
                              QStringLiteral("creditsLabel"), this));
    layout->addWidget(
        centred(QStringLiteral("Built with Qt."), QStringLiteral("toolkitCreditsLabel"), this));
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A click anywhere closes the dialog with the Accepted result, and accepting the event keeps it
// from reaching the parent.
void AboutDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
    accept();
}
