#include "scan/drive_scan.h"
#include "scan/rules/threat_rules.h"

#include <gtest/gtest.h>

#include "fakes/fake_controls.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/recording_dialogs.h"
#include "platform/opened_root.h"
#include "scan/failure_report.h"
#include "scan/keep_before_removal.h"

namespace dw::scan {
namespace {

using Op = fakes::MemoryFileSystem::Op;
using platform::Answer;

const std::string kNoThreatLine =
    "USB was scanned on 8/31/2021 3:05:09 PM and no viruses/threats were found.";
const std::string kRemovalLine =
    "USB was scanned on 8/31/2021 3:05:09 PM and viruses were found and removed.";
const std::string kLostMessage =
    "E: was removed or replaced during the scan; nothing more was done on it.";

std::string HighRisk(const std::string& head) {
  return head + " found with high risk, delete it  ?";
}
std::string Malicious(const std::string& path) {
  return "Malicious file " + path + " found delete it  ?";
}

class DriveScanTest : public ::testing::Test {
 protected:
  DriveScanTest() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddDrive("E:");
    caption.text = "Scanning...E:";
  }
  void Scan(const std::string& root = "E:") {
    StartScanning({fs, dialogs, clock, "C:\\App\\scan.log"}, caption, list, root);
  }
  std::vector<std::string> QuestionTexts() const {
    std::vector<std::string> texts;
    for (const auto& q : dialogs.Questions()) texts.push_back(q.text);
    return texts;
  }
  std::string Log() const {
    return fs.Exists("C:\\App\\scan.log") ? fs.ContentOf("C:\\App\\scan.log") : "";
  }
  void ExpectNoThreatSummary() {
    EXPECT_EQ(caption.text, "No Threats Found on E:");
    EXPECT_EQ(Log(), kNoThreatLine + "\r\n");
    EXPECT_EQ(list.items, (std::vector<std::string>{kNoThreatLine}));
  }
  // The caption and the line a scan that left something, or was cut short, records.
  void ExpectSummary(const std::string& captionText, const std::string& line) {
    EXPECT_EQ(caption.text, captionText);
    EXPECT_EQ(Log(), line + "\r\n");
    EXPECT_EQ(list.items, (std::vector<std::string>{line}));
  }
  void ExpectRemovalSummary() {
    EXPECT_EQ(caption.text, "Virus Removed Successfully");
    EXPECT_EQ(Log(), kRemovalLine + "\r\n");
    EXPECT_EQ(list.items, (std::vector<std::string>{kRemovalLine}));
  }

  fakes::MemoryFileSystem fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList list;
};

TEST_F(DriveScanTest, AbsentDriveOrBlankRootEndsSilentlyAtTheGuard) {
  for (const std::string root : {"G:", "", "   "}) {
    Scan(root);
    EXPECT_TRUE(dialogs.boxes.empty()) << root;
    EXPECT_EQ(caption.text, "Scanning...E:");
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(list.items.empty());
  }
}

TEST_F(DriveScanTest, EmptyRootEndsWithTheNoThreatSummary) {
  Scan();
  EXPECT_TRUE(dialogs.boxes.empty());
  ExpectNoThreatSummary();
}

TEST_F(DriveScanTest, ClockIsReadAnewForTheLineAndTheListItem) {
  Scan();
  EXPECT_EQ(clock.nowReadings, 2);
}

TEST_F(DriveScanTest, FolderNamesMatchExactly) {
  fs.caseSensitive = true;  // as on a Linux host, where both spellings can sit side by side
  fs.AddFolder("E:\\RECYCLER", 16 | 2 | 4);
  fs.AddFolder("E:\\system", 16);
  fs.AddFolder("E:\\Recycler", 16 | 2 | 4);
  fs.AddFile("E:\\Recycler\\inside.exe", 1);
  fs.AddFolder("E:\\System", 16);
  fs.AddFolder("E:\\Photos", 16);
  dialogs.AnswerAll(Answer::kYes, 2);
  Scan();
  EXPECT_EQ(QuestionTexts(),
            (std::vector<std::string>{HighRisk("Folder <Recycler>"), HighRisk("Folder <System>")}));
  for (const auto& q : dialogs.Questions()) EXPECT_EQ(q.title, "RAV EVAVO REDOVER ");
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"RECYCLER", "system", "Photos"}));
  // Folder removals succeeded, so they count for the summary.
  ExpectRemovalSummary();
}

