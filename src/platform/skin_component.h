#pragma once

#include <cstdint>
#include <string>

namespace dw::platform {

// The skin component of the main window, by the members the program uses. Each may throw
// PlatformError, for instance when the component rejects the skin file.
class SkinComponent {
 public:
  virtual ~SkinComponent() = default;
  virtual void LoadSkin(const std::string& path, const std::string& iniName) = 0;  // member 2
  virtual std::int32_t Options() = 0;                                              // member 1
  virtual void SetOptions(std::int32_t options) = 0;                               // member 1
  virtual void SetMember5(bool value) = 0;                                         // member 5
  virtual void SetMember10(bool value) = 0;                                        // member 10
  virtual void ApplyWindow(std::uintptr_t windowHandle) = 0;                       // member 3
};

}  // namespace dw::platform
