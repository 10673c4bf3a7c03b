// The review as a Windows user meets it, on real controls under a real message loop: keys are
// posted to the control with the focus from another thread, as a keyboard would, and what the
// window shows is read back from its controls. A picture of it goes to the build folder.
#include "app/win32/review_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/main_window.h"
#include "dialog_inspection.h"
#include "fakes/memory_file_system.h"
#include "fakes/shortcut_writer.h"
#include "platform/windows/text_encoding.h"
#include "scan/review_texts.h"
#include "screen_capture.h"
#include "shell/form1.h"
#include "shell/form1_fakes.h"

namespace dw::app::win32 {
namespace {

using platform::ReviewAction;
using platform::ReviewChoice;
using platform::windows::Utf8ToWide;

platform::ReviewGroup Group(ReviewAction action, bool programs, int rows, const std::string& stem) {
  platform::ReviewGroup group{scan::ReviewGroupHeading(action, programs, rows), action, {}};
  for (int i = 0; i < rows; ++i) {
    platform::ReviewRow row;
    row.name = stem + std::to_string(i) + (action == ReviewAction::kDelete ? ".lnk" : "");
    row.size = std::to_string(i + 1) + " KB";
    if (action == ReviewAction::kRename) row.newName = "Folder " + std::to_string(i + 1);
    row.details = "Evidence for " + row.name + "\nTarget: wscript.exe //e:vbscript _\\x.vbs\n";
    group.rows.push_back(row);
  }
  return group;
}

// A stick as a shortcut worm leaves it: the owner's files behind shortcuts, its script, and a
// folder with a blank name.
platform::ReviewRequest Stick(int files) {
  platform::ReviewRequest request;
  request.title = "Corvantis Drive Warden - E:\\ & more";
  request.intro = "The drive holds what a worm left. Untick anything you want to keep as it is.";
  request.keepsCopies = true;
  request.groups = {Group(ReviewAction::kDelete, false, files, "Thesis & notes "),
                    Group(ReviewAction::kDelete, true, 1, "_\\x"),
                    Group(ReviewAction::kMakeVisible, false, files, "Thesis & notes "),
                    Group(ReviewAction::kRename, false, 1, "\\xA0")};
  return request;
}

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 100 && !done(); ++i) Sleep(50);
  return done();
}

// The review window this thread shows, once it is visible.
HWND FindReview(DWORD thread) {
  HWND found = nullptr;
  WaitFor([&] {
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM out) -> BOOL {
          wchar_t cls[64] = {};
          GetClassNameW(window, cls, 64);
          if (std::wstring(cls) == kReviewWindowClass && IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found != nullptr;
  });
  return found;
}

// Shows the review on this thread and lets `user` act on it from another; a review the user
// left open is closed after a while so that no test hangs.
platform::ReviewAnswer Review(const platform::ReviewRequest& request,
                              std::function<void(HWND review)> user) {
  const DWORD thread = GetCurrentThreadId();
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    HWND review = FindReview(thread);
    if (review == nullptr) return;
    user(review);
    for (int i = 0; i < 60 && !stop && IsWindowVisible(review); ++i) Sleep(50);
    if (!stop && IsWindowVisible(review)) PostMessageW(review, WM_CLOSE, 0, 0);
  });
  Win32WormReview shown(GetModuleHandleW(nullptr), nullptr, [] { return "Drive Warden"; });
  platform::ReviewAnswer answer = shown.Show(request);
  stop = true;
  watcher.join();
  return answer;
}

HWND List(HWND review) {
  return GetDlgItem(review, kReviewListId);
}

int TickPicture(HWND review, int item) {
  return static_cast<int>(
      (SendMessageW(List(review), LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK) >> 12) & 0xF);
}

std::wstring ItemText(HWND review, int item, int column = 0) {
  wchar_t buffer[512] = L"";
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = buffer;
  cell.cchTextMax = 512;
  SendMessageW(List(review), LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&cell));
  return buffer;
}

std::wstring Text(HWND review, int id) {
  return test::WindowText(GetDlgItem(review, id));
}

void Press(HWND review, WPARAM key, int times = 1) {
  for (int i = 0; i < times; ++i) test::PressKey(review, key);
}

