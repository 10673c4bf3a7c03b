#pragma once

#include <functional>

#include "platform/controls.h"

namespace dw::fakes {

// A check box that raises its click handler whenever its value changes, as the window layer does.
class FakeCheckBox : public platform::CheckBoxControl {
 public:
  bool checked = false;
  bool visible = true;
  platform::BackColor backColor = platform::BackColor::kWhite;
  std::function<void()> onClick;

  bool Checked() const override { return checked; }
  void SetChecked(bool value) override {
    if (value == checked) return;
    checked = value;
    if (onClick) onClick();
  }
  bool Visible() const override { return visible; }
  void SetVisible(bool value) override { visible = value; }
  void SetBackColor(platform::BackColor color) override { backColor = color; }
};

}  // namespace dw::fakes
