#include "app/win32/kept_items_menus.h"

#include <windowsx.h>

#include "computer/computer_check.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/tray/notify_shell.h"
#include "platform/windows/win32_error.h"
#include "shell/kept_items_texts.h"

namespace dw::app::win32 {

namespace {

// Where each window keeps the menus that stand in front of its procedure; the user-data slots
// belong to others (the tray hook, the main window).
constexpr const wchar_t* kMenusProperty = L"DriveWardenKeptItemsMenus";
// The procedure behind the menus', kept with the window: when something put in front later
// outlives the menus, it still calls through the menus' procedure, which then passes on.
constexpr const wchar_t* kBehindProperty = L"DriveWardenKeptItemsBehind";

WNDPROC Behind(HWND window) {
  return reinterpret_cast<WNDPROC>(GetPropW(window, kBehindProperty));
}

LRESULT PassOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (WNDPROC behind = Behind(window))
    return CallWindowProcW(behind, window, message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

WNDPROC PutInFront(HWND window, WNDPROC procedure, void* menus) {
  if (!SetPropW(window, kMenusProperty, menus)) platform::windows::ThrowLastError();
  SetLastError(0);
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  if (previous == nullptr && GetLastError() != 0) platform::windows::ThrowLastError();
  SetPropW(window, kBehindProperty, reinterpret_cast<HANDLE>(previous));
  return previous;
}

void TakeAway(HWND window, WNDPROC procedure, WNDPROC previous) {
  if (window == nullptr || previous == nullptr || !IsWindow(window)) return;
  RemovePropW(window, kMenusProperty);
  // Something put in front later (the tray hook) keeps its place and calls on through our
  // procedure, which passes everything on from now; outermost, we step out of the chain.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == procedure) {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropW(window, kBehindProperty);
  }
}

KeptItemsMenus* MenusOf(HWND window) {
  return static_cast<KeptItemsMenus*>(GetPropW(window, kMenusProperty));
}

}  // namespace

KeptItemsMenus::KeptItemsMenus(HWND trayWindow, HWND historyList, KeptItemsWindow& window,
                               std::function<void()> showMainWindow, std::function<void()> quit)
    : tray_(trayWindow),
      history_(historyList),
      window_(window),
      showMainWindow_(std::move(showMainWindow)),
      quit_(std::move(quit)) {
  window_.SetAnchor(GetAncestor(history_, GA_ROOT));
  trayProcedure_ = PutInFront(tray_, &KeptItemsMenus::TrayProcedure, this);
  historyProcedure_ = PutInFront(history_, &KeptItemsMenus::HistoryProcedure, this);
}

KeptItemsMenus::~KeptItemsMenus() {
  TakeAway(tray_, &KeptItemsMenus::TrayProcedure, trayProcedure_);
  TakeAway(history_, &KeptItemsMenus::HistoryProcedure, historyProcedure_);
}

bool KeptItemsMenus::Command(UINT id) {
  if (id == kShowCommand) {
    showMainWindow_();
    return true;
  }
  if (id == kKeptItemsCommand) {
    window_.Open();
    return true;
  }
  if (id == kCheckComputerCommand && checkComputer_) {
    checkComputer_();
    return true;
  }
  if (id == kQuitCommand && quit_) {
    quit_();
    return true;
  }
  return false;
}

void KeptItemsMenus::PopUp(HWND owner, POINT at, bool withShow) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  if (withShow) {
    AppendMenuW(menu, MF_STRING, kShowCommand,
                platform::windows::Utf8ToWide(shell::kShowMenuEntry).c_str());
    SetMenuDefaultItem(menu, kShowCommand, FALSE);
  }
  AppendMenuW(menu, MF_STRING, kKeptItemsCommand,
              platform::windows::Utf8ToWide(shell::kKeptItemsMenuEntry).c_str());
  if (withShow && checkComputer_) {
    AppendMenuW(menu, MF_STRING, kCheckComputerCommand,
                platform::windows::Utf8ToWide(computer::kCheckMenuEntry).c_str());
  }
  if (withShow && quit_) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kQuitCommand,
                platform::windows::Utf8ToWide(shell::kQuitMenuEntry).c_str());
  }
  // A menu whose owner is not in front stays open when the user clicks elsewhere.
  SetForegroundWindow(owner);
  const auto chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen != 0) Command(chosen);
}

LRESULT CALLBACK KeptItemsMenus::TrayProcedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  KeptItemsMenus* self = MenusOf(window);
  if (self == nullptr) return PassOn(window, message, wParam, lParam);
  // The classic callback form: the mouse message in lParam. The tray control behind still
  // hears the button go up (its MouseUp event) before the menu opens.
  if (message == platform::tray::kCallbackMessage && LOWORD(lParam) == WM_RBUTTONUP) {
    const LRESULT result = CallWindowProcW(self->trayProcedure_, window, message, wParam, lParam);
    POINT at{};
    GetCursorPos(&at);
    self->PopUp(window, at, true);
    return result;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && self->Command(LOWORD(wParam))) return 0;
  return CallWindowProcW(self->trayProcedure_, window, message, wParam, lParam);
}

LRESULT CALLBACK KeptItemsMenus::HistoryProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  KeptItemsMenus* self = MenusOf(window);
  if (self == nullptr) return PassOn(window, message, wParam, lParam);
  if (message == WM_CONTEXTMENU) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (at.x == -1 && at.y == -1) {
      // From the keyboard: at the list's corner.
      at = {0, 0};
      ClientToScreen(window, &at);
    }
    self->PopUp(GetAncestor(window, GA_ROOT), at, false);
    return 0;
  }
  return CallWindowProcW(self->historyProcedure_, window, message, wParam, lParam);
}

}  // namespace dw::app::win32