// Rows and a whole group left out with the keyboard alone: the answer holds exactly the ticks
// left, the group's box shows partly ticked, and the outcome line followed.
TEST(Win32ReviewTest, CleanAnswersExactlyTheRowsLeftTicked) {
  const platform::ReviewRequest request = Stick(5);
  std::wstring outcomeAtStart, outcomeAfter;
  int shortcutsPicture = 0, hiddenPicture = 0;
  const platform::ReviewAnswer answer = Review(request, [&](HWND review) {
    outcomeAtStart = Text(review, kReviewOutcomeId);
    // The first shortcut (line 1, under its group's line) is current.
    Press(review, VK_SPACE);
    Press(review, VK_DOWN, 2);
    Press(review, VK_SPACE);
    // Down to the group of hidden files: five lines on, past the script's group.
    Press(review, VK_DOWN, 5);
    Press(review, VK_SPACE);
    WaitFor([&] { return TickPicture(review, 8) == 1; });
    shortcutsPicture = TickPicture(review, 0);
    hiddenPicture = TickPicture(review, 8);
    outcomeAfter = Text(review, kReviewOutcomeId);
    test::PressEnter(review);
  });
  EXPECT_EQ(outcomeAtStart,
            L"6 items will be deleted (a copy of each is kept), 5 made visible, 1 renamed");
  EXPECT_EQ(shortcutsPicture, 3) << "partly ticked";
  EXPECT_EQ(hiddenPicture, 1) << "cleared";
  EXPECT_EQ(outcomeAfter, L"4 items will be deleted (a copy of each is kept), 1 renamed");
  ASSERT_EQ(answer.choice, ReviewChoice::kClean);
  const std::vector<std::vector<bool>> expected{
      {false, true, false, true, true}, {true}, {false, false, false, false, false}, {true}};
  EXPECT_EQ(answer.ticked, expected);
}

// A click on a column's heading lists every group's rows by it, a second click the other way;
// ticks stay with their rows, and Space acts on the row where it is listed now.
TEST(Win32ReviewTest, AHeadingsClickSortsTheRowsAndTheTicksFollowThem) {
  platform::ReviewRequest request = Stick(3);
  request.groups[0].rows[1].size = "2 MB";  // rows 0, 1, 2: 1 KB, 2 MB, 3 KB
  std::vector<std::wstring> bySize, bySizeDown;
  const auto names = [](HWND review) {
    return std::vector<std::wstring>{ItemText(review, 1), ItemText(review, 2), ItemText(review, 3)};
  };
  const platform::ReviewAnswer answer = Review(request, [&](HWND review) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(List(review), LVM_GETHEADER, 0, 0));
    const auto click = [&](int column) {
      RECT r{};
      SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(&r));
      const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(header, WM_LBUTTONUP, 0, at);
    };
    click(1);
    WaitFor([&] { return ItemText(review, 2) == L"Thesis & notes 2.lnk"; });
    bySize = names(review);
    click(1);
    WaitFor([&] { return ItemText(review, 1) == L"Thesis & notes 1.lnk"; });
    bySizeDown = names(review);
    // The 2 MB row, listed first now, is cleared from where it is listed.
    SetFocus(List(review));
    LVITEMW focus{};
    focus.state = focus.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(review), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&focus));
    Press(review, VK_SPACE);
    WaitFor([&] { return TickPicture(review, 1) == 1; });
    test::PressEnter(review);
  });
  EXPECT_EQ(bySize, (std::vector<std::wstring>{L"Thesis & notes 0.lnk", L"Thesis & notes 2.lnk",
                                               L"Thesis & notes 1.lnk"}));
  EXPECT_EQ(bySizeDown, (std::vector<std::wstring>{L"Thesis & notes 1.lnk", L"Thesis & notes 2.lnk",
                                                   L"Thesis & notes 0.lnk"}));
  ASSERT_EQ(answer.choice, ReviewChoice::kClean);
  EXPECT_EQ(answer.ticked[0], (std::vector<bool>{true, false, true}));
}

