#pragma once
// Reads and answers a question box from outside its thread, the way a user sees and answers it:
// a message box or a task dialog, both dialogs of class #32770.
#include <windows.h>

#include <string>
#include <vector>

namespace dw::test {

struct DialogParts {
  std::wstring title;
  std::wstring text;          // the question (a message box's text, a task dialog's content)
  bool messageBox = false;    // a plain message box, not a task dialog
  std::wstring details;       // a task dialog's expandable information, empty without one
  bool detailsShown = false;  // whether that information is expanded
  std::wstring expander;      // the text of the control that shows the details
  int defaultButton = 0;      // the dialog's default push button, 0 when it has none
  std::vector<std::pair<int, std::wstring>> buttons;  // the push buttons: id and text
};

inline std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// What a static label shows of its text: without SS_NOPREFIX, "&&" shows as "&" and a single
// "&" marks the next letter as an access key and is not shown.
inline std::wstring ShownText(HWND label) {
  const std::wstring text = WindowText(label);
  wchar_t cls[16] = {};
  GetClassNameW(label, cls, 16);
  if (_wcsicmp(cls, L"Static") != 0 || (GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX) != 0) {
    return text;
  }
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The dialog's labels that show text, in their order on it: a task dialog's content, then its
// details.
inline std::vector<HWND> TextLabels(HWND box) {
  std::vector<HWND> labels;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON &&
        GetDlgCtrlID(child) != 0xFFFF && !WindowText(child).empty()) {
      labels.push_back(child);
    }
  }
  return labels;
}

// A task dialog's label that holds its details, null without one.
inline HWND DetailsLabel(HWND box) {
  const std::vector<HWND> labels = TextLabels(box);
  return labels.size() > 1 ? labels[1] : nullptr;
}

// The height `label`'s text takes, broken into lines as wide as `width`, in its own font, as the
// label draws it.
inline int TextHeight(HWND label, int width) {
  const std::wstring text = WindowText(label);
  const bool literal = (GetWindowLongW(label, GWL_STYLE) & SS_NOPREFIX) != 0;
  HDC dc = GetDC(label);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT need{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (literal ? DT_NOPREFIX : 0));
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(label, dc);
  return need.bottom - need.top;
}

inline DialogParts InspectDialog(HWND box) {
  DialogParts parts;
  parts.title = WindowText(box);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(cls, L"Button") == 0) {
      if ((style & BS_TYPEMASK) == BS_OWNERDRAW) {
        parts.expander = WindowText(child);
      } else {
        parts.buttons.emplace_back(GetDlgCtrlID(child), WindowText(child));
        // The default push button is drawn as such: the one Enter presses.
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) parts.defaultButton = GetDlgCtrlID(child);
      }
    } else if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON &&
               GetDlgCtrlID(child) == 0xFFFF) {
      parts.text = ShownText(child);  // a message box's text
      parts.messageBox = true;
    }
  }
  const std::vector<HWND> labels = TextLabels(box);
  if (parts.text.empty() && !labels.empty()) parts.text = ShownText(labels[0]);
  if (labels.size() > 1) {
    parts.details = ShownText(labels[1]);
    parts.detailsShown = IsWindowVisible(labels[1]) != FALSE;
  }
  return parts;
}

// The control that has the keyboard focus in the dialog, waiting a moment for it: a box can be
// visible a moment before the focus moves into it. Null when the focus is elsewhere.
inline HWND FocusIn(HWND box) {
  for (int i = 0; i < 50; ++i) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) &&
        info.hwndFocus != nullptr && (info.hwndFocus == box || IsChild(box, info.hwndFocus))) {
      return info.hwndFocus;
    }
    Sleep(50);
  }
  return nullptr;
}

// A key pressed and let go on the control that has the keyboard focus, as a user presses it; a
// key sent to the box before the focus is in it would go to the window behind.
inline void PressKey(HWND box, WPARAM key) {
  HWND target = FocusIn(box);
  if (target == nullptr) target = box;
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

inline void PressEnter(HWND box) {
  PressKey(box, VK_RETURN);
}

// Alt with a letter key (given in upper case): the access key of a control.
inline void PressAltKey(HWND box, wchar_t letter) {
  HWND target = FocusIn(box);
  if (target == nullptr) target = box;
  constexpr LPARAM kAltDown = 1 << 29;
  PostMessageW(target, WM_SYSKEYDOWN, letter, kAltDown | 1);
  PostMessageW(target, WM_SYSKEYUP, letter, kAltDown | static_cast<LPARAM>(0xC0000001));
}

// The close box in the dialog's title bar, as a user clicks it.
inline void ClickCloseBox(HWND box) {
  PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Whether the dialog offers a close box: a window menu whose Close is not greyed.
inline bool HasCloseBox(HWND box) {
  if ((GetWindowLongW(box, GWL_STYLE) & WS_SYSMENU) == 0) return false;
  HMENU menu = GetSystemMenu(box, FALSE);
  if (menu == nullptr) return false;
  const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

// A click on the dialog's button `id`.
inline void ClickButton(HWND box, int id) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

}  // namespace dw::test
