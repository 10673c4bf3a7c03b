#include "app/qt/form1_look.h"

#include <QFont>
#include <QPalette>

namespace dw::app::qt {

void UseDesignedLook(QWidget& window) {
  // Arial where it is installed; fontconfig gives its metric twin (Liberation Sans) elsewhere.
  QFont font("Arial", layout::kFontPoints, QFont::Bold);
  font.setStyleHint(QFont::SansSerif);
  window.setFont(font);
  QPalette white = window.palette();
  white.setColor(QPalette::Window, Qt::white);
  window.setPalette(white);
  window.setAutoFillBackground(true);
}

void PlaceInTwips(QWidget* widget, const TwipsRect& r, double dpi) {
  widget->setGeometry(TwipsToPixels(r.x, dpi), TwipsToPixels(r.y, dpi), TwipsToPixels(r.width, dpi),
                      TwipsToPixels(r.height, dpi));
}

}  // namespace dw::app::qt
