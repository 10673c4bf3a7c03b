// The Kept Items window on real Win32 controls, reached from its menus as a user reaches it: the
// message boxes and the context menus are answered from a second thread, as a person would.
#include "app/win32/kept_items_window.h"

#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/kept_items_menus.h"
#include "fakes/fixed_clock.h"
#include "fakes/scripted_kept_items.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/tray/notify_shell.h"

namespace dw::app::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Store = fakes::ScriptedKeptItems;
using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

template <typename Find>
HWND WaitFor(Find find) {
  const ULONGLONG end = GetTickCount64() + 10'000;
  for (;;) {
    if (HWND found = find()) return found;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(20);
  }
}

BOOL CALLBACK FindShownMenu(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring(name) != L"#32768" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return WideToUtf8(text);
}

// Presses `button` on the next message box titled "Kept Items", keeping the text it showed;
// with `after`, on the box that comes once that answer's box is answered.
class BoxAnswer {
 public:
  explicit BoxAnswer(int button, BoxAnswer* after = nullptr)
      : thread_([this, button, after] {
          HWND previous = nullptr;
          if (after != nullptr) {
            after->Text();
            previous = after->box_;
          }
          HWND box = WaitFor([previous] {
            HWND found = FindWindowW(L"#32770", L"Kept Items");
            return found != previous ? found : nullptr;
          });
          if (box == nullptr) return;
          box_ = box;
          // A message box shows its text in its static control 0xFFFF.
          text_ = TextOf(GetDlgItem(box, 0xFFFF));
          PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
        }) {}
  ~BoxAnswer() { Text(); }
  const std::string& Text() {
    if (thread_.joinable()) thread_.join();
    return text_;
  }

 private:
  HWND box_ = nullptr;
  std::string text_;
  std::thread thread_;
};

// Waits for the next pop-up menu, keeps its entries, and picks the entry at `pick` (from 0) with
// the keyboard, as the menu's own loop reads keys from any window of its thread.
class MenuAnswer {
 public:
  MenuAnswer(HWND anyWindow, int pick)
      : thread_([this, anyWindow, pick] {
          HWND menuWindow = WaitFor([] {
            HWND shown = nullptr;
            EnumWindows(FindShownMenu, reinterpret_cast<LPARAM>(&shown));
            return shown;
          });
          if (menuWindow == nullptr) return;
          auto menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
          for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            entries_.push_back(WideToUtf8(text));
          }
          for (int i = 0; i <= pick; ++i) PostMessageW(anyWindow, WM_KEYDOWN, VK_DOWN, 0);
          PostMessageW(anyWindow, WM_KEYDOWN, VK_RETURN, 0);
        }) {}
  ~MenuAnswer() { Entries(); }
  const std::vector<std::string>& Entries() {
    if (thread_.joinable()) thread_.join();
    return entries_;
  }

 private:
  std::vector<std::string> entries_;
  std::thread thread_;
};

