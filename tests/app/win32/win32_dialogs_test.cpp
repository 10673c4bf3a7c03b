// The questions as a user meets them, on real dialogs: the task dialog and, only where none can
// be made, the plain message box, each asked once. Both show the exact title and text and have
// Yes and No, the default one answering Enter. The task dialog keeps the details folded behind
// "Show &Details"; Alt+D shows them whole and Enter still answers; Escape and its close box
// answer No. A picture of a question with long details open goes to the build folder.
#include "app/win32/win32_dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dialog_inspection.h"
#include "platform/windows/text_encoding.h"
#include "screen_capture.h"

namespace dw::app::win32 {
namespace {

using platform::Answer;
using platform::windows::Utf8ToWide;

constexpr const char* kAppTitle = "Corvantis Drive Warden Kit";

// What one question showed, from outside, while a user answered it.
struct Seen {
  int boxes = 0;               // every box the question put up, counting one asked again
  bool leftOpen = false;       // the first stayed up after the user's answer
  test::DialogParts parts;     // the first, as it came up
  test::DialogParts unfolded;  // the first after its details were shown, when they were
  int focusAfterDetails = 0;   // the control with the keyboard focus then
  bool closeBox = false;       // whether the first offered a close box
  RECT dialog{}, detailsLabel{}, workArea{};  // where the first and its details sat then
  int detailsNeed = 0;                        // the height its details take to show whole
};

using UserAction = std::function<void(HWND box, Seen& seen)>;

// Watches this thread's dialogs from another thread until `Stop`: reads the first that comes up
// and hands it to `user`; answers any later one No and counts it, so that a question asked
// twice is seen and never hangs a test.
class Watcher {
 public:
  explicit Watcher(UserAction user) : asking_(GetCurrentThreadId()) {
    thread_ = std::thread([this, user = std::move(user)] {
      std::set<HWND> met;
      HWND first = nullptr;
      ULONGLONG answered = 0;
      while (!stop_) {
        for (HWND box : VisibleDialogs()) {
          if (!met.insert(box).second) continue;
          if (++seen_.boxes == 1) {
            first = box;
            seen_.parts = test::InspectDialog(box);
            seen_.closeBox = test::HasCloseBox(box);
            user(box, seen_);
            answered = GetTickCount64();
          } else {
            test::ClickButton(box, IDNO);
          }
        }
        // A box the user's answer did not close is closed by No, after a while.
        if (first != nullptr && !seen_.leftOpen && GetTickCount64() - answered > 3000 &&
            IsWindow(first) && IsWindowVisible(first)) {
          seen_.leftOpen = true;
          test::ClickButton(first, IDNO);
        }
        Sleep(50);
      }
    });
  }
  ~Watcher() { Stop(); }
  const Seen& Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  std::vector<HWND> VisibleDialogs() const {
    std::vector<HWND> found;
    EnumThreadWindows(
        asking_,
        [](HWND window, LPARAM list) -> BOOL {
          wchar_t cls[16] = {};
          GetClassNameW(window, cls, 16);
          if (std::wstring(cls) == L"#32770" && IsWindowVisible(window)) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  DWORD asking_;
  std::atomic<bool> stop_{false};
  Seen seen_;
  std::thread thread_;
};

void Enter(HWND box, Seen&) {
  test::PressEnter(box);
}
void Escape(HWND box, Seen&) {
  test::PressKey(box, VK_ESCAPE);
}
void CloseBox(HWND box, Seen&) {
  test::ClickCloseBox(box);
}
void ClickNo(HWND box, Seen&) {
  test::ClickButton(box, IDNO);
}

// Alt+D shows the details; what the dialog looks like then is kept (and its picture saved), and
// Enter answers.
void ShowDetailsThenEnter(HWND box, Seen& seen) {
  test::PressAltKey(box, L'D');
  for (int i = 0; i < 60 && !test::InspectDialog(box).detailsShown; ++i) Sleep(50);
  // The focus moves back to the default button by a posted message: a moment later.
  Sleep(300);
  seen.unfolded = test::InspectDialog(box);
  HWND focus = test::FocusIn(box);
  seen.focusAfterDetails = focus != nullptr ? GetDlgCtrlID(focus) : 0;
  GetWindowRect(box, &seen.dialog);
  HWND label = test::DetailsLabel(box);
  if (label != nullptr) {
    GetWindowRect(label, &seen.detailsLabel);
    seen.detailsNeed = test::TextHeight(label, seen.detailsLabel.right - seen.detailsLabel.left);
  }
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
  seen.workArea = monitor.rcWork;
  test::CaptureWindow(box).SaveBmp(std::string(DW_SCREENSHOT_DIR) + "/question-details-win32.bmp");
  test::PressEnter(box);
}

std::set<int> ButtonIds(const test::DialogParts& parts) {
  std::set<int> ids;
  for (const auto& button : parts.buttons) ids.insert(button.first);
  return ids;
}

// Where a question is asked: the task dialog, or the plain message box when comctl32 exports
// none or the task dialog cannot be made.
enum class Asker { kTaskDialog, kNotExported, kTaskDialogFails };

HRESULT WINAPI FailingTaskDialog(const TASKDIALOGCONFIG*, int*, int*, BOOL*) {
  return E_OUTOFMEMORY;
}

class QuestionTest : public ::testing::TestWithParam<Asker> {
 protected:
  void SetUp() override {
    owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
    if (owner == nullptr) GTEST_SKIP() << "no window can be made here (no display)";
  }
  void TearDown() override {
    if (owner != nullptr) DestroyWindow(owner);
  }
  bool TaskDialogAsked() const { return GetParam() == Asker::kTaskDialog; }
  Win32Dialogs Dialogs() const {
    TaskDialogFunction taskDialog = nullptr;
    if (GetParam() == Asker::kTaskDialog) taskDialog = FindTaskDialog();
    if (GetParam() == Asker::kTaskDialogFails) taskDialog = &FailingTaskDialog;
    return Win32Dialogs(
        owner, [] { return std::string(kAppTitle); }, taskDialog);
  }
  HWND owner = nullptr;
};

// The task dialog's own behaviour; the message box has no close box, no Escape and no details.
class TaskDialogQuestionTest : public QuestionTest {};

TEST(TaskDialogTest, TheCommonControlsOfTheManifestHaveIt) {
  EXPECT_NE(FindTaskDialog(), nullptr);
}

TEST_P(QuestionTest, ShowsTitleTextAndDetailsAndEnterAnswersYes) {
  const std::string title = "RAV EVAVO REDOVER ";
  const std::string text = "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?";
  const std::string details = "Path: W:\\autorun.inf\nAttributes: hidden, system (6)\n";
  Win32Dialogs dialogs = Dialogs();
  Watcher watcher(Enter);
  const Answer answer = dialogs.Ask(title, text, details);
  const Seen& seen = watcher.Stop();

  ASSERT_GE(seen.boxes, 1) << "no dialog came up";
  EXPECT_EQ(seen.boxes, 1) << "the question was asked again";
  EXPECT_EQ(answer, Answer::kYes);
  EXPECT_EQ(seen.parts.title, Utf8ToWide(title));
  EXPECT_EQ(seen.parts.text, Utf8ToWide(text));
  EXPECT_EQ(seen.parts.messageBox, !TaskDialogAsked());
  EXPECT_EQ(ButtonIds(seen.parts), (std::set<int>{IDYES, IDNO}));
  EXPECT_EQ(seen.parts.defaultButton, IDYES);
  if (TaskDialogAsked()) {
    EXPECT_EQ(seen.parts.details, Utf8ToWide(details));
    EXPECT_FALSE(seen.parts.detailsShown);
    EXPECT_EQ(seen.parts.expander, L"Show &Details");
  } else {
    EXPECT_EQ(seen.parts.details, L"");
  }
}

TEST_P(QuestionTest, WithoutATitleCarriesTheApplicationTitleAndNoAnswersNo) {
  const std::string text = "Malicious file W:\\Ärger €.exe found delete it  ?";
  Win32Dialogs dialogs = Dialogs();
  Watcher watcher(ClickNo);
  const Answer answer = dialogs.Ask("", text, "");
  const Seen& seen = watcher.Stop();

  ASSERT_GE(seen.boxes, 1) << "no dialog came up";
  EXPECT_EQ(seen.boxes, 1) << "the question was asked again";
  EXPECT_EQ(answer, Answer::kNo);
  EXPECT_EQ(seen.parts.title, Utf8ToWide(kAppTitle));
  EXPECT_EQ(seen.parts.text, Utf8ToWide(text));
  EXPECT_EQ(seen.parts.defaultButton, IDYES);
  // Without details there is nothing to unfold.
  EXPECT_EQ(seen.parts.expander, L"");
  EXPECT_EQ(seen.parts.details, L"");
}

TEST_P(QuestionTest, NoByDefaultKeepsItsTextAndEnterAnswersNo) {
  const std::string title = "RAV EVAVO REDOVER ";
  const std::string text =
      "No copy of W:\\Recycler can be kept (the drive is full). Remove it anyway, for good?";
  Win32Dialogs dialogs = Dialogs();
  Watcher watcher(Enter);
  const Answer answer = dialogs.AskNoByDefault(title, text);
  const Seen& seen = watcher.Stop();

  ASSERT_GE(seen.boxes, 1) << "no dialog came up";
  EXPECT_EQ(seen.boxes, 1) << "the question was asked again";
  EXPECT_EQ(answer, Answer::kNo);
  EXPECT_EQ(seen.parts.title, Utf8ToWide(title));
  EXPECT_EQ(seen.parts.text, Utf8ToWide(text));
  EXPECT_EQ(seen.parts.messageBox, !TaskDialogAsked());
  EXPECT_EQ(ButtonIds(seen.parts), (std::set<int>{IDYES, IDNO}));
  EXPECT_EQ(seen.parts.defaultButton, IDNO);
  EXPECT_EQ(seen.parts.expander, L"");
}

// Names and a shortcut's arguments come from the drive: an "&" in them reads as it stands, never
// as an access-key mark, and the text it is in still shows whole.
TEST_P(QuestionTest, TextsFromTheDriveReadLiterally) {
  const std::string text = "Malicious file W:\\Tom & Jerry.exe found delete it  ?";
  const std::string details =
      "Path: W:\\Thesis.pdf.lnk\nArguments: /c start helper.vbe&start Bank.pdf&exit";
  Win32Dialogs dialogs = Dialogs();
  Watcher watcher(TaskDialogAsked() ? ShowDetailsThenEnter : Enter);
  dialogs.Ask("RAV EVAVO REDOVER ", text, details);
  const Seen& seen = watcher.Stop();

  ASSERT_EQ(seen.boxes, 1);
  EXPECT_EQ(seen.parts.text, Utf8ToWide(text));
  if (TaskDialogAsked()) {
    EXPECT_EQ(seen.unfolded.details, Utf8ToWide(details));
    EXPECT_GE(seen.detailsLabel.bottom - seen.detailsLabel.top, seen.detailsNeed);
  }
}

TEST_P(TaskDialogQuestionTest, EscapeAndTheCloseBoxAnswerNoAndAskOnce) {
  const struct {
    const char* name;
    UserAction user;
    bool noByDefault;
  } cases[] = {
      {"Escape", Escape, false},
      {"close box", CloseBox, false},
      {"Escape, No the default", Escape, true},
      {"close box, No the default", CloseBox, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Win32Dialogs dialogs = Dialogs();
    Watcher watcher(c.user);
    const Answer answer = c.noByDefault ? dialogs.AskNoByDefault("Question", "Remove it?")
                                        : dialogs.Ask("Question", "Remove it?", "Path: W:\\x");
    const Seen& seen = watcher.Stop();
    EXPECT_FALSE(seen.leftOpen) << "the question stayed up";
    EXPECT_EQ(answer, Answer::kNo);
    EXPECT_EQ(seen.boxes, 1) << "the question was asked again";
    EXPECT_TRUE(seen.closeBox) << "no close box to leave the question by";
  }
}

TEST_P(TaskDialogQuestionTest, LongDetailsShowWholeAndEnterStillAnswersYes) {
  std::string details;
  for (int line = 1; line <= 40; ++line) {
    details += "Line " + std::to_string(line) + ": W:\\folder\\worm-" + std::to_string(line) +
               ".exe, hidden, system\r\n";
  }
  Win32Dialogs dialogs = Dialogs();
  Watcher watcher(ShowDetailsThenEnter);
  const Answer answer = dialogs.Ask("Question", "Remove these?", details);
  const Seen& seen = watcher.Stop();

  EXPECT_FALSE(seen.leftOpen) << "Enter did not answer";
  EXPECT_EQ(seen.boxes, 1) << "the question was asked again";
  EXPECT_TRUE(seen.unfolded.detailsShown) << "Alt+D did not show the details";
  EXPECT_EQ(seen.unfolded.expander, L"Hide &Details");
  EXPECT_EQ(seen.focusAfterDetails, IDYES) << "the keyboard focus is not on Yes";
  EXPECT_EQ(answer, Answer::kYes);
  // Every line shows: the label is as tall as its text and sits inside the dialog, which sits
  // on the screen.
  const int labelHeight = seen.detailsLabel.bottom - seen.detailsLabel.top;
  EXPECT_GE(labelHeight, seen.detailsNeed);
  EXPECT_LE(seen.detailsLabel.bottom, seen.dialog.bottom);
  EXPECT_GE(seen.dialog.top, seen.workArea.top);
  EXPECT_LE(seen.dialog.bottom, seen.workArea.bottom);
}

// A stick can name a file with 255 letters and no space: the question still fits on the
// screen, with its buttons within reach. (The plain message box, the fallback for a system
// without task dialogs, grows as wide as the name under Wine; its buttons stay in reach.)
TEST_P(TaskDialogQuestionTest, AQuestionAboutAVeryLongNameFitsOnTheScreen) {
  const std::string text =
      "Malicious file W:\\" + std::string(255, 'W') + ".exe found delete it  ?";
  RECT dialog{}, yes{}, workArea{};
  Win32Dialogs dialogs = Dialogs();
  Watcher watcher([&](HWND box, Seen&) {
    GetWindowRect(box, &dialog);
    GetWindowRect(GetDlgItem(box, IDYES), &yes);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
    workArea = monitor.rcWork;
    test::CaptureWindow(box).SaveBmp(std::string(DW_SCREENSHOT_DIR) +
                                     "/question-long-name-win32.bmp");
    test::ClickButton(box, IDNO);
  });
  dialogs.Ask("", text, "");
  const Seen& seen = watcher.Stop();
  ASSERT_EQ(seen.boxes, 1);
  EXPECT_GE(dialog.left, workArea.left);
  EXPECT_LE(dialog.right, workArea.right);
  EXPECT_GE(yes.left, workArea.left);
  EXPECT_LE(yes.right, workArea.right);
  EXPECT_LE(yes.bottom, workArea.bottom);
}

// One question after another, as a scan asks them: each opens centred over the window, and all
// are as wide, so Yes stays where the pointer is.
TEST_P(TaskDialogQuestionTest, EveryQuestionOpensCentredOverTheWindowAndAsWide) {
  SetWindowPos(owner, nullptr, 40, 60, 700, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
  RECT window{};
  GetWindowRect(owner, &window);
  const std::string texts[] = {
      "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?",
      "Malicious file W:\\a.exe found delete it  ?",
      "Malicious file W:\\My holiday photos from the summer of 2019 at the seaside with the "
      "whole family (copy 2).exe found delete it  ?",
      "Virus Folder W:\\Recycler found delete it  ?",
  };
  std::vector<RECT> boxes;
  Win32Dialogs dialogs = Dialogs();
  for (const std::string& text : texts) {
    RECT box{};
    Watcher watcher([&](HWND dialog, Seen&) {
      GetWindowRect(dialog, &box);
      test::ClickButton(dialog, IDNO);
    });
    dialogs.Ask("", text, "Path: W:\\x");
    ASSERT_EQ(watcher.Stop().boxes, 1);
    boxes.push_back(box);
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const RECT& box = boxes[i];
    EXPECT_EQ(box.right - box.left, boxes[0].right - boxes[0].left);
    EXPECT_NEAR((box.left + box.right) / 2, (window.left + window.right) / 2, 2);
    EXPECT_NEAR((box.top + box.bottom) / 2, (window.top + window.bottom) / 2, 2);
  }
}

std::string AskerName(const ::testing::TestParamInfo<Asker>& info) {
  switch (info.param) {
    case Asker::kTaskDialog:
      return "TaskDialog";
    case Asker::kNotExported:
      return "MessageBoxWithoutTaskDialog";
    case Asker::kTaskDialogFails:
      return "MessageBoxWhenTaskDialogFails";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(TaskDialogAndMessageBox, QuestionTest,
                         ::testing::Values(Asker::kTaskDialog, Asker::kNotExported,
                                           Asker::kTaskDialogFails),
                         AskerName);
INSTANTIATE_TEST_SUITE_P(TaskDialog, TaskDialogQuestionTest, ::testing::Values(Asker::kTaskDialog),
                         AskerName);

}  // namespace
}  // namespace dw::app::win32
