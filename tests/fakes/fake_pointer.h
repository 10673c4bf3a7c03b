#pragma once

#include <vector>

#include "platform/controls.h"

namespace dw::fakes {

// The window's pointer, keeping every shape it was given.
class FakePointer : public platform::PointerControl {
 public:
  platform::PointerShape shape = platform::PointerShape::kDefault;
  std::vector<platform::PointerShape> history;

  platform::PointerShape Pointer() const override { return shape; }
  void SetPointer(platform::PointerShape value) override {
    shape = value;
    history.push_back(value);
  }
};

}  // namespace dw::fakes
