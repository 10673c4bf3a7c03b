#pragma once

#include <windows.h>

#include <string>

#include "app/win32/win32_controls.h"
#include "platform/controls.h"

namespace dw::app::win32 {

// The main window's state as the program sees it. A window hidden while minimised keeps reading
// minimised; setting the normal state on it only takes effect when it is shown again.
class Win32MainWindow : public platform::MainWindowControl {
 public:
  Win32MainWindow(HWND window, Win32Pointer& pointer) : window_(window), pointer_(pointer) {}

  platform::WindowState State() const override;
  void SetState(platform::WindowState state) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  void SetBackColor(platform::BackColor color) override;
  void SetApplicationIcon() override;
  void LoadCustomPointer(const std::string& path) override;
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(window_); }
  void SetApplicationTitle(const std::string& title) override { appTitle_ = title; }
  void EndProgram() override;

  platform::BackColor BackColor() const { return color_; }
  const std::string& ApplicationTitle() const { return appTitle_; }
  // The icons follow the window's scale.
  void ReloadIcons();

 private:
  HWND window_;
  Win32Pointer& pointer_;
  platform::BackColor color_ = platform::BackColor::kWhite;
  std::string appTitle_ = "Corvantis Drive Warden Kit";
  // The state a hidden window reads, and whether it comes back normal when shown.
  platform::WindowState hiddenState_ = platform::WindowState::kNormal;
  bool pendingNormal_ = false;
  bool hasIcon_ = false;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
};

}  // namespace dw::app::win32
