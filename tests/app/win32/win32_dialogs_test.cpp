// The questions as a user meets them, on real dialogs: the task dialog and, where none can be
// had, the plain message box. Both show the exact title and text, have Yes and No with Yes the
// default (the Enter key answers Yes), and the task dialog keeps the details behind
// "Show details", folded.
#include "app/win32/win32_dialogs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "dialog_inspection.h"
#include "platform/windows/text_encoding.h"

namespace dw::app::win32 {
namespace {

using platform::Answer;
using platform::windows::Utf8ToWide;

constexpr const char* kAppTitle = "Corvantis Drive Warden Kit";

struct Seen {
  bool found = false;
  test::DialogParts parts;
};

BOOL CALLBACK NoToAnyDialog(HWND window, LPARAM) {
  wchar_t cls[16] = {};
  GetClassNameW(window, cls, 16);
  if (std::wstring(cls) == L"#32770") test::ClickButton(window, IDNO);
  return TRUE;
}

// Waits on another thread for this thread's dialog titled `title`, reads it, then answers it by
// `answer`. A dialog with another title is answered No, so a failing test cannot hang.
std::thread Watch(const std::wstring& title, Seen& seen, bool pressEnter) {
  const DWORD asking = GetCurrentThreadId();
  return std::thread([title, &seen, pressEnter, asking] {
    HWND box = nullptr;
    for (int i = 0; i < 300 && box == nullptr; ++i) {
      HWND found = FindWindowW(L"#32770", title.c_str());
      if (found != nullptr && IsWindowVisible(found)) {
        box = found;
      } else {
        Sleep(100);
      }
    }
    if (box == nullptr) {
      EnumThreadWindows(asking, NoToAnyDialog, 0);
      return;
    }
    seen.found = true;
    seen.parts = test::InspectDialog(box);
    if (pressEnter) {
      test::PressEnter(box);
    } else {
      test::ClickButton(box, IDNO);
    }
  });
}

std::set<int> ButtonIds(const test::DialogParts& parts) {
  std::set<int> ids;
  for (const auto& button : parts.buttons) ids.insert(button.first);
  return ids;
}

class QuestionTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    if (owner == nullptr) GTEST_SKIP() << "no window can be made here (no display)";
  }
  void TearDown() override {
    if (owner != nullptr) DestroyWindow(owner);
  }
  bool TaskDialogAsked() const { return GetParam(); }
  Win32Dialogs Dialogs() const {
    return Win32Dialogs(
        owner, [] { return std::string(kAppTitle); },
        TaskDialogAsked() ? FindTaskDialog() : nullptr);
  }
  HWND owner = nullptr;
};

TEST(TaskDialogTest, TheCommonControlsOfTheManifestHaveIt) {
  EXPECT_NE(FindTaskDialog(), nullptr);
}

TEST_P(QuestionTest, ShowsTitleTextAndDetailsAndEnterAnswersYes) {
  const std::string title = "RAV EVAVO REDOVER ";
  const std::string text = "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?";
  const std::string details = "Path: W:\\autorun.inf\nAttributes: hidden, system (6)\n";
  Win32Dialogs dialogs = Dialogs();
  Seen seen;
  std::thread watcher = Watch(Utf8ToWide(title), seen, true);
  const Answer answer = dialogs.Ask(title, text, details);
  watcher.join();

  ASSERT_TRUE(seen.found) << "no dialog titled [" << title << "]";
  EXPECT_EQ(answer, Answer::kYes);
  EXPECT_EQ(seen.parts.title, Utf8ToWide(title));
  EXPECT_EQ(seen.parts.text, Utf8ToWide(text));
  EXPECT_EQ(ButtonIds(seen.parts), (std::set<int>{IDYES, IDNO}));
  EXPECT_EQ(seen.parts.defaultButton, IDYES);
  if (TaskDialogAsked()) {
    EXPECT_EQ(seen.parts.details, Utf8ToWide(details));
    EXPECT_FALSE(seen.parts.detailsShown);
    EXPECT_EQ(seen.parts.expander, L"Show details");
  } else {
    EXPECT_EQ(seen.parts.details, L"");
  }
}

TEST_P(QuestionTest, WithoutATitleCarriesTheApplicationTitleAndNoAnswersNo) {
  const std::string text = "Malicious file W:\\Ärger €.exe found delete it  ?";
  Win32Dialogs dialogs = Dialogs();
  Seen seen;
  std::thread watcher = Watch(Utf8ToWide(kAppTitle), seen, false);
  const Answer answer = dialogs.Ask("", text, "");
  watcher.join();

  ASSERT_TRUE(seen.found) << "no dialog titled with the application title";
  EXPECT_EQ(answer, Answer::kNo);
  EXPECT_EQ(seen.parts.text, Utf8ToWide(text));
  EXPECT_EQ(seen.parts.defaultButton, IDYES);
  // Without details there is nothing to unfold.
  EXPECT_EQ(seen.parts.expander, L"");
  EXPECT_EQ(seen.parts.details, L"");
}

INSTANTIATE_TEST_SUITE_P(TaskDialogAndMessageBox, QuestionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "TaskDialog" : "MessageBox";
                         });

}  // namespace
}  // namespace dw::app::win32