TEST_F(DriveScanTest, NamedFilesAreFoundWhateverTheirLetterCase) {
  fs.AddFile("E:\\RECYCLER.EXE", 32);
  fs.AddFile("E:\\system.exe", 32);
  fs.AddFile("E:\\Purger.exe", 32);
  fs.AddFile("E:\\autorun.inf", 2 | 4);
  fs.AddFile("E:\\readme.txt", 32);
  dialogs.AnswerAll(Answer::kYes, 4);
  Scan();
  EXPECT_EQ(QuestionTexts(),
            (std::vector<std::string>{
                HighRisk("Threat <Recycler.exe>"), HighRisk("Threat <System.exe>"),
                HighRisk("High Risk <Purger.exe>"), HighRisk("Autorun Worm <Autorun.Inf>")}));
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"readme.txt"}));
  ExpectRemovalSummary();
}

TEST_F(DriveScanTest, KeptAutorunWithValue39IsOfferedAgainAsMaliciousFile) {
  fs.AddFile("E:\\autorun.inf", 39);
  dialogs.answers = {Answer::kNo, Answer::kYes};
  Scan();
  ASSERT_EQ(dialogs.Questions().size(), 2u);
  EXPECT_EQ(dialogs.Questions()[0].text, HighRisk("Autorun Worm <Autorun.Inf>"));
  EXPECT_EQ(dialogs.Questions()[1].title, "VIRUS FILE REMOVER ");
  EXPECT_EQ(dialogs.Questions()[1].text, Malicious("E:\\autorun.inf"));
  EXPECT_FALSE(fs.Exists("E:\\autorun.inf"));
  ExpectRemovalSummary();
}

TEST_F(DriveScanTest, OnlyTheFiveSuspiciousValuesAreOffered) {
  const struct {
    std::uint32_t attributes;
    bool offered;
  } cases[] = {
      {3, true},   {6, true},  {7, true},        {38, true},       {39, true},
      {0, false},  {1, false}, {2, false},       {32, false},      {34, false},
      {35, false}, {4, false}, {38 | 128, true}, {6 | 2048, true}, {2 | 8192, false},
  };
  int i = 0;
  for (const auto& c : cases) fs.AddFile("E:\\f" + std::to_string(i++) + ".txt", c.attributes);
  Scan();
  std::vector<std::string> expected;
  i = 0;
  for (const auto& c : cases) {
    if (c.offered) expected.push_back(Malicious("E:\\f" + std::to_string(i) + ".txt"));
    ++i;
  }
  EXPECT_EQ(QuestionTexts(), expected);
}

TEST_F(DriveScanTest, AnsweringNoToEverythingChangesNothing) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFile("E:\\Autorun.inf", 39);
  fs.AddFile("E:\\readme.txt", 38);
  Scan();
  EXPECT_EQ(dialogs.Questions().size(), 4u);
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"Recycler", "Autorun.inf", "readme.txt"}));
  EXPECT_EQ(*fs.AttributesOf("E:\\readme.txt"), 38u);
  // Threats found and all left are never recorded as "no threats".
  ExpectSummary(
      "Threats Left on E: (3 threats found, none removed)",
      "USB was scanned on 8/31/2021 3:05:09 PM and 3 threats were found but left on the drive.");
}

TEST_F(DriveScanTest, MaliciousFileRemovedGivesOnlyTheRemovalSummary) {
  fs.AddFile("E:\\readme.txt", 38);
  fs.AddFile("E:\\photo.jpg", 32);
  dialogs.answers = {Answer::kYes};
  Scan();
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"photo.jpg"}));
  ExpectRemovalSummary();
}

TEST_F(DriveScanTest, WriteProtectedRemovalIsReportedAndNotCountedAsRemoved) {
  fs.AddFile("E:\\readme.txt", 38);
  fs.SetWriteProtected("E:", true);
  dialogs.answers = {Answer::kYes};
  Scan();
  const auto reports = dialogs.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].text,
            FailureReportText("The media is write protected.", "StartScanning", 230));
  EXPECT_EQ(reports[1].text,
            FailureReportText("The media is write protected.", "StartScanning", 232));
  EXPECT_TRUE(fs.Exists("E:\\readme.txt"));
  ExpectSummary(
      "Threats Left on E: (1 threat found, none removed)",
      "USB was scanned on 8/31/2021 3:05:09 PM and 1 threat was found but left on the drive.");
}

