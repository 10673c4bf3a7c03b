#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/controls.h"

namespace dw::app::qt {

// The small controls of the main window over their Qt widgets.

// Paints a widget's own background in one of the window layer's colours.
void PaintBackground(QWidget& widget, platform::BackColor color);

class QtCaption : public platform::CaptionControl {
 public:
  explicit QtCaption(QWidget& window) : window_(window) {}
  std::string Caption() const override;
  void SetCaption(const std::string& text) override;

 private:
  QWidget& window_;
};

// A check box whose click is raised on every change of its value: the program's own changes
// raise it here, inside the setting, so a failure goes back to whoever set the box; the user's
// changes reach the window as QCheckBox::toggled.
class QtCheckBox : public platform::CheckBoxControl {
 public:
  explicit QtCheckBox(QCheckBox& box) : box_(box) {}
  void OnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
  bool Checked() const override { return box_.isChecked(); }
  void SetChecked(bool checked) override;
  // Visible unless hidden on purpose, also while its window is not shown.
  bool Visible() const override { return !box_.isHidden(); }
  void SetVisible(bool visible) override { box_.setVisible(visible); }
  void SetBackColor(platform::BackColor color) override { PaintBackground(box_, color); }

 private:
  QCheckBox& box_;
  std::function<void()> onClick_;
};

// The list-only drop-down list. Setting the selection here raises nothing, and adding entries
// changes no selection.
class QtComboBox : public platform::ComboBoxControl {
 public:
  explicit QtComboBox(QComboBox& combo) : combo_(combo) {}
  void Clear() override { combo_.clear(); }
  void AddItem(const std::string& text) override;
  int ListCount() const override { return combo_.count(); }
  std::string ItemText(int index) const override;
  int ListIndex() const override { return combo_.currentIndex(); }
  void SetListIndex(int index) override { combo_.setCurrentIndex(index); }
  std::string Text() const override;
  void SetText(const std::string& text) override;

 private:
  QComboBox& combo_;
};

class QtFrame : public platform::FrameControl {
 public:
  explicit QtFrame(QGroupBox& frame) : frame_(frame) {}
  void SetBackColor(platform::BackColor color) override { PaintBackground(frame_, color); }

 private:
  QGroupBox& frame_;
};

// The main window's pointer: the arrow, the busy pointer, or the cursor loaded from file (the
// arrow while none was loaded).
class QtPointer : public platform::PointerControl {
 public:
  explicit QtPointer(QWidget& window) : window_(window) {}
  platform::PointerShape Pointer() const override { return shape_; }
  void SetPointer(platform::PointerShape shape) override;
  void SetCustomCursor(const QCursor& cursor);

 private:
  QWidget& window_;
  platform::PointerShape shape_ = platform::PointerShape::kDefault;
  std::optional<QCursor> custom_;
};

}  // namespace dw::app::qt
