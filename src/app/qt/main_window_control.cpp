/*
 * Shows, hides, minimises and restores a window, and keeps track of its minimised state while it
 * is hidden. In that time SetState only records the wish in hiddenMinimised_ and pendingNormal_;
 * the next SetVisible(true) carries it out and clears both.
 */
#include "app/qt/main_window_control.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/qt/cursor_file.h"
#include "app/qt/file_icon.h"

namespace dw::app::qt {

QtMainWindowControl::QtMainWindowControl(QWidget& window, QtPointer& pointer,
                                         ApplicationTitle& title, std::function<void()> endProgram)
    : window_(window), pointer_(pointer), title_(title), endProgram_(std::move(endProgram)) {}

platform::WindowState QtMainWindowControl::State() const {
  if (window_.isHidden()) {
    return hiddenMinimised_ ? platform::WindowState::kMinimized : platform::WindowState::kNormal;
  }
  return window_.isMinimized() ? platform::WindowState::kMinimized : platform::WindowState::kNormal;
}

void QtMainWindowControl::SetState(platform::WindowState state) {
  const bool minimised = state == platform::WindowState::kMinimized;
  if (window_.isHidden()) {
    if (minimised) {
      hiddenMinimised_ = true;
      pendingNormal_ = false;
    } else if (hiddenMinimised_) {
      // State still answers kMinimized after this, until SetVisible(true) shows the window in its
      // normal state.
      pendingNormal_ = true;
    }
    return;
  }
  if (minimised) {
    // Only the minimised bit changes, so other state bits, such as maximised, are kept.
    window_.setWindowState(window_.windowState() | Qt::WindowMinimized);
  } else {
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.activateWindow();
  }
}

void QtMainWindowControl::SetVisible(bool visible) {
  if (!visible) {
    // A repeated hide must not overwrite what SetState recorded since the first one.
    if (window_.isHidden()) return;
    hiddenMinimised_ = window_.isMinimized();
    pendingNormal_ = false;
    window_.hide();
    return;
  }
  if (!window_.isHidden()) return;
  const bool minimised = hiddenMinimised_ && !pendingNormal_;
  hiddenMinimised_ = false;
  pendingNormal_ = false;
  if (minimised) {
    window_.showMinimized();
  } else {
    // The widget may still carry the minimised bit from before it was hidden.
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
  }
}

void QtMainWindowControl::SetApplicationIcon() {
  std::vector<std::pair<QString, QSize>> files;
  for (int size : {32, 48, 128, 256}) {
    files.emplace_back(QString(":/icons/drivewarden-%1.png").arg(size), QSize(size, size));
  }
  // The pictures are read when the window first needs them: none while it starts in the tray.
  window_.setWindowIcon(FileIcon(std::move(files)));
}

void QtMainWindowControl::LoadCustomPointer(const std::string& path) {
  pointer_.SetCustomCursor(LoadCursorFile(path));
}

void EndProcessNow() {
  // _Exit runs no destructors or exit handlers and need not write buffered output, so the streams
  // are flushed first.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace dw::app::qt
