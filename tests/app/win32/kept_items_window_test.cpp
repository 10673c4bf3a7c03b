// The Kept Items window on real Win32 controls, reached from its menus as a user reaches it: the
// message boxes and the context menus are answered from a second thread, as a person would.
#include "app/win32/kept_items_window.h"

#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/kept_items_menus.h"
#include "fakes/scripted_kept_items.h"
#include "platform/notify_shell.h"
#include "platform/windows/text_encoding.h"

namespace dw::app::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Store = fakes::ScriptedKeptItems;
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

// The size as the shell writes it in this locale.
std::string Size(std::int64_t bytes) {
  wchar_t text[64] = {};
  StrFormatByteSizeW(bytes, text, 64);
  return WideToUtf8(text);
}

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return WideToUtf8(text);
}

// Presses `button` on the next message box titled "Kept Items", keeping the text it showed.
class BoxAnswer {
 public:
  explicit BoxAnswer(int button)
      : thread_([this, button] {
          HWND box = WaitFor([] { return FindWindowW(L"#32770", L"Kept Items"); });
          if (box == nullptr) return;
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
    window->SetStore(&store);
    window->SetFolderPrompt([this](HWND, const std::string& caption) {
      prompts.push_back(caption);
      return std::optional<std::string>("C:\\Rescued");
    });
    menus = std::make_unique<KeptItemsMenus>(tray, history, *window, [this] { ++shows; });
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
  void Select(int row) {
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
  int shows = 0;
};

TEST_F(KeptItemsWindowTest, TheMenuCommandOpensTheWindowWithWhatIsKept) {
  EXPECT_FALSE(Shown());
  SendMessageW(tray, WM_COMMAND, kKeptItemsCommand, 0);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(TextOf(window->Handle()), "Kept Items");
  ASSERT_EQ(Rows(), 2);
  EXPECT_FALSE(Cell(0, 0).empty()) << "the time it was kept";
  EXPECT_EQ(Cell(0, 1), "F:");
  EXPECT_EQ(Cell(0, 2), "F:\\report.doc");
  EXPECT_EQ(Cell(1, 1), "KINGSTON (E:)");
  EXPECT_EQ(Cell(1, 2), "E:\\Recycler");
  EXPECT_EQ(Cell(1, 3), Size(3 * 1024 * 1024));
  EXPECT_EQ(TextOf(window->Total()), "2 items kept, " + Size(3 * 1024 * 1024 + 5000) + " in all.");
  EXPECT_FALSE(IsWindowEnabled(window->ForgetButton())) << "nothing selected yet";

  // Closing hides it; the command shows it again with a fresh list.
  SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(Shown());
  store.items.pop_back();
  SendMessageW(tray, WM_COMMAND, kKeptItemsCommand, 0);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(TextOf(window->Total()), "1 item kept, " + Size(5000) + " in all.");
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

TEST_F(KeptItemsWindowTest, RestoreAsksForAFolderWhenNeededAndShowsFailures) {
  store.originalPlace = keep::RestoreOutcome::kNeedsFolder;
  window->Open();
  Select(0);
  {
    BoxAnswer ok(IDOK);
    Click(window->RestoreButton());
    EXPECT_EQ(ok.Text(), "F:\\report.doc was restored into C:\\Rescued.");
  }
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
    EXPECT_THAT(show.Entries(), ElementsAre("Show", "Kept Items..."));
  }
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(Shown());
  {
    MenuAnswer kept(tray, 1);
    rightClick();
  }
  EXPECT_TRUE(Shown());
  EXPECT_EQ(shows, 1);
  // Other tray messages pass on untouched.
  SendMessageW(tray, platform::tray::kCallbackMessage, 0, WM_LBUTTONDBLCLK);
  EXPECT_EQ(shows, 1);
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
