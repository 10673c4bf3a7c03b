// Drives the running drivewarden.exe from outside, as the system and a user would: finds its
// windows, sends a volume arrival, reads and answers its message boxes, closes it.
//   window_probe wait-window SECONDS          the main window is up and visible
//   window_probe caption                      prints the main window's caption
//   window_probe arrive LETTER                a volume arrival for that drive letter
//   window_probe remove LETTER                a volume removal for that drive letter
//   window_probe wait-box TITLE SECONDS       prints the question of the box titled TITLE
//   window_probe box-parts TITLE              prints the box's default button, buttons, and
//                                             its details with the control that unfolds them
//   window_probe answer TITLE yes|no|ok       presses that button of the box
//   window_probe enter TITLE                  presses Enter in the box
//   window_probe click TEXT                   clicks the main window's button captioned TEXT
//   window_probe combo                        prints the drop-down's selection and entries
//   window_probe choose INDEX                 picks that entry of the drop-down, as a user does
//   window_probe minimize                     minimises the main window
//   window_probe state                        prints whether it is visible and minimised
//   window_probe tray-dblclick left|right     a double-click on the tray icon
//   window_probe pointer-at TEXT|list         puts the mouse on that button or on the history
//                                             list, prints the pointer shown there
//   window_probe close                        asks the main window to close
//   window_probe wait-gone SECONDS            the main window is gone
//   window_probe set-attributes PATH VALUE    gives a file that attribute word (decimal)
//   window_probe tray-menu PICK               right-clicks the tray icon and picks entry PICK
//                                             (from 0) of the menu that comes up
//   window_probe wait-kept SECONDS            prints the total of the shown Kept Items window
//   window_probe wait-review SECONDS          prints the review's title and its current row's
//                                             evidence
//   window_probe review-keys KEY...           presses space, enter or escape in the review's list
//   window_probe review-clean SECONDS         prints the shown review's title and outcome line,
//                                             then presses its Clean
// Exit status 0 on success, 1 when the window or box did not come, 2 on bad usage.
#include <windows.h>
// After <windows.h>, whose types it uses.
#include <dbt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialog_inspection.h"

namespace {

const wchar_t* const kMainClass = L"DriveWardenForm1";
const wchar_t* const kTrayClass = L"DriveWardenTray";
const wchar_t* const kKeptClass = L"DriveWardenKeptItems";
const wchar_t* const kReviewClass = L"DriveWardenReview";
constexpr int kReviewOutcomeId = 204;
// The tray icon's callback message and the Kept Items window's total.
constexpr UINT kTrayCallback = WM_USER + 101;
constexpr int kKeptTotalId = 102;

std::wstring Wide(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  out.resize(out.size() - 1);
  return out;
}

void PrintUtf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
  std::fputs(out.c_str(), stdout);
  std::fputs("\n", stdout);
}

std::wstring TextOf(HWND window) {
  wchar_t text[2048] = {};
  GetWindowTextW(window, text, 2048);
  return text;
}

template <typename Find>
HWND WaitFor(double seconds, Find find) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    if (HWND found = find()) return found;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(100);
  }
}

HWND MainWindow() {
  return FindWindowW(kMainClass, nullptr);
}

HWND Box(const std::wstring& title) {
  return FindWindowW(L"#32770", title.c_str());
}

// The review window's list and evidence pane, as the program makes them.
constexpr int kReviewList = 202, kReviewDetails = 203;

HWND Review() {
  HWND review = FindWindowW(kReviewClass, nullptr);
  return review != nullptr && IsWindowVisible(review) ? review : nullptr;
}

struct ChildSearch {
  std::wstring className;
  std::wstring text;  // empty: any text
  HWND found = nullptr;
};

BOOL CALLBACK FindChild(HWND child, LPARAM search) {
  auto* s = reinterpret_cast<ChildSearch*>(search);
  wchar_t cls[64] = {};
  GetClassNameW(child, cls, 64);
  if (_wcsicmp(cls, s->className.c_str()) == 0 && (s->text.empty() || TextOf(child) == s->text)) {
    s->found = child;
    return FALSE;
  }
  return TRUE;
}

