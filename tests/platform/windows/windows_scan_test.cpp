// The scan engine on a real (Wine) removable drive, through the Windows file system.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "platform/windows/application_paths.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_file_system.h"
#include "removable_drive.h"
#include "scan/drive_scan.h"

namespace dw::platform::windows {
namespace {

using namespace testing;
using platform::Answer;

constexpr std::uint32_t kRo = 1, kHid = 2, kSys = 4, kArc = 32;

const std::string kRemovalLine =
    "USB was scanned on 8/31/2021 3:05:09 PM and viruses were found and removed.";
const std::string kNoThreatLine =
    "USB was scanned on 8/31/2021 3:05:09 PM and no viruses/threats were found.";

std::string HighRisk(const std::string& head) {
  return head + " found with high risk, delete it  ?";
}

class WindowsScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyDriveUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    EmptyDrive();
    logPath = ApplicationFolder() + "\\scan_test.log";
    DeleteFileW(Utf8ToWide(logPath).c_str());
    caption.text = "Scanning...R:";
  }
  void TearDown() override {
    EmptyDrive();
    DeleteFileW(Utf8ToWide(logPath).c_str());
  }

  // Answers by the question's text, since the real listing order is the file system's own.
  void AnswerNoTo(const std::string& question) {
    dialogs.onShow = [this, question](const fakes::RecordingDialogs::Box& box) {
      dialogs.answers.push_front(box.text == question ? Answer::kNo : Answer::kYes);
    };
  }
  void Scan(const std::string& root = "R:") {
    scan::StartScanning({fs, dialogs, clock, logPath}, caption, list, root);
  }
  std::vector<std::string> SortedQuestions() const {
    std::vector<std::string> texts;
    for (const auto& q : dialogs.Questions()) texts.push_back(q.text);
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  std::vector<std::string> Reports() const {
    std::vector<std::string> texts;
    for (const auto& r : dialogs.Reports()) texts.push_back(r.text);
    return texts;
  }
  std::string Log() const { return Exists(logPath) ? RawBytes(logPath) : std::string(); }

  WindowsFileSystem fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList list;
  std::string logPath;
};

TEST_F(WindowsScanTest, EveryRuleIsOfferedAndWhatIsConfirmedGoes) {
  MakeFolder("R:\\Recycler", kHid | kSys);
  MakeFile("R:\\Recycler\\inside.exe", kRo | kHid);
  MakeFolder("R:\\System", kRo);
  MakeFolder("R:\\Systems");
  MakeFile("R:\\Recycler.exe", kArc);
  MakeFile("R:\\SYSTEM.EXE", kHid);
  MakeFile("R:\\Purger.exe", kRo);
  MakeFile("R:\\autorun.inf", kArc | kHid | kSys | kRo);  // kept when named, offered again
  MakeFile("R:\\readme.txt", kArc | kHid | kSys);         // harmless name, suspicious word
  MakeFile("R:\\hidden.txt", kArc | kHid);                // 34: hidden alone does not qualify
  MakeFile("R:\\ro-hidden.txt", kArc | kHid | kRo);       // 35
  MakeFile("R:\\plain.txt", kArc);
  AnswerNoTo(HighRisk("Autorun Worm <Autorun.Inf>"));

  Scan();

  std::vector<std::string> expected = {
      HighRisk("Folder <Recycler>"),
      HighRisk("Folder <System>"),
      HighRisk("Threat <Recycler.exe>"),
      HighRisk("Threat <System.exe>"),
      HighRisk("High Risk <Purger.exe>"),
      HighRisk("Autorun Worm <Autorun.Inf>"),
      "Malicious file R:\\autorun.inf found delete it  ?",
      "Malicious file R:\\readme.txt found delete it  ?",
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedQuestions(), expected);
  EXPECT_TRUE(Reports().empty()) << Reports().front();
  for (const char* gone : {"R:\\Recycler", "R:\\System", "R:\\Recycler.exe", "R:\\SYSTEM.EXE",
                           "R:\\Purger.exe", "R:\\autorun.inf", "R:\\readme.txt"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  for (const char* kept : {"R:\\Systems", "R:\\hidden.txt", "R:\\ro-hidden.txt", "R:\\plain.txt"}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  EXPECT_EQ(caption.text, "Virus Removed Successfully");
  EXPECT_EQ(Log(), kRemovalLine + "\r\n");
  EXPECT_EQ(list.items, std::vector<std::string>{kRemovalLine});
}

TEST_F(WindowsScanTest, AnsweringNoChangesNothing) {
  MakeFolder("R:\\Recycler", kHid | kSys);
  MakeFile("R:\\Autorun.inf", kArc | kHid | kSys | kRo);
  MakeFile("R:\\x.exe", kArc | kHid | kSys);
  dialogs.whenScriptEnds = Answer::kNo;

  Scan();

  // The kept Autorun.inf comes back in the file pass for its attribute word.
  EXPECT_EQ(dialogs.Questions().size(), 4u);
  EXPECT_EQ(RawAttributes("R:\\Autorun.inf") & 0x3F, 39u);
  EXPECT_EQ(RawAttributes("R:\\x.exe") & 0x3F, 38u);
  EXPECT_TRUE(Exists("R:\\Recycler"));
  // Threats declined are never recorded as "no threats".
  EXPECT_EQ(caption.text, "Threats Left on R: (3 threats found, none removed)");
  EXPECT_EQ(Log(),
            "USB was scanned on 8/31/2021 3:05:09 PM and 3 threats were found but left on the "
            "drive.\r\n");
}

TEST_F(WindowsScanTest, DriveThatIsNotReadyEndsAtTheGuard) {
  Scan("T:");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(caption.text, "Scanning...R:");
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(list.items.empty());
}

// A Recycler holding a link to a folder elsewhere (made by the host: Wine cannot make links) and
// a file: a Yes removes the Recycler with what it holds and never empties the linked folder.
// Where the system cannot open a link as itself (Wine follows a link its host made, whatever it
// is asked) the link is left in place and its removal reported, with where it leads.
TEST_F(WindowsScanTest, RecyclerHoldingALinkGoesWholeAndTheLinkedFolderSurvives) {
  const std::string host = HostDrives();
  if (host.empty()) GTEST_SKIP() << "run through CTest, which maps the drives";
  ASSERT_TRUE(RunOnHost("mkdir -p '" + host + "/r/Recycler' '" + host + "/kept'\n" +
                        "printf keep > '" + host + "/kept/precious.txt'\n" + "printf worm > '" +
                        host + "/r/Recycler/a.exe'\n" + "ln -s '" + host + "/kept' '" + host +
                        "/r/Recycler/inner'"));
  MakeFile("R:\\Recycler\\b.exe", kRo | kHid | kSys);
  HANDLE link = CreateFileW(L"R:\\Recycler\\inner", FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(link, INVALID_HANDLE_VALUE);
  FILE_ATTRIBUTE_TAG_INFO opened{};
  GetFileInformationByHandleEx(link, FileAttributeTagInfo, &opened, sizeof opened);
  CloseHandle(link);
  const bool linksOpenAsThemselves = (opened.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  ASSERT_NE(RawAttributes("R:\\Recycler\\inner") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  dialogs.whenScriptEnds = Answer::kYes;

  Scan();

  EXPECT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(RawBytes(WindowsPathOf(host + "/kept/precious.txt")), "keep");
  EXPECT_FALSE(Exists("R:\\Recycler\\a.exe"));
  EXPECT_FALSE(Exists("R:\\Recycler\\b.exe"));
  if (linksOpenAsThemselves) {
    EXPECT_TRUE(Reports().empty()) << Reports().front();
    EXPECT_FALSE(Exists("R:\\Recycler"));
  } else {
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("R:\\Recycler\\inner leads to "), std::string::npos)
        << Reports()[0];
    EXPECT_NE(Reports()[0].find("StartScanning at line 118"), std::string::npos) << Reports()[0];
    EXPECT_TRUE(Exists("R:\\Recycler\\inner"));
  }
  // The host removes its link, which Wine could only remove through to the folder it names.
  ASSERT_TRUE(RunOnHost("rm -rf '" + host + "/r/Recycler' '" + host + "/kept'"));
}

// A Recycler that is itself a host link, as Wine shows one: it is never entered. Wine follows
// such a link whatever it is asked, so there clearing and removing it are refused and reported
// (saying where it leads) rather than done to the folder it names.
TEST_F(WindowsScanTest, HostLinkNamedRecyclerIsNeverEntered) {
  const char* hostTarget = std::getenv("DW_TEST_LINK_TARGET");
  if (hostTarget == nullptr || GetDriveTypeW(L"U:\\") == DRIVE_NO_ROOT_DIR) {
    GTEST_SKIP() << "U: with its host link is made by prepare_drives.sh (run through CTest)";
  }
  std::string target = std::string("Z:") + hostTarget;
  std::replace(target.begin(), target.end(), '/', '\\');
  ASSERT_TRUE(Exists(target + "\\precious.txt")) << target;
  ASSERT_NE(RawAttributes("U:\\Recycler") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  dialogs.whenScriptEnds = Answer::kYes;

  Scan("U:");

  EXPECT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_TRUE(Exists(target + "\\precious.txt"));
  if (Exists("U:\\Recycler")) {
    ASSERT_FALSE(Reports().empty());
    for (const std::string& report : Reports()) {
      const bool clearOrRemove = report.find("StartScanning at line 116") != report.npos ||
                                 report.find("StartScanning at line 118") != report.npos;
      EXPECT_TRUE(clearOrRemove) << report;
    }
    EXPECT_NE(Reports().back().find("StartScanning at line 118"), std::string::npos)
        << Reports().back();
  } else {
    EXPECT_TRUE(Reports().empty()) << Reports().front();
  }
}

}  // namespace
}  // namespace dw::platform::windows
