/*
 * Holds the fixed colours of the board screens, maps a box state to a colour and applies colours
 * to widgets through their palettes. setBoxColour goes through colourOf, which falls back to the
 * style's text-box background for the window state. The flag icon is painted in code.
 */
#include "board/screens/BoardStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace BoardStyle {

QColor lightGreen() {
    return QColor(128, 255, 128);
}

QColor yellow() {
    return QColor(255, 255, 0);
}

QColor red() {
    return QColor(255, 0, 0);
}

QColor orange() {
    return QColor(255, 128, 0);
}

QColor colourOf(BoxColour colour, const QWidget* box) {
    switch (colour) {
    case BoxColour::Yellow:
        return yellow();
    case BoxColour::Red:
        return red();
    case BoxColour::Orange:
        return orange();
    case BoxColour::Window:
        break;
    }
    // Asking for the palette of the box itself picks up any palette set for its widget class;
    // without a box the application palette is used.
    const QPalette palette = box ? QApplication::palette(box) : QApplication::palette();
    return palette.color(QPalette::Active, QPalette::Base);
}

void setBoxColour(QWidget* box, BoxColour colour) {
    QPalette palette = box->palette();
    const QColor c = colourOf(colour, box);
    // All three groups get the colour, so a box keeps its state colour when the window is inactive
    // or the box is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, c);
    box->setPalette(palette);
}

void setButtonColour(QAbstractButton* button, const QColor& colour) {
    // A disabled button keeps a paler colour and the style's grey text, so it reads as disabled.
    QPalette palette = button->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, colour);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
    }
    // Example: red has hue 0, saturation 255 and value 255, so its disabled form has saturation
    // 85, a pink of the same brightness.
    palette.setColor(QPalette::Disabled, QPalette::Button,
                     QColor::fromHsv(colour.hsvHue(), colour.hsvSaturation() / 3, colour.value()));
    button->setPalette(palette);
}

QIcon flagIcon() {
    // A transparent 32 by 32 pixmap: a dark grey pole at x 8 and a red cloth with wavy top and
    // bottom edges from x 9 to 27, outlined in darker red.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2.5));
    p.drawLine(QPointF(8, 4), QPointF(8, 29));
    QPainterPath cloth;
    cloth.moveTo(9, 5);
    cloth.cubicTo(15, 2, 19, 9, 27, 6);
    cloth.lineTo(27, 18);
    cloth.cubicTo(19, 21, 15, 14, 9, 17);
    cloth.closeSubpath();
    p.fillPath(cloth, red());
    p.setPen(QPen(QColor(140, 0, 0), 1));
    p.drawPath(cloth);
    return QIcon(pixmap);
}

} // namespace BoardStyle
