#pragma once

#include "board/MatingBoard.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QAbstractButton;
class QWidget;

// Colours and pictures of the main screen and its dialogs, kept in one place.
namespace BoardStyle {

QColor lightGreen(); // buttons that start the work: (128, 255, 128)
QColor yellow();     // (255, 255, 0)
QColor red();        // (255, 0, 0)
QColor orange();     // (255, 128, 0)

// The colour a box shows for a state; window background is the style's text-box background.
QColor colourOf(BoxColour colour, const QWidget* box);
void setBoxColour(QWidget* box, BoxColour colour);
void setButtonColour(QAbstractButton* button, const QColor& colour);

// The board's flag, drawn so that no image files need shipping.
QIcon flagIcon();

} // namespace BoardStyle