// Rows that start unticked show cleared, their group partly ticked, and Clean as the window
// opened answers their ticks as they started; Space ticks one as it does any row.
TEST(Win32ReviewTest, RowsStartWithTheirOwnTicks) {
  platform::ReviewRequest request = Stick(3);
  request.groups[0].rows[0].ticked = false;
  request.groups[0].rows[2].ticked = false;
  request.groups[1].rows[0].ticked = false;
  std::vector<int> pictures;
  std::wstring outcome;
  const platform::ReviewAnswer answer = Review(request, [&](HWND review) {
    // Lines: the shortcuts' group and its three rows, the script's group and its row, the
    // hidden files' group.
    for (int item = 0; item <= 6; ++item) pictures.push_back(TickPicture(review, item));
    outcome = Text(review, kReviewOutcomeId);
    Press(review, VK_SPACE);  // the first row, current, is ticked now
    WaitFor([&] { return TickPicture(review, 1) == 2; });
    test::PressEnter(review);
  });
  EXPECT_EQ(pictures, (std::vector<int>{3, 1, 2, 1, 1, 1, 2}));
  EXPECT_EQ(outcome, L"1 item will be deleted (a copy of each is kept), 3 made visible, 1 renamed");
  ASSERT_EQ(answer.choice, ReviewChoice::kClean);
  const std::vector<std::vector<bool>> expected{
      {true, true, false}, {false}, {true, true, true}, {true}};
  EXPECT_EQ(answer.ticked, expected);
}

// Every way out of the review, and what each answers.
TEST(Win32ReviewTest, EveryWayOutGivesTheRightAnswer) {
  struct Case {
    const char* name;
    std::function<void(HWND)> user;
    ReviewChoice expected;
  };
  const std::vector<Case> cases{
      {"Enter", [](HWND r) { test::PressEnter(r); }, ReviewChoice::kClean},
      {"Clean", [](HWND r) { test::ClickButton(r, IDOK); }, ReviewChoice::kClean},
      {"Escape", [](HWND r) { Press(r, VK_ESCAPE); }, ReviewChoice::kLeaveAll},
      {"Leave all", [](HWND r) { test::ClickButton(r, IDCANCEL); }, ReviewChoice::kLeaveAll},
      {"close box", [](HWND r) { test::ClickCloseBox(r); }, ReviewChoice::kLeaveAll},
      {"untick, Escape",
       [](HWND r) {
         Press(r, VK_SPACE);
         Press(r, VK_ESCAPE);
       },
       ReviewChoice::kLeaveAll},
  };
  const platform::ReviewRequest request = Stick(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::ReviewAnswer answer = Review(request, c.user);
    EXPECT_EQ(answer.choice, c.expected);
    if (c.expected == ReviewChoice::kClean) {
      EXPECT_EQ(answer.ticked, platform::AllTicked(request));
    }
  }
}

// Closed by the program, as when its drive goes away (from an event the window handles while
// the review waits), the review leaves all.
Win32WormReview* closing = nullptr;

TEST(Win32ReviewTest, ClosedByTheProgramItLeavesAll) {
  Win32WormReview review(GetModuleHandleW(nullptr), nullptr, [] { return "Drive Warden"; });
  review.Close();  // none open: nothing happens
  closing = &review;
  const UINT_PTR timer = SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR, DWORD) {
    if (closing != nullptr) closing->Close();
  });
  const DWORD thread = GetCurrentThreadId();
  bool shown = false;
  std::thread watcher([&] {
    HWND window = FindReview(thread);
    shown = window != nullptr;
    // Never hangs: cleaned by hand when the timer did not close it, which the answer shows.
    for (int i = 0; i < 100 && window != nullptr && IsWindowVisible(window); ++i) Sleep(50);
    if (window != nullptr && IsWindowVisible(window)) test::ClickButton(window, IDOK);
  });
  const platform::ReviewAnswer answer = review.Show(Stick(3));
  KillTimer(nullptr, timer);
  closing = nullptr;
  watcher.join();
  EXPECT_TRUE(shown);
  EXPECT_EQ(answer.choice, ReviewChoice::kLeaveAll);
}

