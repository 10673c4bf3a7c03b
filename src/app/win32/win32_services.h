#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "platform/application_info.h"
#include "platform/random_source.h"
#include "platform/skin_component.h"

namespace dw::app::win32 {

class Win32ApplicationInfo : public platform::ApplicationInfo {
 public:
  std::string ProgramFile() override;
  std::string Folder() override;
};

// Random numbers seeded from the clock, for the occasional visit to the maker's site.
class ClockSeededRandom : public platform::RandomSource {
 public:
  void SeedFromClock() override;
  double NextFraction() override;

 private:
  std::mt19937 engine_;
};

// The skin component without a skin framework: the window keeps its own look; only the skin
// file must be readable, as the framework would insist.
class PlainSkin : public platform::SkinComponent {
 public:
  void LoadSkin(const std::string& path, const std::string& iniName) override;
  std::int32_t Options() override { return options_; }
  void SetOptions(std::int32_t options) override { options_ = options; }
  void SetMember5(bool) override {}
  void SetMember10(bool) override {}
  void ApplyWindow(std::uintptr_t) override {}

 private:
  std::int32_t options_ = 0;
};

}  // namespace dw::app::win32