TEST_F(DriveScanTest, FailedAttributeClearDoesNotStopTheRemoval) {
  fs.AddFile("E:\\autorun.inf", 6);
  fs.FailOn(Op::kSetAttributes, "E:\\autorun.inf", "Operation not permitted");
  dialogs.answers = {Answer::kYes};
  Scan();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            FailureReportText("Operation not permitted", "StartScanning", 166));
  EXPECT_FALSE(fs.Exists("E:\\autorun.inf"));
  ExpectRemovalSummary();
}

TEST_F(DriveScanTest, DriveVanishingDuringAQuestionEndsTheScan) {
  for (const Answer answer : {Answer::kYes, Answer::kNo}) {
    SCOPED_TRACE(answer == Answer::kYes ? "Yes" : "No");
    fs.AddDrive("E:");
    fs.AddFolder("E:\\Recycler", 16);
    fs.AddFolder("E:\\System", 16);
    fs.AddFile("E:\\Autorun.inf", 39);
    dialogs = {};
    list.items.clear();
    if (fs.Exists("C:\\App\\scan.log")) fs.RemoveFile("C:\\App\\scan.log");
    dialogs.onShow = [&](const auto&) { fs.RemoveDrive("E:"); };
    dialogs.answers = {answer};
    Scan();
    // The drive was let go while it was asked about; nothing more is asked about it.
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    // An ordinary event, told in plain words once, whatever the answer: no failure report.
    EXPECT_TRUE(dialogs.Reports().empty());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, kLostMessage);
    ExpectSummary("Scan Interrupted on E: (nothing removed)",
                  "USB was scanned on 8/31/2021 3:05:09 PM but the drive went away before the scan "
                  "ended; nothing was removed.");
  }
}

// A stick pulled while a question waits and another one mounted in its place: the answer never
// reaches the other stick, nothing more is asked, and the summary says only what happened.
TEST_F(DriveScanTest, DriveSwappedUnderAWaitingQuestionIsLeftAloneAndEndsTheScan) {
  const auto plantOn = [&] {
    fs.AddFolder("E:\\Recycler", 16 | 6);
    fs.AddFile("E:\\Recycler\\thesis.docx", 32);
    fs.AddFile("E:\\a.txt", 38);
    fs.AddFile("E:\\b.txt", 38);
  };
  for (const int swapAtQuestion : {1, 3}) {
    SCOPED_TRACE(swapAtQuestion);
    fs.RemoveDrive("E:");
    fs.AddDrive("E:");
    plantOn();
    dialogs = {};
    list.items.clear();
    if (fs.Exists("C:\\App\\scan.log")) fs.RemoveFile("C:\\App\\scan.log");
    int shown = 0;
    dialogs.onShow = [&](const auto& box) {
      if (box.kind != fakes::RecordingDialogs::Box::Kind::kQuestion) return;
      if (++shown != swapAtQuestion) return;
      fs.SwapDrive("E:");
      plantOn();
    };
    dialogs.whenScriptEnds = Answer::kYes;
    Scan();
    EXPECT_EQ(dialogs.Questions().size(), static_cast<std::size_t>(swapAtQuestion));
    EXPECT_TRUE(dialogs.Reports().empty());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, kLostMessage);
    // The drive now in place is untouched.
    EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"Recycler", "a.txt", "b.txt"}));
    EXPECT_TRUE(fs.Exists("E:\\Recycler\\thesis.docx"));
    if (swapAtQuestion == 1) {
      ExpectSummary("Scan Interrupted on E: (nothing removed)",
                    "USB was scanned on 8/31/2021 3:05:09 PM but the drive went away before the "
                    "scan ended; nothing was removed.");
    } else {  // the Recycler and a.txt really went from the first stick
      ExpectSummary("Scan Interrupted on E: (2 threats removed)",
                    "USB was scanned on 8/31/2021 3:05:09 PM but the drive went away before the "
                    "scan ended; 2 threats were removed "
                    "before.");
    }
  }
}