HWND MainChild(const std::wstring& className, const std::wstring& text = L"") {
  HWND main = MainWindow();
  if (main == nullptr) return nullptr;
  ChildSearch search{className, text};
  EnumChildWindows(main, FindChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A device broadcast for one volume, as the system sends it to top-level windows.
void SendVolumeEvent(HWND main, WPARAM event, char letter) {
  DEV_BROADCAST_VOLUME volume{};
  volume.dbcv_size = sizeof volume;
  volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
  volume.dbcv_unitmask = 1u << (letter - 'A');
  // An arrival asks its questions before it returns, so the send is not waited out.
  DWORD_PTR result = 0;
  SendMessageTimeoutW(main, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume), SMTO_NORMAL,
                      2000, &result);
}

BOOL CALLBACK FindShownMenu(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32768" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

int Usage() {
  std::fputs("window_probe: bad usage, see the source's opening comment\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "wait-window" && argc == 3) {
    HWND main = WaitFor(std::atof(argv[2]), [] {
      HWND w = MainWindow();
      return w != nullptr && IsWindowVisible(w) ? w : nullptr;
    });
    return main != nullptr ? 0 : 1;
  }
  if (command == "wait-gone" && argc == 3) {
    HWND gone = WaitFor(std::atof(argv[2]),
                        [] { return MainWindow() == nullptr ? GetDesktopWindow() : nullptr; });
    return gone != nullptr ? 0 : 1;
  }
  if (command == "caption" && argc == 2) {
    HWND main = MainWindow();
    if (main == nullptr) return 1;
    PrintUtf8(TextOf(main));
    return 0;
  }
  if ((command == "arrive" || command == "remove") && argc == 3) {
    HWND main = MainWindow();
    const char letter = static_cast<char>(argv[2][0] & ~0x20);
    if (main == nullptr || letter < 'A' || letter > 'Z') return 1;
    SendVolumeEvent(main, command == "arrive" ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                    letter);
    return 0;
  }
  if (command == "wait-box" && argc == 4) {
    const std::wstring title = Wide(argv[2]);
    HWND box = WaitFor(std::atof(argv[3]), [&] { return Box(title); });
    if (box == nullptr) return 1;
    // Let the dialog finish building itself before it is read.
    Sleep(300);
    PrintUtf8(dw::test::InspectDialog(box).text);
    return 0;
  }
  if (command == "wait-review" && argc == 3) {
    HWND review = WaitFor(std::atof(argv[2]), [] { return Review(); });
    if (review == nullptr) return 1;
    Sleep(300);
    PrintUtf8(L"title=" + TextOf(review));
    // A control of another process tells its text only when asked by message.
    wchar_t details[8192] = {};
    SendMessageW(GetDlgItem(review, kReviewDetails), WM_GETTEXT, 8192,
                 reinterpret_cast<LPARAM>(details));
    PrintUtf8(L"details=" + std::wstring(details));
    return 0;
  }
  if (command == "review-keys" && argc >= 3) {
    HWND review = Review();
    if (review == nullptr) return 1;
    HWND list = GetDlgItem(review, kReviewList);
    for (int k = 2; k < argc; ++k) {
      const std::string key = argv[k];
      const WPARAM vk = key == "space" ? VK_SPACE : key == "enter" ? VK_RETURN : VK_ESCAPE;
      PostMessageW(list, WM_KEYDOWN, vk, 1);
      PostMessageW(list, WM_KEYUP, vk, 0xC0000001);
      Sleep(200);
    }
    return 0;
  }
  if (command == "box-parts" && argc == 3) {
    HWND box = Box(Wide(argv[2]));
    if (box == nullptr) return 1;
    const dw::test::DialogParts parts = dw::test::InspectDialog(box);
    std::printf("default=%d\n", parts.defaultButton);
    std::wstring ids;
    for (const auto& button : parts.buttons) {
      ids += (ids.empty() ? L"" : L",") + std::to_wstring(button.first);
    }
    PrintUtf8(L"buttons=" + ids);
    PrintUtf8(L"expander=" + parts.expander);
    std::printf("details-shown=%d\n", parts.detailsShown ? 1 : 0);
    PrintUtf8(L"details=" + parts.details);
    return 0;
  }
  if (command == "answer" && argc == 4) {
    HWND box = Box(Wide(argv[2]));
    const std::string button = argv[3];
    const int id = button == "yes" ? IDYES : button == "no" ? IDNO : IDOK;
    if (box == nullptr) return 1;
    dw::test::ClickButton(box, id);
    return 0;
  }
  if (command == "enter" && argc == 3) {
    HWND box = Box(Wide(argv[2]));
    if (box == nullptr) return 1;
    dw::test::PressEnter(box);
    return 0;
  }
  if (command == "click" && argc == 3) {
    HWND button = MainChild(L"Button", Wide(argv[2]));
    if (button == nullptr) return 1;
    // Posted: the click may open a question, which a send would wait out.
    PostMessageW(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (command == "combo" && argc == 2) {
    HWND combo = MainChild(L"ComboBox");
    if (combo == nullptr) return 1;
    std::printf("selected=%d\n", static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)));
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::wstring item(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1,
                        L'\0');
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
      item.resize(item.size() - 1);
      PrintUtf8(item);
    }
    return 0;
  }
  if (command == "choose" && argc == 3) {
    HWND combo = MainChild(L"ComboBox");
    if (combo == nullptr) return 1;
    // What the list does when a user picks an entry: select it, tell the window.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(std::atoi(argv[2])), 0);
    PostMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    return 0;
  }
  if (command == "minimize" && argc == 2) {
    HWND main = MainWindow();
    if (main == nullptr) return 1;
    PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return 0;
  }
  if (command == "state" && argc == 2) {
    HWND main = MainWindow();
    if (main == nullptr) return 1;
    std::printf("%s %s\n", IsWindowVisible(main) ? "shown" : "hidden",
                IsIconic(main) ? "minimised" : "normal");
    return 0;
  }
  if (command == "tray-dblclick" && argc == 3) {
    HWND tray = FindWindowW(kTrayClass, nullptr);
    if (tray == nullptr) return 1;
    const std::string button = argv[2];
    // The shell's classic callback: the icon's id in wParam, the mouse message in lParam.
    PostMessageW(tray, kTrayCallback, 0, button == "left" ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK);
    return 0;
  }
  if (command == "pointer-at" && argc == 3) {
    const std::string what = argv[2];
    HWND over = what == "list" ? MainChild(L"SysListView32") : MainChild(L"Button", Wide(argv[2]));
    if (over == nullptr) return 1;
    RECT r{};
    GetWindowRect(over, &r);
    // Two moves, so the window sees the mouse arrive even when it already was there.
    SetCursorPos((r.left + r.right) / 2 - 2, (r.top + r.bottom) / 2);
    Sleep(200);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Sleep(500);
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info)) return 1;
    std::printf("%p\n", static_cast<void*>(info.hCursor));
    return 0;
  }
  if (command == "set-attributes" && argc == 4) {
    return SetFileAttributesW(Wide(argv[2]).c_str(), static_cast<DWORD>(std::atoi(argv[3]))) ? 0
                                                                                             : 1;
  }
  if (command == "tray-menu" && argc == 3) {
    HWND tray = FindWindowW(kTrayClass, nullptr);
    if (tray == nullptr) return 1;
    PostMessageW(tray, kTrayCallback, 0, WM_RBUTTONUP);
    HWND menuWindow = WaitFor(10, [] {
      HWND shown = nullptr;
      EnumWindows(FindShownMenu, reinterpret_cast<LPARAM>(&shown));
      return shown;
    });
    if (menuWindow == nullptr) return 1;
    // The menu's loop reads keys from any window of its thread.
    for (int i = 0; i <= std::atoi(argv[2]); ++i) PostMessageW(tray, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(tray, WM_KEYDOWN, VK_RETURN, 0);
    return 0;
  }
  if (command == "review-clean" && argc == 3) {
    HWND review = WaitFor(std::atof(argv[2]), [] {
      HWND w = FindWindowW(kReviewClass, nullptr);
      return w != nullptr && IsWindowVisible(w) ? w : nullptr;
    });
    if (review == nullptr) return 1;
    PrintUtf8(TextOf(review));
    PrintUtf8(TextOf(GetDlgItem(review, kReviewOutcomeId)));
    PostMessageW(review, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (command == "wait-kept" && argc == 3) {
    HWND kept = WaitFor(std::atof(argv[2]), [] {
      HWND w = FindWindowW(kKeptClass, nullptr);
      return w != nullptr && IsWindowVisible(w) ? w : nullptr;
    });
    if (kept == nullptr) return 1;
    PrintUtf8(TextOf(GetDlgItem(kept, kKeptTotalId)));
    return 0;
  }
  if (command == "close" && argc == 2) {
    HWND main = MainWindow();
    if (main == nullptr) return 1;
    PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  return Usage();
}
