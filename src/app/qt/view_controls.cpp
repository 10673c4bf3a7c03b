#include "app/qt/view_controls.h"

#include <QApplication>
#include <QPalette>

namespace dw::app::qt {

namespace {
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
}  // namespace

void PaintBackground(QWidget& widget, platform::BackColor color) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, color == platform::BackColor::kWhite
                                         ? QColor(Qt::white)
                                         : QApplication::palette().color(QPalette::Button));
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

std::string QtCaption::Caption() const {
  return window_.windowTitle().toStdString();
}
void QtCaption::SetCaption(const std::string& text) {
  window_.setWindowTitle(Q(text));
}

void QtComboBox::AddItem(const std::string& text) {
  combo_.addItem(Q(text));
}

std::string QtComboBox::ItemText(int index) const {
  if (index < 0 || index >= combo_.count()) return {};
  return combo_.itemText(index).toStdString();
}

std::string QtComboBox::Text() const {
  return combo_.currentIndex() < 0 ? std::string() : combo_.currentText().toStdString();
}

void QtComboBox::SetText(const std::string& text) {
  const int index = combo_.findText(Q(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0) combo_.setCurrentIndex(index);
}

void QtPointer::SetPointer(platform::PointerShape shape) {
  shape_ = shape;
  switch (shape) {
    case platform::PointerShape::kHourglass:
      window_.setCursor(Qt::WaitCursor);
      break;
    case platform::PointerShape::kCustom:
      if (custom_) {
        window_.setCursor(*custom_);
        break;
      }
      [[fallthrough]];
    case platform::PointerShape::kDefault:
      window_.setCursor(Qt::ArrowCursor);
      break;
  }
}

void QtPointer::SetCustomCursor(const QCursor& cursor) {
  custom_ = cursor;
}

}  // namespace dw::app::qt