TEST_F(DriveScanTest, NameWithABackslashIsShownUnambiguouslyAndOnlyItselfIsRemoved) {
  fs.AddFolder("E:\\a", 16);
  fs.AddFile("E:\\a\\passwd", 32, "the user's own file");
  fs.AddFileNamed("E:\\", "a\\passwd", 38, "worm");
  fs.AddFileNamed("E:\\", "a\\x5cpasswd", 38, "another worm");
  dialogs.answers = {Answer::kYes, Answer::kNo};
  Scan();
  EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{Malicious("E:\\a\\x5cpasswd"),
                                                       Malicious("E:\\a\\x5cx5cpasswd")}));
  EXPECT_EQ(dialogs.Questions()[0].details.rfind("Path: E:\\a\\x5cpasswd\n", 0), 0u);
  EXPECT_EQ(fs.ContentOf("E:\\a\\passwd"), "the user's own file");
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"a", "a\\x5cpasswd"}));
  ExpectSummary("Threats Left on E: (2 threats found, 1 removed)",
                "USB was scanned on 8/31/2021 3:05:09 PM and 2 threats were found: 1 removed, 1 "
                "left on the drive.");
}

TEST_F(DriveScanTest, EveryCaseVariantOfANamedFileIsOfferedInTurn) {
  fs.caseSensitive = true;
  fs.AddFile("E:\\AUTORUN.INF", 32);
  fs.AddFile("E:\\autorun.inf", 39);
  fs.AddFile("E:\\AutoRun.Inf", 32);
  dialogs.answers = {Answer::kYes, Answer::kNo, Answer::kYes, Answer::kNo};
  Scan();
  const std::string autorun = HighRisk("Autorun Worm <Autorun.Inf>");
  // The declined variant with a suspicious value comes back in the file pass.
  EXPECT_EQ(QuestionTexts(),
            (std::vector<std::string>{autorun, autorun, autorun, Malicious("E:\\autorun.inf")}));
  EXPECT_EQ(dialogs.Questions()[1].details.rfind("Path: E:\\autorun.inf\n", 0), 0u);
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"autorun.inf"}));
  // One spelling was declined twice: it stays, and the summary says so.
  ExpectSummary("Threats Left on E: (3 threats found, 2 removed)",
                "USB was scanned on 8/31/2021 3:05:09 PM and 3 threats were found: 2 removed, 1 "
                "left on the drive.");
}

TEST_F(DriveScanTest, FailedOpeningOfTheRootIsReportedAndTheSummaryFollows) {
  fs.AddFile("E:\\readme.txt", 38);
  fs.FailOn(Op::kOpenRoot, "E:", "Permission denied");
  Scan();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            FailureReportText("Permission denied", "StartScanning", 104));
  EXPECT_TRUE(dialogs.Questions().empty());
  ExpectNoThreatSummary();
}

// Records what it was given and what the entry looked like when it was asked to keep it.
class RecordingKeeper : public KeepBeforeRemoval {
 public:
  void Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
            const std::string& drivePath, bool isFolder, KeptKind kind,
            platform::WorkProgress* = nullptr) override {
    calls.push_back(root + "|" + name + "|" + drivePath + "|" + (isFolder ? "folder" : "file") +
                    "|" + std::to_string(opened.GetAttributes(name)));
    kinds.push_back(kind);
    if (duringKeep) duringKeep();
    if (failFor == name) throw platform::PlatformError(failure);
  }
  // Removes the whole entry, as a keeper whose copy holds all of it does.
  void RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                  const std::function<void()>& beforeEach) override {
    if (opened.Facts(name).isFolder) return opened.RemoveFolderTreeWithCheck(name, beforeEach);
    opened.RemoveFile(name);
  }
  void RemovalFailed(platform::OpenedRoot&, const std::string& name) override {
    calls.push_back("removal failed|" + name);
  }
  void Unkeep() override { calls.push_back("unkeep"); }
  std::vector<std::string> calls;
  std::vector<KeptKind> kinds;
  std::string failFor;
  std::string failure = "The store of kept items is full.";
  std::function<void()> duringKeep;
};

