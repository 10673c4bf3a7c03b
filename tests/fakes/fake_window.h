#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/platform_error.h"

namespace dw::fakes {

// Thrown by FakeMainWindow::EndProgram so that ending the program unwinds every handler at once,
// as the real end does. Not a std::exception, so no failure report catches it.
struct ProgramEnded {};

// The main window as the window layer keeps it: a window hidden while minimised keeps reading
// minimised until it is shown again in the normal state.
class FakeMainWindow : public platform::MainWindowControl {
 public:
  platform::WindowState state = platform::WindowState::kNormal;
  bool visible = true;
  platform::BackColor backColor = platform::BackColor::kWhite;
  bool hasApplicationIcon = false;
  std::string customPointerFile;  // loaded cursor file, empty when none
  std::string notACursor;         // a path LoadCustomPointer rejects
  std::string applicationTitle = "Corvantis Drive Warden Kit";
  bool ended = false;
  std::vector<std::string> events;  // "hide", "show", "normal", "minimised", "end"

  platform::WindowState State() const override { return state; }
  void SetState(platform::WindowState s) override {
    events.push_back(s == platform::WindowState::kNormal ? "normal" : "minimised");
    // A hidden minimised window keeps its minimised state until it is shown.
    if (!visible && s == platform::WindowState::kNormal) {
      pendingNormal_ = true;
      return;
    }
    state = s;
  }
  bool Visible() const override { return visible; }
  void SetVisible(bool v) override {
    events.push_back(v ? "show" : "hide");
    visible = v;
    if (v && pendingNormal_) {
      state = platform::WindowState::kNormal;
      pendingNormal_ = false;
    }
  }
  void SetBackColor(platform::BackColor c) override { backColor = c; }
  void SetApplicationIcon() override { hasApplicationIcon = true; }
  void LoadCustomPointer(const std::string& path) override {
    if (path == notACursor) throw platform::PlatformError("Invalid picture");
    customPointerFile = path;
  }
  std::uintptr_t Handle() const override { return 0x1234; }
  void SetApplicationTitle(const std::string& title) override { applicationTitle = title; }
  void EndProgram() override {
    events.push_back("end");
    ended = true;
    throw ProgramEnded{};
  }

 private:
  bool pendingNormal_ = false;
};

class FakeFrame : public platform::FrameControl {
 public:
  platform::BackColor backColor = platform::BackColor::kWhite;
  void SetBackColor(platform::BackColor c) override { backColor = c; }
};

}  // namespace dw::fakes
