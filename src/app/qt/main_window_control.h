#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "app/qt/view_controls.h"
#include "platform/controls.h"

namespace dw::app::qt {

// The title boxes without a title of their own carry. Kept by the front end rather than as
// Qt's application display name, which window managers would append to every caption.
struct ApplicationTitle {
  std::string text;
};

// The main window as the window layer keeps it. A window hidden while minimised keeps reading
// minimised until it is shown again: setting the normal state on it is remembered and takes
// effect when it becomes visible, so hiding into the tray and restoring from it both work.
class QtMainWindowControl : public platform::MainWindowControl {
 public:
  // `endProgram` ends the process; tests pass their own.
  QtMainWindowControl(QWidget& window, QtPointer& pointer, ApplicationTitle& title,
                      std::function<void()> endProgram);

  platform::WindowState State() const override;
  void SetState(platform::WindowState state) override;
  bool Visible() const override { return window_.isVisible(); }
  void SetVisible(bool visible) override;
  void SetBackColor(platform::BackColor color) override { PaintBackground(window_, color); }
  void SetApplicationIcon() override;
  void LoadCustomPointer(const std::string& path) override;
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(&window_); }
  void SetApplicationTitle(const std::string& title) override { title_.text = title; }
  void EndProgram() override { endProgram_(); }

 private:
  QWidget& window_;
  QtPointer& pointer_;
  ApplicationTitle& title_;
  std::function<void()> endProgram_;
  // The state a hidden window reads, and a normal state waiting for it to be shown.
  bool hiddenMinimised_ = false;
  bool pendingNormal_ = false;
};

// Ends the process at once, with nothing left to save: the settings file is written through
// on every change and scan.log is closed after each line. Static destructors are skipped on
// purpose, as the close may come from deep inside a nested event loop (the balloon's wait).
[[noreturn]] void EndProcessNow();

}  // namespace dw::app::qt
