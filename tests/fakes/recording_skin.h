/*
 * Stands in for the skin component in tests by turning each call into a line of text in one shared
 * list, so a test can check the values passed and their order. `options` also changes when set, so
 * a later read returns the new value.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/skin_component.h"

namespace dw::fakes {

// Keeps every member call in order; can reject the skin file.
class RecordingSkin : public platform::SkinComponent {
 public:
  std::vector<std::string> calls;
  std::int32_t options = 6;
  bool rejectFile = false;

  void LoadSkin(const std::string& path, const std::string& ini) override {
    // Recorded before the throw, so a rejected load still shows in the list.
    calls.push_back("2 " + path + " [" + ini + "]");
    if (rejectFile) throw platform::PlatformError("The skin file could not be loaded.");
  }
  std::int32_t Options() override {
    calls.push_back("1 read");
    return options;
  }
  void SetOptions(std::int32_t value) override {
    calls.push_back("1 = " + std::to_string(value));
    options = value;
  }
  void SetMember5(bool value) override {
    calls.push_back(std::string("5 = ") + (value ? "true" : "false"));
  }
  void SetMember10(bool value) override {
    calls.push_back(std::string("10 = ") + (value ? "true" : "false"));
  }
  void ApplyWindow(std::uintptr_t handle) override {
    calls.push_back("3 " + std::to_string(handle));
  }
};

}  // namespace dw::fakes
