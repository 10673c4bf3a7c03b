/*
 * Adapts Qt widgets to the platform control interfaces, converting text between std::string and
 * QString. The widgets are held by reference and must outlive their adapters. Much of the code
 * holds back what Qt would do by itself, such as raising signals or selecting a row.
 */
#include "app/qt/view_controls.h"

#include <QApplication>
#include <QPalette>
#include <QSignalBlocker>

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
  // Child widgets do not normally fill their own background, so the palette colour alone might not
  // show.
  widget.setAutoFillBackground(true);
}

std::string QtCaption::Caption() const {
  return window_.windowTitle().toStdString();
}
void QtCaption::SetCaption(const std::string& text) {
  window_.setWindowTitle(Q(text));
}

void QtCheckBox::SetChecked(bool checked) {
  if (checked == box_.isChecked()) return;
  {
    // Silences toggled during the change, so that the handler runs once, from the call below. The
    // block ends first, leaving signals working again while the handler runs.
    const QSignalBlocker quiet(box_);
    box_.setChecked(checked);
  }
  if (onClick_) onClick_();
}

void QtComboBox::AddItem(const std::string& text) {
  // QComboBox selects the first row that goes into an empty list; the drive list never chooses
  // a drive by itself, so a list without a selection keeps none.
  const bool noSelection = combo_.currentIndex() < 0;
  combo_.addItem(Q(text));
  if (noSelection) combo_.setCurrentIndex(-1);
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
  // Text that matches no entry leaves the selection as it was.
  if (index >= 0) combo_.setCurrentIndex(index);
}

void QtPointer::SetPointer(platform::PointerShape shape) {
  // Records the requested shape, so Pointer() still reports kCustom when the arrow stands in for
  // it.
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
  // Only stores the cursor; it appears at the next SetPointer(kCustom).
  custom_ = cursor;
}

}  // namespace dw::app::qt
