#pragma once

#include <QString>
#include <QTextEdit>

namespace dw::app::qt {

// Plain text shown like a label, but wrapped anywhere a word does not fit: a name from a drive
// can be hundreds of letters without a space, and a box must still fit on the screen. It takes
// no keyboard focus, so Enter and Escape stay with the box's buttons; the text can be selected
// with the mouse and copied exactly as it is.
class WrappedText : public QTextEdit {
 public:
  WrappedText(const QString& text, QWidget* parent);

  QString Text() const { return toPlainText(); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The text's height when laid out `width` pixels wide, the frame included.
  int HeightAt(int width) const;
};

}  // namespace dw::app::qt
