// Long work in the real Win32 window: a Yes on a Recycler whose files read slowly. The progress
// window (a progress bar control) appears with the right total, every window of the program is
// disabled meanwhile so clicks do nothing, now or later, and Cancel leaves the drive and the
// store as they were. A screenshot of the progress window goes to the build folder.
#include <windows.h>
// After <windows.h>, whose types they use.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/win32/main_window.h"
#include "app/win32/progress_window.h"
#include "app/win32/win32_long_work.h"
#include "fakes/gated_file_system.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/windows/tray/notify_icon_tray.h"
#include "platform/windows/windows_host_files.h"
#include "platform/windows/windows_sha256.h"
#include "scan/texts/size_text.h"
#include "screen_capture.h"
#include "shell/form1.h"
#include "shell/form1_fakes.h"

namespace dw::app::win32 {
namespace {

// Finds no place for any drive; the store services need such an object, but this test does not
// depend on its answers.
class NoDrives : public platform::DrivePlaces {
 public:
  std::optional<platform::DrivePlace> Find(const std::string&) override { return std::nullopt; }
};

// Searches all descendants, not only direct children, for an exact text match, and returns null
// when there is none. The callback cannot capture anything, as Windows takes a plain function
// pointer, so the text and the result travel through the LPARAM.
HWND ChildWithText(HWND parent, const wchar_t* text) {
  struct Search {
    const wchar_t* text;
    HWND found;
  } search{text, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t buffer[128] = L"";
        GetWindowTextW(child, buffer, 128);
        if (wcscmp(buffer, s->text) == 0) s->found = child;
        // Returning FALSE ends the enumeration, so the first match is kept.
        return s->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string TextOf(HWND window) {
  wchar_t buffer[512] = L"";
  GetWindowTextW(window, buffer, 512);
  char narrow[1024] = "";
  // Length -1 converts up to and including the terminating null, so `narrow` can be returned as a
  // C string.
  WideCharToMultiByte(CP_UTF8, 0, buffer, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

// Only makes up the name and creates nothing. The process id keeps test runs going on at the same
// time apart, and the path from GetTempPathW already ends in a backslash.
std::string TempFolder() {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  // One UTF-16 unit takes at most three bytes in UTF-8.
  char narrow[MAX_PATH * 3] = "";
  WideCharToMultiByte(CP_UTF8, 0, temp, -1, narrow, sizeof narrow, nullptr, nullptr);
  return std::string(narrow) + "dw-progress-" + std::to_string(GetCurrentProcessId());
}

TEST(Win32ProgressWindowTest, AKeepShowsItsProgressIgnoresClicksAndCancelLeavesDriveAndStore) {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX),
                            ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&init);
  std::unique_ptr<MainWindow> window;
  try {
    window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr));
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window can be made here (no display): " << e.what();
  }
  fakes::ReadGate gate(100 * 1024);
  fakes::GatedFileSystem fs(gate);
  shell::Form1Fakes outside;
  fs.AddDrive("C:");
  fs.AddFolder("C:\\App");
  fs.AddDrive("E:");
  const std::string part(300 * 1024, 'w');
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFile("E:\\Recycler\\a.bin", 32, part);
  fs.AddFile("E:\\Recycler\\b.bin", 32, part);
  outside.drives.Add("E", fakes::FakeDriveSource::Stick());

  platform::windows::WindowsHostFiles files;
  platform::windows::WindowsSha256 sha;
  NoDrives places;
  const std::string storeFolder = TempFolder();
  const keep::StoreServices store{files, sha, places, storeFolder, {}};
  keep::Keeper keeper(store);
  Win32LongWork longWork(GetModuleHandleW(nullptr));
  shell::Form1Services services = outside.Services(fs);
  services.keeper = &keeper;
  services.work = &longWork;
  shell::Form1 form(window->View(), services);
  window->Attach(form);
  form.Form_Load();
  const HWND main = window->Handle();
  ShowWindow(main, SW_SHOWNORMAL);
  SendMessageW(GetDlgItem(main, 301), CB_SETCURSEL, 0, 0);
  const HWND start = ChildWithText(main, L"Start Scanning");
  const HWND clear = ChildWithText(main, L"Clear Log History");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(clear, nullptr);
  const std::size_t reportsBefore = outside.dialogs.Reports().size();
  const auto click = [&](HWND button) {
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  };
  outside.dialogs.answers = {platform::Answer::kYes};  // the Recycler question

  struct Seen {
    std::string what, name, count;
    int barHigh = 0;
    bool mainEnabled = true;
    bool startEnabled = true;  // drawn grey when not
  } during;
  std::vector<int> inkIn;
  bool acted = false;
  int ticksShown = 0;
  const DWORD started = GetTickCount();
  longWork.OnTick([&](HWND progress) {
    if (!gate.Waiting()) {
      if (GetTickCount() - started > 20000) gate.Open();  // never hang
      return;
    }
    // A few ticks first, so that the window has drawn itself whole for the screenshot.
    if (acted || ++ticksShown < 3) return;
    acted = true;
    during = {TextOf(GetDlgItem(progress, kProgressWhatId)),
              TextOf(GetDlgItem(progress, kProgressNameId)),
              TextOf(GetDlgItem(progress, kProgressCountId)),
              static_cast<int>(
                  SendMessageW(GetDlgItem(progress, kProgressBarId), PBM_GETRANGE, FALSE, 0)),
              IsWindowEnabled(main) != FALSE,
              IsWindowEnabled(start) != FALSE};
    RedrawWindow(progress, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    const test::ScreenCapture shot = test::CaptureWindow(progress);
    shot.SaveBmp(std::string(DW_SCREENSHOT_DIR) + "/progress-window-win32.bmp");
    // The labels are drawn on the screen, not only held: ink inside what they say and inside
    // Cancel (within its frame and focus mark).
    for (const int id : {kProgressWhatId, kProgressNameId, IDCANCEL}) {
      RECT control{};
      GetWindowRect(GetDlgItem(progress, id), &control);
      if (id == IDCANCEL) InflateRect(&control, -6, -6);
      inkIn.push_back(shot.DarkPixelsIn(control));
    }
    // A user's clicks on the disabled window, queued, and a click raised on the form itself.
    const LPARAM middle = MAKELPARAM(10, 10);
    PostMessageW(start, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(start, WM_LBUTTONUP, 0, middle);
    PostMessageW(clear, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageW(clear, WM_LBUTTONUP, 0, middle);
    click(start);
    click(clear);
    // Cancel, as the user presses it.
    SendMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(progress, IDCANCEL)));
    gate.Open();
  });
  longWork.SetShowAfter(200);
  click(start);
  // Whatever is still queued runs now, as it would once the window is free.
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  EXPECT_TRUE(acted) << "the progress window never showed";
  EXPECT_EQ(during.what, "Keeping a copy of");
  EXPECT_EQ(during.name, "E:\\Recycler");
  EXPECT_NE(during.count.find(" of " + scan::SizeText(600 * 1024)), std::string::npos)
      << during.count;
  EXPECT_EQ(during.barHigh, 1000);
  EXPECT_FALSE(during.mainEnabled);
  EXPECT_FALSE(during.startEnabled) << "the window's buttons are not greyed";
  ASSERT_EQ(inkIn.size(), 3u);
  EXPECT_GT(inkIn[0], 20) << "\"Keeping a copy of\" is not drawn";
  EXPECT_GT(inkIn[1], 20) << "the entry's name is not drawn";
  EXPECT_GT(inkIn[2], 20) << "Cancel is not drawn";
  // One question, one message; no Clear Log History question, no second scan.
  ASSERT_EQ(outside.dialogs.Questions().size(), 1u);
  ASSERT_EQ(outside.dialogs.Messages().size(), 1u);
  EXPECT_EQ(outside.dialogs.Messages()[0].text,
            "E:\\Recycler: Keeping a copy was cancelled. It was not removed.");
  EXPECT_EQ(outside.dialogs.Reports().size(), reportsBefore);
  EXPECT_EQ(fs.ContentOf("E:\\Recycler\\a.bin"), part);
  EXPECT_EQ(fs.ContentOf("E:\\Recycler\\b.bin"), part);
  EXPECT_TRUE(keep::KeptStore(store).List().empty());
  EXPECT_TRUE(files.List(storeFolder).empty()) << "no part of the copy is left";
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(IsWindowEnabled(start));
  EXPECT_TRUE(IsWindowEnabled(clear));
  EXPECT_EQ(longWork.Shown(), nullptr);
  files.RemoveTree(storeFolder);
}

}  // namespace
}  // namespace dw::app::win32
