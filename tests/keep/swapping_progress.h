#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/long_work.h"

namespace dw::keep {

// Asked between every step of a restore whether it was cancelled: another program's moment to
// swap a folder for a link. `swap` is tried at each step until it says it acted.
class SwappingProgress : public platform::WorkProgress {
 public:
  explicit SwappingProgress(std::function<bool()> swap) : swap_(std::move(swap)) {}
  void SetWhat(const std::string&) override {}
  void SetTotal(std::uint64_t, Unit) override {}
  void Add(std::uint64_t) override {}
  bool Cancelled() const override {
    if (swap_ && swap_()) swap_ = nullptr;
    return false;
  }
  bool Swapped() const { return !swap_; }

 private:
  mutable std::function<bool()> swap_;  // true once it acted
};

}  // namespace dw::keep