TEST_F(DriveScanTest, KeeperRunsAfterAYesAndBeforeTheClearAndItsFailureSparesTheEntry) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFile("E:\\Autorun.inf", 39);
  fs.AddFile("E:\\a.txt", 38);
  fs.AddFile("E:\\b.txt", 38);
  RecordingKeeper keeper;
  keeper.failFor = "a.txt";
  // Recycler yes, Autorun.inf no twice, a.txt yes and then no to removing it without a copy.
  dialogs.answers = {Answer::kYes, Answer::kNo, Answer::kNo,
                     Answer::kYes, Answer::kNo, Answer::kYes};
  ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
  services.keeper = &keeper;
  StartScanning(services, caption, list, "E:");
  EXPECT_EQ(keeper.calls,
            (std::vector<std::string>{"E:|Recycler|E:\\Recycler|folder|22",
                                      "E:|a.txt|E:\\a.txt|file|38", "E:|b.txt|E:\\b.txt|file|38"}));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            "E:\\a.txt: The store of kept items is full. It was not removed.");
  const auto questions = dialogs.Questions();
  ASSERT_EQ(questions.size(), 6u);
  EXPECT_EQ(questions[4].text,
            "No copy of E:\\a.txt can be kept (The store of kept items is full). Remove it "
            "anyway, for good?");
  EXPECT_EQ(questions[4].title, kMaliciousFileTitle);
  EXPECT_TRUE(questions[4].noByDefault);
  EXPECT_TRUE(dialogs.Reports().empty());
  EXPECT_EQ(fs.Names("E:\\"), (std::vector<std::string>{"Autorun.inf", "a.txt"}));
  EXPECT_EQ(*fs.AttributesOf("E:\\a.txt"), 38u);
  ExpectSummary("Threats Left on E: (4 threats found, 2 removed)",
                "USB was scanned on 8/31/2021 3:05:09 PM and 4 threats were found: 2 removed, 2 "
                "left on the drive.");
}

// An entry that can never be kept is no dead end: a second Yes removes it without a copy. What
// is then removed leaves no record in the store, and a removal that fails after a copy tells
// the store, which forgets or marks it.
TEST_F(DriveScanTest, AnEntryThatCannotBeKeptGoesOnlyAfterASecondYes) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFile("E:\\x.exe", 38);
  fs.FailOn(Op::kRemoveFile, "E:\\x.exe", "Access is denied.");
  RecordingKeeper keeper;
  keeper.failFor = "Recycler";
  dialogs.answers = {Answer::kYes, Answer::kYes, Answer::kYes};
  ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
  services.keeper = &keeper;
  StartScanning(services, caption, list, "E:");
  EXPECT_FALSE(fs.Exists("E:\\Recycler"));
  ASSERT_EQ(dialogs.Questions().size(), 3u);
  EXPECT_TRUE(dialogs.Questions()[1].noByDefault);
  EXPECT_EQ(keeper.calls,
            (std::vector<std::string>{"E:|Recycler|E:\\Recycler|folder|22",
                                      "E:|x.exe|E:\\x.exe|file|38", "removal failed|x.exe"}));
  EXPECT_TRUE(fs.Exists("E:\\x.exe"));
}

// A name from the drive may hold line breaks. Every box that shows it keeps it on one line, so
// a stick cannot forge lines of a question, a message or a failure report.
TEST_F(DriveScanTest, NamesWithLineBreaksCannotForgeLinesInAnyBox) {
  const std::string name = "x\r\nAttributes: none (0)\u202e";
  fs.AddFileNamed("E:\\", name, 38);
  fs.FailOn(Op::kRemoveFile, "E:\\" + name, "Cannot remove " + name + ".");
  RecordingKeeper keeper;
  keeper.failFor = name;
  dialogs.answers = {Answer::kYes, Answer::kYes};
  ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
  services.keeper = &keeper;
  StartScanning(services, caption, list, "E:");
  const std::string shown = "E:\\x\\r\\nAttributes: none (0)\\u202e";
  EXPECT_EQ(QuestionTexts(),
            (std::vector<std::string>{Malicious(shown),
                                      "No copy of " + shown +
                                          " can be kept (The store of kept items is full). "
                                          "Remove it anyway, for good?"}));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            shown + ": The store of kept items is full. It was not removed.");
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            FailureReportText("Cannot remove " + name + ".", "StartScanning", 232));
  EXPECT_EQ(dialogs.Reports()[0].text.find("Cannot remove x\\r\\nAttributes: none (0)\\u202e.\r\n"),
            0u);
  // The store still gets the path as it is, to restore it to its own name.
  ASSERT_FALSE(keeper.calls.empty());
  EXPECT_EQ(keeper.calls[0], "E:|" + name + "|E:\\" + name + "|file|38");
}

