/*
 * Builds the window's child controls, gives them a font and places them for the current scale.
 * CreateControls has to come first, since the font and the layout are applied to the handles it
 * stores. Sizes are written for 96 dpi and pass through Scaled, so a change of dpi_ takes effect
 * when the font and the layout are applied again. Centre is independent of the controls and moves
 * only the window itself.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>

#include "app/win32/kept_items_metrics.h"
#include "app/win32/kept_items_window.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "shell/kept_items_texts.h"

// The Kept Items window's layout: its controls, their font and their places at this scale.

namespace dw::app::win32 {

using namespace kept_items;
using platform::windows::Utf8ToWide;

// At 144 dpi a length of 130 becomes 130 * 144 / 96 = 195 pixels; at 96 dpi it is unchanged.
int KeptItemsWindow::Scaled(int pixels) const {
  return MulDiv(pixels, static_cast<int>(dpi_), 96);
}

void KeptItemsWindow::CreateControls() {
  const auto make = [&](const wchar_t* cls, const std::string& text, DWORD style, int id,
                        DWORD exStyle = 0) {
    // The position and the 10 by 10 size are placeholders until Layout runs. For a child window
    // the menu argument carries the control's id.
    HWND control = CreateWindowExW(
        exStyle, cls, Utf8ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10,
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (control == nullptr) platform::windows::ThrowLastError();
    return control;
  };
  // Several rows may be chosen (Shift, Ctrl, Ctrl+A) and acted on together.
  list_ = make(WC_LISTVIEWW, "", LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, kListId,
               WS_EX_CLIENTEDGE);
  // The first value is the mask of styles to change, so other extended styles keep their state.
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  // Starting widths at 96 dpi, one for each column in order; FitColumns replaces them once rows
  // are shown.
  const int widths[kColumns] = {130, 130, 260, 120, 80};
  for (int c = 0; c < kColumns; ++c) {
    // A named, writable string, because the column structure takes a non-const pointer that must
    // stay valid during the message.
    std::wstring header = Utf8ToWide(kHeaders[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = c == kSizeColumn ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = Scaled(widths[c]);
    column.pszText = header.data();
    column.iSubItem = c;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                 reinterpret_cast<LPARAM>(&column));
  }
  total_ = make(WC_STATICW, "", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kTotalId);
  restore_ = make(WC_BUTTONW, shell::kRestoreButton, BS_PUSHBUTTON | WS_TABSTOP, kRestoreId);
  forget_ = make(WC_BUTTONW, shell::kForgetButton, BS_PUSHBUTTON | WS_TABSTOP, kForgetId);
}

void KeptItemsWindow::ApplyFont() {
  // The desktop's message font, at this monitor's scale.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
  HDC screen = GetDC(nullptr);
  const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The height comes at the system's scale and is converted to the window's: -12 at a system scale
  // of 96 becomes -18 at 144. The sign is kept.
  metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi_),
                                          systemDpi > 0 ? systemDpi : 96);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (font == nullptr) return;
  for (HWND control : {list_, total_, restore_, forget_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // The old font goes only after each control has been given the new one, as a control does not
  // own its font and would otherwise draw with a deleted one. On the early returns above, the old
  // font stays in use.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

void KeptItemsWindow::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  const int right = static_cast<int>(client.right);
  const int margin = Scaled(kMargin), width = Scaled(kButtonWidth), height = Scaled(kButtonHeight);
  // The buttons and the total along the bottom, the list above them.
  const int row = static_cast<int>(client.bottom) - margin - height;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // Clamped at zero, because a very small window would make the width or the height negative.
  SetWindowPos(list_, nullptr, margin, margin, std::max(0, right - 2 * margin),
               std::max(0, row - 2 * margin), flags);
  SetWindowPos(forget_, nullptr, right - margin - width, row, width, height, flags);
  SetWindowPos(restore_, nullptr, right - 2 * (margin + width), row, width, height, flags);
  // Ends one margin short of the Restore button. With a client width of 600, a margin of 10 and
  // buttons of 100, Forget starts at 490, Restore at 380, and the total runs from 10 to 370.
  SetWindowPos(total_, nullptr, margin, row, std::max(0, right - 2 * (width + margin) - 2 * margin),
               height, flags);
  // After the list has its new size, which the path column is measured against.
  FitPathColumn();
  InvalidateRect(window_, nullptr, TRUE);
}

// Centres over the anchor window while that is visible and not minimised, otherwise in the work
// area of its monitor, which leaves out the taskbar. If the monitor cannot be read, the window
// stays where it is.
void KeptItemsWindow::Centre() {
  RECT around{}, frame{};
  if (anchor_ != nullptr && IsWindowVisible(anchor_) && !IsIconic(anchor_)) {
    GetWindowRect(anchor_, &around);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(
            MonitorFromWindow(anchor_ != nullptr ? anchor_ : window_, MONITOR_DEFAULTTOPRIMARY),
            &monitor)) {
      return;
    }
    around = monitor.rcWork;
  }
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Adding both edges also works on a monitor that does not start at zero: from 1920 to 3840 with
  // a window 800 wide, the left edge is (5760 - 800) / 2 = 2480.
  SetWindowPos(window_, nullptr, (around.left + around.right - width) / 2,
               (around.top + around.bottom - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace dw::app::win32
