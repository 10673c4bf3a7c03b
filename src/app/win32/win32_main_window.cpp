/*
 * Maps the program's view of its main window onto Win32 calls. While the window is visible, its
 * state is read straight from the system; while it is hidden, hiddenState_ and pendingNormal_
 * stand in and decide how SetVisible brings it back. Icons are loaded for the window's current DPI
 * and replaced as a pair, and failed icon or cursor loads throw.
 */
#include "app/win32/win32_main_window.h"

#include "app/win32/dpi.h"
#include "app/win32/resource_ids.h"
#include "platform/platform_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::app::win32 {

using platform::WindowState;

WindowState Win32MainWindow::State() const {
  if (!IsWindowVisible(window_)) return hiddenState_;
  return IsIconic(window_) ? WindowState::kMinimized : WindowState::kNormal;
}

// On a hidden window this only records the wish, since ShowWindow would make it appear. Hidden
// while minimised, then set to normal: State() still reads kMinimized, but pendingNormal_ makes
// the next SetVisible(true) open it normal. Asking for minimised again cancels that.
void Win32MainWindow::SetState(WindowState state) {
  if (!IsWindowVisible(window_)) {
    if (state == WindowState::kMinimized) {
      hiddenState_ = WindowState::kMinimized;
      pendingNormal_ = false;
    } else if (hiddenState_ == WindowState::kMinimized) {
      pendingNormal_ = true;
    }
    return;
  }
  ShowWindow(window_, state == WindowState::kMinimized ? SW_MINIMIZE : SW_RESTORE);
}

bool Win32MainWindow::Visible() const {
  return IsWindowVisible(window_) != FALSE;
}

void Win32MainWindow::SetVisible(bool visible) {
  if (!visible) {
    if (!IsWindowVisible(window_)) return;
    // Must be read before SW_HIDE, because State() answers from this field once the window is
    // hidden.
    hiddenState_ = IsIconic(window_) ? WindowState::kMinimized : WindowState::kNormal;
    pendingNormal_ = false;
    ShowWindow(window_, SW_HIDE);
    return;
  }
  if (IsWindowVisible(window_)) return;
  const bool minimised = hiddenState_ == WindowState::kMinimized && !pendingNormal_;
  hiddenState_ = WindowState::kNormal;
  pendingNormal_ = false;
  if (minimised) {
    ShowWindow(window_, SW_SHOWMINNOACTIVE);
    return;
  }
  // SW_RESTORE also brings back a window that was hidden while minimised.
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOWNORMAL);
  SetForegroundWindow(window_);
}

void Win32MainWindow::SetBackColor(platform::BackColor color) {
  color_ = color;
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32MainWindow::SetApplicationIcon() {
  hasIcon_ = true;
  ReloadIcons();
}

void Win32MainWindow::ReloadIcons() {
  // A reload before SetApplicationIcon does nothing, so the window gets no icon it was not given.
  if (!hasIcon_) return;
  const unsigned dpi = DpiOf(window_);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto load = [&](int metric) {
    const int size = SystemMetricForDpi(metric, dpi);
    return static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(kAppIconId), IMAGE_ICON, size, size, 0));
  };
  HICON big = load(SM_CXICON);
  HICON small = load(SM_CXSMICON);
  if (big == nullptr || small == nullptr) platform::windows::ThrowLastError();
  // The window takes the new handles before the old ones are destroyed, so it never refers to a
  // dead icon. These icons are loaded without LR_SHARED, so this class must destroy them.
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
  bigIcon_ = big;
  smallIcon_ = small;
}

void Win32MainWindow::LoadCustomPointer(const std::string& path) {
  // Cleared so that an error code left by an earlier call is not mistaken for this load's.
  SetLastError(0);
  HCURSOR cursor = LoadCursorFromFileW(platform::windows::Utf8ToWide(path).c_str());
  if (cursor == nullptr) {
    const DWORD error = GetLastError();
    // A file that is there but holds no cursor often leaves no error code behind.
    if (error == 0) throw platform::PlatformError("Invalid picture");
    platform::windows::ThrowError(error);
  }
  pointer_.SetCustomCursor(cursor);
}

// Ends the process without unwinding the stack, so destructors of the callers' locals do not run.
void Win32MainWindow::EndProgram() {
  ExitProcess(0);
}

}  // namespace dw::app::win32