// A stick pulled while its copy is being kept: one plain message, no failure report, nothing
// more asked, and no offer to remove what is no longer there.
TEST_F(DriveScanTest, DrivePulledDuringTheKeepIsToldOnceInPlainWords) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFile("E:\\Autorun.inf", 39);
  RecordingKeeper keeper;
  keeper.failFor = "Recycler";
  keeper.failure = "The drive is no longer there.";
  keeper.duringKeep = [&] { fs.RemoveDrive("E:"); };
  dialogs.whenScriptEnds = Answer::kYes;
  ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
  services.keeper = &keeper;
  StartScanning(services, caption, list, "E:");
  EXPECT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_TRUE(dialogs.Reports().empty());
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, kLostMessage);
  ExpectSummary("Scan Interrupted on E: (nothing removed)",
                "USB was scanned on 8/31/2021 3:05:09 PM but the drive went away before the scan "
                "ended; nothing was removed.");
}

TEST_F(DriveScanTest, UnreadableAttributesAreReportedAndNeverLeadToARemoval) {
  fs.AddFile("E:\\a.txt", 38);
  fs.AddFile("E:\\b.txt", 38);
  fs.FailOn(Op::kGetAttributes, "E:\\a.txt", "Input/output error");
  dialogs.answers = {Answer::kYes};
  Scan();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            FailureReportText("Input/output error", "StartScanning", 178));
  EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{Malicious("E:\\b.txt")}));
  EXPECT_TRUE(fs.Exists("E:\\a.txt"));
}

// A drive that keeps attributes the host cannot read lists them empty with no error: such a file
// is neither offered on a guess nor reported, and the named threats are still found.
TEST_F(DriveScanTest, AttributesTheDriveCannotGiveOfferAndReportNothing) {
  fs.AddFile("E:\\a.txt", 38);
  fs.AddFile("E:\\autorun.inf", 39);
  fs.FailOn(Op::kGetAttributes, "E:\\a.txt", "");
  dialogs.AnswerAll(Answer::kYes, 1);
  Scan();
  EXPECT_TRUE(dialogs.Reports().empty());
  EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{HighRisk("Autorun Worm <Autorun.Inf>")}));
  EXPECT_TRUE(fs.Exists("E:\\a.txt"));
}

// Every pass reads one listing of the root; when it cannot be had, that is told once, with the
// folder pass's step (the first that lists), and nothing is offered on a root not seen.
TEST_F(DriveScanTest, FailedListingIsToldOnceAndLeavesNothingToOffer) {
  fs.AddFolder("E:\\Recycler", 16);
  fs.AddFile("E:\\Autorun.inf", 39);
  fs.AddFile("E:\\Open.lnk", 0x20, "L");
  fs.FailOn(Op::kList, "E:\\", "Input/output error", 1);
  Scan();
  const auto reports = dialogs.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].text, FailureReportText("Input/output error", "StartScanning", 108));
  EXPECT_TRUE(dialogs.Questions().empty());
  EXPECT_EQ(fs.OperationCount(Op::kList), 1);
  ExpectNoThreatSummary();
}

// One listing serves the folder pass, every spelling of every named file and the file pass; a
// named file removed at its own question is not offered again by the file pass.
TEST_F(DriveScanTest, TheRootIsListedOnceForEveryPassAndEveryName) {
  fs.caseSensitive = true;
  fs.AddFile("E:\\x.dat", 6);
  fs.AddFolder("E:\\System", 16);
  fs.AddFile("E:\\recycler.EXE", 32);
  fs.AddFolder("E:\\Recycler", 16);
  fs.AddFile("E:\\AUTORUN.INF", 39);
  fs.AddFile("E:\\purger.exe", 7);
  fs.AddFile("E:\\autorun.inf", 39);
  int rootListings = 0;
  fs.beforeOperation = [&](Op op, const std::string& path) {
    if (op == Op::kList && path == "E:\\") ++rootListings;
  };
  // No to all but the first spelling of Autorun.inf.
  dialogs.answers = {Answer::kNo, Answer::kNo, Answer::kNo, Answer::kNo, Answer::kYes};
  Scan();
  EXPECT_EQ(rootListings, 1);
  EXPECT_EQ(fs.OperationCount(Op::kFind), 0);
  const std::string autorun = HighRisk("Autorun Worm <Autorun.Inf>");
  EXPECT_EQ(
      QuestionTexts(),
      (std::vector<std::string>{
          HighRisk("Folder <System>"), HighRisk("Folder <Recycler>"),
          HighRisk("Threat <Recycler.exe>"), HighRisk("High Risk <Purger.exe>"), autorun, autorun,
          Malicious("E:\\x.dat"), Malicious("E:\\purger.exe"), Malicious("E:\\autorun.inf")}));
  EXPECT_EQ(dialogs.Questions()[4].details.rfind("Path: E:\\AUTORUN.INF\n", 0), 0u);
  EXPECT_FALSE(fs.Exists("E:\\AUTORUN.INF"));
  EXPECT_TRUE(fs.Exists("E:\\autorun.inf"));
}

