#pragma once

#include <QPixmap>

// The program's picture, drawn so that no image file needs shipping: shown by the start-up
// screen, the main screen and the About screen.
QPixmap programLogo(int size);
