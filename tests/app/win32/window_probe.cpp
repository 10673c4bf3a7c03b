// Drives the running drivewarden.exe from outside, as the system and a user would: finds its
// windows, sends a volume arrival, reads and answers its message boxes, closes it.
//   window_probe wait-window SECONDS          the main window is up and visible
//   window_probe caption                      prints the main window's caption
//   window_probe arrive LETTER                a volume arrival for that drive letter
//   window_probe wait-box TITLE SECONDS       prints the text of the box titled TITLE
//   window_probe answer TITLE yes|no|ok       presses that button of the box
//   window_probe close                        asks the main window to close
//   window_probe wait-gone SECONDS            the main window is gone
//   window_probe set-attributes PATH VALUE    gives a file that attribute word (decimal)
//   window_probe tray-menu PICK               right-clicks the tray icon and picks entry PICK
//                                             (from 0) of the menu that comes up
//   window_probe wait-kept SECONDS            prints the total of the shown Kept Items window
// Exit status 0 on success, 1 when the window or box did not come, 2 on bad usage.
#include <windows.h>
// After <windows.h>, whose types it uses.
#include <dbt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const wchar_t* const kMainClass = L"DriveWardenForm1";
const char* const kTrayClass = "DriveWardenTray";
const wchar_t* const kKeptClass = L"DriveWardenKeptItems";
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

BOOL CALLBACK FindBoxText(HWND child, LPARAM found) {
  // A message box's text is its static control 0xFFFF.
  if (GetDlgCtrlID(child) == 0xFFFF) {
    *reinterpret_cast<std::wstring*>(found) = TextOf(child);
    return FALSE;
  }
  return TRUE;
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
  if (command == "arrive" && argc == 3) {
    HWND main = MainWindow();
    const char letter = static_cast<char>(argv[2][0] & ~0x20);
    if (main == nullptr || letter < 'A' || letter > 'Z') return 1;
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << (letter - 'A');
    // The handler asks its questions before it returns, so the send is not waited out.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(main, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume),
                        SMTO_NORMAL, 2000, &result);
    return 0;
  }
  if (command == "wait-box" && argc == 4) {
    const std::wstring title = Wide(argv[2]);
    HWND box = WaitFor(std::atof(argv[3]), [&] { return Box(title); });
    if (box == nullptr) return 1;
    std::wstring text;
    EnumChildWindows(box, FindBoxText, reinterpret_cast<LPARAM>(&text));
    PrintUtf8(text);
    return 0;
  }
  if (command == "answer" && argc == 4) {
    HWND box = Box(Wide(argv[2]));
    const std::string button = argv[3];
    const int id = button == "yes" ? IDYES : button == "no" ? IDNO : IDOK;
    if (box == nullptr) return 1;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
    return 0;
  }
  if (command == "set-attributes" && argc == 4) {
    return SetFileAttributesW(Wide(argv[2]).c_str(), static_cast<DWORD>(std::atoi(argv[3]))) ? 0
                                                                                             : 1;
  }
  if (command == "tray-menu" && argc == 3) {
    HWND tray = FindWindowA(kTrayClass, nullptr);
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
