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

inline DialogParts InspectDialog(HWND box) {
  DialogParts parts;
  parts.title = WindowText(box);
  std::vector<HWND> labels;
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
    } else if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON) {
      if (GetDlgCtrlID(child) == 0xFFFF) {
        parts.text = WindowText(child);  // a message box's text
      } else if (!WindowText(child).empty()) {
        labels.push_back(child);
      }
    }
  }
  // A task dialog's labels come in their order on the dialog: the content, then the details.
  if (parts.text.empty() && !labels.empty()) parts.text = WindowText(labels[0]);
  if (labels.size() > 1) {
    parts.details = WindowText(labels[1]);
    parts.detailsShown = IsWindowVisible(labels[1]) != FALSE;
  }
  return parts;
}

// The Enter key on the control that has the keyboard focus in the dialog, as a user presses it.
inline void PressEnter(HWND box) {
  // A box can be visible a moment before the keyboard focus moves into it; a key sent before
  // then goes to the window behind it.
  HWND target = box;
  for (int i = 0; i < 50; ++i) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) &&
        info.hwndFocus != nullptr && (info.hwndFocus == box || IsChild(box, info.hwndFocus))) {
      target = info.hwndFocus;
      break;
    }
    Sleep(50);
  }
  PostMessageW(target, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC0000001);
}

// A click on the dialog's button `id`.
inline void ClickButton(HWND box, int id) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

}  // namespace dw::test
