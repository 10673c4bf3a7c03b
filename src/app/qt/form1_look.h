#pragma once

#include <QWidget>

#include "app/qt/form1_layout.h"

namespace dw::app::qt {

// The main window's designed look on `window`: Arial bold (or its metric twin) and white
// throughout, the frames and boxes taking the window's palette.
void UseDesignedLook(QWidget& window);

// Puts `widget` at `rect`, given in twips, at `dpi` dots per inch.
void PlaceInTwips(QWidget* widget, const TwipsRect& rect, double dpi);

}  // namespace dw::app::qt