// The drive is let go while every question waits, so that it can be ejected meanwhile, and is
// held again for what the answer asks; at the end nothing holds it.
TEST_F(DriveScanTest, TheRootIsLetGoWhileEveryQuestionWaits) {
  fs.AddFolder("E:\\Recycler", 16 | 6);
  fs.AddFile("E:\\Autorun.inf", 39);
  fs.AddFile("E:\\a.txt", 38);
  RecordingKeeper keeper;
  keeper.failFor = "a.txt";
  std::vector<int> held;
  dialogs.onShow = [&](const auto&) { held.push_back(fs.HeldRoots()); };
  dialogs.whenScriptEnds = Answer::kYes;
  ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
  services.keeper = &keeper;
  StartScanning(services, caption, list, "E:");
  // Recycler, Autorun.inf, a.txt, the message that it cannot be kept and the question whether
  // to remove it all the same.
  EXPECT_EQ(held, std::vector<int>(5, 0));
  EXPECT_EQ(fs.Names("E:\\"), std::vector<std::string>{});
  EXPECT_EQ(fs.HeldRoots(), 0);
  EXPECT_TRUE(dialogs.Reports().empty());
  ExpectRemovalSummary();
}

TEST_F(DriveScanTest, FailedHistoryAppendIsReportedAndTheItemStillAdded) {
  fs.FailOn(Op::kAppend, "C:\\App\\scan.log", "Access is denied.");
  Scan();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            FailureReportText("Access is denied.", "StartScanning", 248));
  EXPECT_EQ(list.items, (std::vector<std::string>{kNoThreatLine}));
}

// Where the drive letters are the program's own (Linux), people read the entry's real place and
// the drive's label and mount folder in every question, message and caption; the letter path
// shows nowhere.
TEST_F(DriveScanTest, EntriesAndTheDriveAreNamedAsTheSystemNamesThem) {
  fakes::FakeDriveSource drives;
  drives.namesForPeople["E:"] = "STICK16 (/media/ann/STICK16)";
  fs.hostFolders["E:"] = "/media/ann/STICK16";
  ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
  services.drives = &drives;

  StartScanning(services, caption, list, "E:");  // an empty stick
  EXPECT_EQ(caption.text, "No Threats Found on STICK16 (/media/ann/STICK16)");

  fs.AddFile("E:\\helper.vbe", 7);
  fs.AddFileNamed("E:\\", "a\\b.exe", 6);  // a backslash is a plain letter of a Linux name
  dialogs.answers = {Answer::kYes, Answer::kNo};
  StartScanning(services, caption, list, "E:");
  EXPECT_EQ(QuestionTexts(),
            (std::vector<std::string>{Malicious("/media/ann/STICK16/helper.vbe"),
                                      Malicious("/media/ann/STICK16/a\\x5cb.exe")}));
  const std::string details = dialogs.Questions()[0].details;
  EXPECT_NE(details.find("Path: /media/ann/STICK16/helper.vbe\n"), std::string::npos) << details;
  EXPECT_EQ(details.find("E:"), std::string::npos) << details;
  EXPECT_FALSE(fs.Exists("E:\\helper.vbe"));

  dialogs = {};
  dialogs.onShow = [&](const auto&) { fs.RemoveDrive("E:"); };
  dialogs.answers = {Answer::kNo};
  StartScanning(services, caption, list, "E:");
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            "STICK16 (/media/ann/STICK16) was removed or replaced during the scan; nothing more "
            "was done on it.");
}

TEST_F(DriveScanTest, PlainFolderRootUsesForwardSlashes) {
  fs.AddDrive("");
  fs.AddFolder("/media", 16);
  fs.AddFolder("/media/stick", 16);
  fs.AddFile("/media/stick/x.bin", 7);
  Scan("/media/stick");
  EXPECT_EQ(QuestionTexts(), (std::vector<std::string>{Malicious("/media/stick/x.bin")}));
  EXPECT_EQ(caption.text, "Threats Left on /media/stick (1 threat found, none removed)");
}

}  // namespace
}  // namespace dw::scan
