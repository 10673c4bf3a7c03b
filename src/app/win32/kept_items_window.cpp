/*
 * Runs the window over the kept items and leaves every decision about them to the flow, which
 * calls back through the private view overrides. Construction registers the class, creates the
 * hidden frame, then its controls, font and layout, in that order because each step uses the
 * handles or scale set before it. From then on the static procedure finds the object in the
 * window's user data and hands messages to the member handler. Closing hides the window, so its
 * handles last until the destructor.
 */
#include "app/win32/kept_items_window.h"

#include <commctrl.h>

#include "app/win32/dpi.h"
#include "app/win32/kept_items_metrics.h"
#include "app/win32/resource_ids.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "shell/kept_items_texts.h"

// The Kept Items window itself: made once, opened and hidden, and its messages sent on to the
// list, the commands and the layout.

namespace dw::app::win32 {

using namespace kept_items;
using platform::windows::Utf8ToWide;

KeptItemsWindow::KeptItemsWindow(HINSTANCE instance)
    : instance_(instance), folderPrompt_(&AskForFolder) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &KeptItemsWindow::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
  windowClass.lpszClassName = kKeptItemsWindowClass;
  // A class left registered by an earlier window of this process is reused; any other failure
  // throws.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    platform::windows::ThrowLastError();
  }
  // `this` travels to Procedure in WM_NCCREATE. The size is still unscaled, since the monitor's
  // DPI can only be read once the window exists; the SetWindowPos below corrects it.
  window_ = CreateWindowExW(kExStyle, kKeptItemsWindowClass,
                            Utf8ToWide(shell::kKeptItemsTitle).c_str(), kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) platform::windows::ThrowLastError();
  dpi_ = DpiOf(window_);
  CreateControls();
  ApplyFont();
  SetWindowPos(window_, nullptr, 0, 0, Scaled(kWidth), Scaled(kHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  UpdateButtons();
}

KeptItemsWindow::~KeptItemsWindow() {
  if (window_ != nullptr) {
    // DestroyWindow sends messages before it returns; with the slot cleared they go to
    // DefWindowProcW instead of an object being torn down.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

void KeptItemsWindow::Open() {
  // Read before anything is shown. A minimised window still counts as visible, so it keeps its
  // selection and place and is only restored.
  const bool reopened = !IsWindowVisible(window_);
  // Opened again, it shows the newest entry, whatever was chosen the time before.
  flow_.Refresh(reopened ? shell::KeptItemsFlow::Choice::kNewest
                         : shell::KeptItemsFlow::Choice::kKeep);
  if (reopened) SendMessageW(list_, LVM_ENSUREVISIBLE, 0, FALSE);
  if (!IsWindowVisible(window_)) Centre();
  if (IsIconic(window_)) {
    ShowWindow(window_, SW_RESTORE);
  } else {
    ShowWindow(window_, SW_SHOW);
  }
  SetForegroundWindow(window_);
}

int KeptItemsWindow::Show(const std::string& text, UINT style) {
  return MessageBoxW(window_, Utf8ToWide(text).c_str(), Utf8ToWide(shell::kKeptItemsTitle).c_str(),
                     style);
}

LRESULT CALLBACK KeptItemsWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<KeptItemsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // window_ is set only after CreateWindowExW returns, so messages sent during creation, and until
  // the list exists, get default handling.
  if (self == nullptr || self->window_ == nullptr || self->list_ == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT KeptItemsWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      // Escape, through the dialog keys of the message loop, closes it as it does a dialog.
      if (LOWORD(wParam) == IDCANCEL && control == nullptr) {
        ShowWindow(window_, SW_HIDE);
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && control == restore_) RestoreSelected();
      if (HIWORD(wParam) == BN_CLICKED && control == forget_) ForgetSelected();
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == list_ && header->code == LVN_ITEMCHANGED) UpdateButtons();
      if (header->hwndFrom == list_ && header->code == NM_DBLCLK) RestoreSelected();
      // Ctrl+A selects every row; the high bit of GetKeyState means the key is down.
      if (header->hwndFrom == list_ && header->code == LVN_KEYDOWN &&
          reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == 'A' &&
          (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        SelectAll();
      }
      break;
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {Scaled(kMinWidth), Scaled(kMinHeight)};
      return 0;
    }
    case WM_DPICHANGED: {
      // Set before the move, because SetWindowPos sends WM_SIZE at once and that Layout must
      // already use the new scale. HIWORD 144, for example, means 150 %. The second Layout follows
      // the new font.
      dpi_ = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyFont();
      Layout();
      return 0;
    }
    case WM_CLOSE:
      // Closing only hides it; the menus show it again.
      ShowWindow(window_, SW_HIDE);
      // Not passed on: DefWindowProcW would destroy the window that the next Open shows.
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace dw::app::win32