// The window and its menus on a stand-in main window with a history list and a hidden tray
// window. The store holds a file and, kept earlier, a folder from a labelled stick.
class KeptItemsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX),
                              ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                           nullptr, nullptr, nullptr, nullptr);
    if (main == nullptr) GTEST_SKIP() << "no window can be made here (no display)";
    history = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300,
                              200, main, nullptr, nullptr, nullptr);
    tray = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr);
    store.items = {Store::Item("2", 1'800'000'000, "F:", "F:\\report.doc", 5000),
                   Store::Item("1", 1'700'000'000, "E:", "E:\\Recycler", 3 * 1024 * 1024, true)};
    store.items[1].label = "KINGSTON";
    window = std::make_unique<KeptItemsWindow>(GetModuleHandleW(nullptr));
    window->SetClock(clock);
    window->SetStore(&store);
    window->SetFolderPrompt([this](HWND, const std::string& caption) {
      prompts.push_back(caption);
      return std::optional<std::string>("C:\\Rescued");
    });
    menus = std::make_unique<KeptItemsMenus>(
        tray, history, *window, [this] { ++shows; }, [this] { ++quits; });
  }
  void TearDown() override {
    menus.reset();
    window.reset();
    for (HWND w : {tray, main}) {
      if (w != nullptr) DestroyWindow(w);
    }
  }

  int Rows() { return static_cast<int>(SendMessageW(window->List(), LVM_GETITEMCOUNT, 0, 0)); }
  std::string Cell(int row, int column) {
    wchar_t text[256] = {};
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = 256;
    SendMessageW(window->List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&cell));
    return WideToUtf8(text);
  }
  // A click on a row: it alone is chosen.
  void Select(int row) {
    LVITEMW none{};
    none.stateMask = LVIS_SELECTED;
    SendMessageW(window->List(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&none));
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(window->List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
  }
  void Click(HWND button) {
    SendMessageW(window->Handle(), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  }
  bool Shown() { return IsWindowVisible(window->Handle()) != FALSE; }

  HWND main = nullptr, history = nullptr, tray = nullptr;
  Store store;
  std::unique_ptr<KeptItemsWindow> window;
  std::unique_ptr<KeptItemsMenus> menus;
  std::vector<std::string> prompts;
  fakes::FixedClock clock;  // kept times in UTC
  int shows = 0;
  int quits = 0;
};

TEST_F(KeptItemsWindowTest, TheMenuCommandOpensTheWindowWithWhatIsKept) {
  EXPECT_FALSE(Shown());
  SendMessageW(tray, WM_COMMAND, kKeptItemsCommand, 0);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(TextOf(window->Handle()), "Kept Items");
  ASSERT_EQ(Rows(), 2);
  // One date form in local time and one size form, as in the other window and the terminal.
  EXPECT_EQ(Cell(0, 0), "1/15/2027 8:00:00 AM");
  EXPECT_EQ(Cell(0, 1), "F:");
  EXPECT_EQ(Cell(0, 2), "F:\\report.doc");
  EXPECT_EQ(Cell(0, 3), "Removed by the rules");
  EXPECT_EQ(Cell(0, 4), "4.9 KB (5000 bytes)");
  EXPECT_EQ(Cell(1, 1), "KINGSTON (E:)");
  EXPECT_EQ(Cell(1, 2), "E:\\Recycler");
  EXPECT_EQ(Cell(1, 4), "3.0 MB (3145728 bytes)");
  // Every column but the path is as wide as its widest text, its heading's included.
  for (const int column : {0, 1, 3, 4}) {
    const auto width = SendMessageW(window->List(), LVM_GETCOLUMNWIDTH, column, 0);
    for (int row = 0; row < Rows(); ++row) {
      const std::wstring text = Utf8ToWide(Cell(row, column));
      EXPECT_GE(width, SendMessageW(window->List(), LVM_GETSTRINGWIDTHW, 0,
                                    reinterpret_cast<LPARAM>(text.c_str())))
          << Cell(row, column);
    }
  }
  EXPECT_EQ(TextOf(window->Total()), "2 items kept, 3.0 MB in all.");
  // The first entry is selected, ready for the buttons.
  EXPECT_EQ(SendMessageW(window->List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
            0);
  EXPECT_TRUE(IsWindowEnabled(window->ForgetButton()));

  // Escape, through the dialog keys, closes it as it does a dialog.
  SendMessageW(window->Handle(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(Shown());
  SendMessageW(tray, WM_COMMAND, kKeptItemsCommand, 0);
  // Centred on the main window.
  RECT kept{}, owner{};
  GetWindowRect(window->Handle(), &kept);
  GetWindowRect(main, &owner);
  EXPECT_LE(std::abs((kept.left + kept.right) - (owner.left + owner.right)), 4);
  EXPECT_LE(std::abs((kept.top + kept.bottom) - (owner.top + owner.bottom)), 4);

  // Closing hides it; the command shows it again with a fresh list, its newest row chosen.
  Select(1);
  SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Shown());
  store.items.pop_back();
  store.items.insert(store.items.begin(), Store::Item("3", 1'900'000'000, "G:", "G:\\x.inf", 1));
  SendMessageW(tray, WM_COMMAND, kKeptItemsCommand, 0);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(SendMessageW(window->List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
            0);
  EXPECT_EQ(Cell(0, 2), "G:\\x.inf");
}

TEST_F(KeptItemsWindowTest, ForgetRemovesAnEntryOnlyAfterAYes) {
  window->Open();
  Select(1);
  ASSERT_TRUE(IsWindowEnabled(window->ForgetButton()));
  {
    BoxAnswer no(IDNO);
    Click(window->ForgetButton());
    EXPECT_EQ(no.Text(),
              "Forget E:\\Recycler?\n\nThe kept copy is deleted for good and can no longer be "
              "restored.");
  }
  EXPECT_THAT(store.forgets, IsEmpty());
  EXPECT_EQ(Rows(), 2);
  {
    BoxAnswer yes(IDYES);
    Click(window->ForgetButton());
  }
  EXPECT_THAT(store.forgets, ElementsAre("1"));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, 2), "F:\\report.doc");
}

// Rows chosen together (Ctrl+A here) are restored or forgotten together, after one question.
TEST_F(KeptItemsWindowTest, ManyChosenEntriesAreRestoredOrForgottenWithOneQuestion) {
  store.items.push_back(Store::Item("0", 1'600'000'000, "G:", "G:\\x.vbs", 10));
  store.items[2].kind = scan::KeptKind::kWormPayload;
  window->Open();
  SetFocus(window->List());
  NMLVKEYDOWN key{};
  key.hdr.hwndFrom = window->List();
  key.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window->List()));
  key.hdr.code = LVN_KEYDOWN;
  key.wVKey = 'A';
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(window->Handle(), WM_NOTIFY, key.hdr.idFrom, reinterpret_cast<LPARAM>(&key));
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  ASSERT_EQ(SendMessageW(window->List(), LVM_GETSELECTEDCOUNT, 0, 0), 3);
  {
    BoxAnswer yes(IDYES);
    BoxAnswer no(IDNO, &yes);
    Click(window->RestoreButton());
    EXPECT_EQ(yes.Text(),
              "1 of the 3 were removed as a worm's shortcuts or programs; restoring them lets the "
              "worm start again from their drive. Restore them anyway?");
    EXPECT_EQ(no.Text().rfind("3 items were restored to their original places.", 0), 0u)
        << no.Text();
  }
  ASSERT_EQ(store.restores.size(), 3u);
  EXPECT_THAT(store.forgets, IsEmpty());
  EXPECT_EQ(SendMessageW(window->List(), LVM_GETSELECTEDCOUNT, 0, 0), 3) << "still chosen";
  {
    BoxAnswer yes(IDYES);
    Click(window->ForgetButton());
    EXPECT_EQ(yes.Text(),
              "Forget these 3 kept items?\n\nTheir kept copies are deleted for good and can no "
              "longer be restored.");
  }
  EXPECT_THAT(store.forgets, ElementsAre("2", "1", "0"));
  EXPECT_EQ(Rows(), 0);
}

// A worm's own part goes back only after a Yes; No is the default and leaves it kept.
TEST_F(KeptItemsWindowTest, RestoringAWormsPartAsksFirst) {
  store.items[0].kind = scan::KeptKind::kWormShortcut;
  window->Open();
  Select(0);
  {
    BoxAnswer no(IDNO);
    Click(window->RestoreButton());
    EXPECT_EQ(no.Text(),
              "F:\\report.doc was removed as a worm's shortcut; restoring it lets the worm start "
              "again from this drive. Restore it anyway?");
  }
  EXPECT_THAT(store.restores, IsEmpty());
}

TEST_F(KeptItemsWindowTest, RestoreSaysWhyItAsksForAFolderAndOffersToForgetTheCopy) {
  store.originalPlace = keep::RestoreOutcome::kNameTaken;
  window->Open();
  Select(0);
  {
    BoxAnswer ok(IDOK);
    BoxAnswer no(IDNO, &ok);
    Click(window->RestoreButton());
    EXPECT_EQ(ok.Text(),
              "F:\\report.doc cannot go back to its place: the name F:\\report.doc is taken "
              "there.\n\nChoose a folder to restore it into.");
    EXPECT_EQ(no.Text(),
              "F:\\report.doc was restored into C:\\Rescued.\n\nForget the kept copy now? It is "
              "deleted for good and can no longer be restored.");
  }
  EXPECT_THAT(store.forgets, IsEmpty());
  EXPECT_THAT(prompts, ElementsAre("Choose a folder to restore F:\\report.doc into"));
  ASSERT_EQ(store.restores.size(), 2u);
  EXPECT_EQ(store.restores[0].folder, std::nullopt);
  EXPECT_EQ(store.restores[1].folder, "C:\\Rescued");

  store.failure = "F:\\report.doc was not restored: its kept copy is damaged.";
  {
    BoxAnswer ok(IDOK);
    Click(window->RestoreButton());
    EXPECT_EQ(ok.Text(), *store.failure);
  }
}

TEST_F(KeptItemsWindowTest, TheTrayIconsContextMenuShowsTheMainWindowOrKeptItems) {
  const auto rightClick = [&] {
    SendMessageW(tray, platform::tray::kCallbackMessage, 0, WM_RBUTTONUP);
  };
  {
    MenuAnswer show(tray, 0);
    rightClick();
    EXPECT_THAT(show.Entries(), ElementsAre("Show", "Kept Items...", "", "Quit"));
  }
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(Shown());
  {
    MenuAnswer kept(tray, 1);
    rightClick();
  }
  EXPECT_TRUE(Shown());
  EXPECT_EQ(shows, 1);
  {
    MenuAnswer quit(tray, 2);
    rightClick();
  }
  EXPECT_EQ(quits, 1);
  // Other tray messages pass on untouched.
  SendMessageW(tray, platform::tray::kCallbackMessage, 0, WM_LBUTTONDBLCLK);
  EXPECT_EQ(shows, 1);
}

TEST_F(KeptItemsWindowTest, TheTrayIconsMenuChecksThisComputer) {
  int checks = 0;
  menus->SetComputerCheck([&checks] { ++checks; });
  {
    MenuAnswer check(tray, 2);
    SendMessageW(tray, platform::tray::kCallbackMessage, 0, WM_RBUTTONUP);
    EXPECT_THAT(check.Entries(),
                ElementsAre("Show", "Kept Items...", "Check This Computer...", "", "Quit"));
  }
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(shows, 0);
  EXPECT_EQ(quits, 0);
}

// What stands behind the menus on the tray window and what is put in front of them later.
std::vector<std::pair<UINT, LPARAM>> behindSaw;
WNDPROC behindNext = nullptr, frontNext = nullptr;
int frontSaw = 0;
LRESULT CALLBACK BehindProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == platform::tray::kCallbackMessage) behindSaw.emplace_back(m, lp);
  return CallWindowProcW(behindNext, w, m, wp, lp);
}
LRESULT CALLBACK FrontProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == platform::tray::kCallbackMessage) ++frontSaw;
  return CallWindowProcW(frontNext, w, m, wp, lp);
}

// The tray control behind the menus still hears the right button go up; a procedure put in
// front of the menus later stays whole after the menus are gone, and when it leaves too.
TEST_F(KeptItemsWindowTest, TheTrayMenuPassesEveryMessageOnAndKeepsTheChainWhole) {
  menus.reset();
  HWND own = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr, nullptr);
  behindSaw.clear();
  frontSaw = 0;
  behindNext = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(own, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BehindProcedure)));
  menus = std::make_unique<KeptItemsMenus>(own, history, *window, [this] { ++shows; });
  frontNext = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(own, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FrontProcedure)));
  {
    MenuAnswer kept(own, 1);
    SendMessageW(own, platform::tray::kCallbackMessage, 0, WM_RBUTTONUP);
  }
  EXPECT_TRUE(Shown());
  ASSERT_EQ(behindSaw.size(), 1u) << "the tray control raises MouseUp for button 2";
  EXPECT_EQ(LOWORD(behindSaw[0].second), WM_RBUTTONUP);

  menus.reset();  // while the front procedure still calls through the menus'
  SendMessageW(own, platform::tray::kCallbackMessage, 0, WM_LBUTTONUP);
  EXPECT_EQ(frontSaw, 2);
  EXPECT_EQ(behindSaw.size(), 2u);
  SetWindowLongPtrW(own, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frontNext));
  SendMessageW(own, platform::tray::kCallbackMessage, 0, WM_LBUTTONUP);
  EXPECT_EQ(behindSaw.size(), 3u);
  DestroyWindow(own);
}

TEST_F(KeptItemsWindowTest, TheHistoryListsContextMenuOpensKeptItems) {
  {
    MenuAnswer kept(history, 0);
    SendMessageW(history, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(history), MAKELPARAM(-1, -1));
    EXPECT_THAT(kept.Entries(), ElementsAre("Kept Items..."));
  }
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Rows(), 2);
}

}  // namespace
}  // namespace dw::app::win32