// A group's box, partly ticked, ticks all its rows; ticked, it clears them; a row's box goes
// back and forth between two states only.
TEST(Win32ReviewTest, SpaceTicksAndClearsRowsAndGroups) {
  std::vector<int> pictures;
  const auto keep = [&](HWND review) {
    for (int item = 0; item <= 3; ++item) pictures.push_back(TickPicture(review, item));
  };
  Review(Stick(3), [&](HWND review) {
    Press(review, VK_SPACE);
    WaitFor([&] { return TickPicture(review, 1) == 1; });
    keep(review);  // row cleared, group partly ticked
    Press(review, VK_UP);
    Press(review, VK_SPACE);
    WaitFor([&] { return TickPicture(review, 1) == 2; });
    keep(review);  // the group ticked whole
    Press(review, VK_SPACE);
    WaitFor([&] { return TickPicture(review, 0) == 1; });
    keep(review);  // the group cleared whole
    Press(review, VK_ESCAPE);
  });
  const std::vector<int> expected{3, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
  EXPECT_EQ(pictures, expected);
}

// What the window shows: the title, every name exactly as given (an ampersand is no access
// key), the sizes and new names, the selected row's evidence in its own read-only box that
// follows the selection, and every box ticked at start.
TEST(Win32ReviewTest, ShowsEveryTextLiterallyAndTheSelectedRowsEvidence) {
  const platform::ReviewRequest request = Stick(2);
  std::wstring title, firstDetails, secondDetails, heading, name, size, newName, script;
  LONG introStyle = 0, outcomeStyle = 0, detailsStyle = 0;
  std::vector<int> pictures;
  RECT window{}, work{};
  Review(request, [&](HWND review) {
    title = test::WindowText(review);
    heading = ItemText(review, 0);
    name = ItemText(review, 1);
    size = ItemText(review, 2, 1);
    script = ItemText(review, 4);
    newName = ItemText(review, 9, 2);
    for (int item = 0; item < 10; ++item) pictures.push_back(TickPicture(review, item));
    introStyle = GetWindowLongW(GetDlgItem(review, kReviewIntroId), GWL_STYLE);
    outcomeStyle = GetWindowLongW(GetDlgItem(review, kReviewOutcomeId), GWL_STYLE);
    detailsStyle = GetWindowLongW(GetDlgItem(review, kReviewDetailsId), GWL_STYLE);
    firstDetails = Text(review, kReviewDetailsId);
    Press(review, VK_DOWN);
    WaitFor([&] { return Text(review, kReviewDetailsId) != firstDetails; });
    secondDetails = Text(review, kReviewDetailsId);
    GetWindowRect(review, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(review, MONITOR_DEFAULTTONEAREST), &monitor);
    work = monitor.rcWork;
    test::CaptureWindow(review).SaveBmp(std::string(DW_SCREENSHOT_DIR) + "/review-win32.bmp");
    Press(review, VK_ESCAPE);
  });
  EXPECT_EQ(title, Utf8ToWide(request.title));
  EXPECT_EQ(heading, L"Worm shortcuts to delete (2)");
  EXPECT_EQ(name, L"Thesis & notes 0.lnk");
  EXPECT_EQ(size, L"2 KB");
  EXPECT_EQ(script, L"_\\x0.lnk");
  EXPECT_EQ(newName, L"Folder 1");
  EXPECT_EQ(pictures, std::vector<int>(10, 2));
  EXPECT_NE(introStyle & SS_NOPREFIX, 0);
  EXPECT_NE(outcomeStyle & SS_NOPREFIX, 0);
  EXPECT_NE(detailsStyle & ES_READONLY, 0);
  EXPECT_EQ(firstDetails,
            L"Evidence for Thesis & notes 0.lnk\r\nTarget: wscript.exe //e:vbscript _\\x.vbs\r\n");
  EXPECT_EQ(secondDetails,
            L"Evidence for Thesis & notes 1.lnk\r\nTarget: wscript.exe //e:vbscript _\\x.vbs\r\n");
  EXPECT_GE(window.left, work.left);
  EXPECT_LE(window.right, work.right);
}

// Thousands of findings open, the window whole on the work area with its buttons, and it can be
// made smaller and larger.
TEST(Win32ReviewTest, FiveThousandRowsOpenOnTheScreen) {
  platform::ReviewRequest request = Stick(2500);
  request.groups[0].rows[7].name = std::string(400, 'W') + ".lnk";
  int items = 0;
  LONG smallest = 500;  // as small as the user may make it, at any scale
  RECT window{}, work{}, resized{}, clean{};
  const platform::ReviewAnswer answer = Review(request, [&](HWND review) {
    items = static_cast<int>(SendMessageW(List(review), LVM_GETITEMCOUNT, 0, 0));
    GetWindowRect(review, &window);
    GetWindowRect(GetDlgItem(review, IDOK), &clean);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(review, MONITOR_DEFAULTTONEAREST), &monitor);
    work = monitor.rcWork;
    test::CaptureWindow(review).SaveBmp(std::string(DW_SCREENSHOT_DIR) + "/review-win32-5000.bmp");
    // Held open for a test that watches it from outside, where the window manager put it.
    if (const char* hold = std::getenv("DW_HOLD_SECONDS")) Sleep(std::atoi(hold) * 1000);
    MINMAXINFO limits{};
    SendMessageW(review, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    smallest = std::max<LONG>(500, limits.ptMinTrackSize.x);
    SetWindowPos(review, nullptr, 0, 0, 500, 350, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(review, &resized);
    test::PressEnter(review);
  });
  EXPECT_EQ(items, 5002 + 4);
  EXPECT_GE(window.left, work.left);
  EXPECT_GE(window.top, work.top);
  EXPECT_LE(window.right, work.right);
  EXPECT_LE(window.bottom, work.bottom);
  EXPECT_LE(clean.bottom, window.bottom);
  EXPECT_EQ(resized.right - resized.left, smallest);
  EXPECT_EQ(answer.choice, ReviewChoice::kClean);
  EXPECT_EQ(answer.ticked, platform::AllTicked(request));
}

// The real window's scan of a stick a VBS shortcut worm hit, the review answered with the keys:
// two shortcuts and the group of hidden files unticked, then Enter. Only the ticked entries
// change; the review's owner, the window, is disabled while it waits.
TEST(Win32ReviewTest, TheWindowsScanChangesOnlyTheTickedEntries) {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX),
                            ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&init);
  std::unique_ptr<MainWindow> window;
  try {
    window = std::make_unique<MainWindow>(GetModuleHandleW(nullptr));
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window can be made here (no display): " << e.what();
  }
  fakes::MemoryFileSystem fs;
  shell::Form1Fakes outside;
  fs.AddDrive("C:");
  fs.AddFolder("C:\\App");
  fs.AddDrive("E:");
  const auto file = [](int i) { return "E:\\file" + std::to_string(i) + ".txt"; };
  for (int i = 0; i < 5; ++i) {
    fakes::ShortcutSpec spec;
    spec.idListPath = spec.linkInfoPath = "C:\\Windows\\system32\\cmd.exe";
    spec.arguments = "/c start helper.vbe&start file" + std::to_string(i) + ".txt&exit";
    fs.AddFile(file(i), 0x26, "owner's text");
    fs.AddFile(file(i) + ".lnk", 0x20, fakes::WriteShortcut(spec));
  }
  fs.AddFile("E:\\helper.vbe", 0x22, "#@~^ encoded script");
  outside.drives.Add("E", fakes::FakeDriveSource::Stick());
  const HWND main = window->Handle();
  Win32WormReview review(GetModuleHandleW(nullptr), main, [] { return "Drive Warden"; });
  shell::Form1Services services = outside.Services(fs);
  services.review = &review;
  shell::Form1 form(window->View(), services);
  window->Attach(form);
  form.Form_Load();
  ShowWindow(main, SW_SHOWNORMAL);
  SendMessageW(GetDlgItem(main, 301), CB_SETCURSEL, 0, 0);

  bool ownerEnabled = true;
  const DWORD thread = GetCurrentThreadId();
  std::thread user([&] {
    HWND shown = FindReview(thread);
    if (shown == nullptr) return;
    ownerEnabled = IsWindowEnabled(main) != FALSE;
    Press(shown, VK_SPACE);
    Press(shown, VK_DOWN, 2);
    Press(shown, VK_SPACE);
    Press(shown, VK_DOWN, 5);
    Press(shown, VK_SPACE);
    WaitFor([&] { return TickPicture(shown, 8) == 1; });
    test::PressEnter(shown);
    for (int i = 0; i < 60 && IsWindowVisible(shown); ++i) Sleep(50);
    if (IsWindowVisible(shown)) PostMessageW(shown, WM_CLOSE, 0, 0);
  });
  form.PushButton2_Click();
  user.join();

  EXPECT_FALSE(ownerEnabled);
  EXPECT_NE(IsWindowEnabled(main), FALSE);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fs.Exists(file(i) + ".lnk"), i == 0 || i == 2);
    EXPECT_EQ(fs.AttributesOf(file(i)).value_or(0) & 0x06u, 0x06u);
  }
  EXPECT_FALSE(fs.Exists("E:\\helper.vbe"));
  EXPECT_TRUE(outside.dialogs.Questions().empty());
}

}  // namespace
}  // namespace dw::app::win32
