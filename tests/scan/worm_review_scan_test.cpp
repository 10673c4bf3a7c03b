// The whole scan with a review: every worm finding is put to the user once, grouped by what
// will happen, nothing changes before the answer, and only the ticked rows are acted on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/recording_dialogs.h"
#include "fakes/shortcut_writer.h"
#include "platform/worm_review.h"
#include "scan/drive_scan.h"
#include "scan/failure_report.h"
#include "scan/texts/review_texts.h"

namespace dw::scan {
namespace {

using platform::ReviewAnswer;
using platform::ReviewChoice;
using platform::ReviewRequest;

const std::string kCmd = "C:\\Windows\\system32\\cmd.exe";

std::string Shortcut(const std::string& arguments) {
  fakes::ShortcutSpec spec;
  // Both places where the shortcut holds its target get the same path, so the two never disagree
  // about what it starts.
  spec.idListPath = spec.linkInfoPath = kCmd;
  spec.arguments = arguments;
  return fakes::WriteShortcut(spec);
}

// Answers as scripted, keeping what it was shown; `during` runs while it is "open".
class ScriptedReview : public platform::WormReview {
 public:
  std::function<ReviewAnswer(const ReviewRequest&)> answer;
  std::function<void()> during;
  std::vector<ReviewRequest> shown;

  ReviewAnswer Show(const ReviewRequest& request) override {
    // The request is recorded before `during` runs, so a test can check what was shown even when
    // the drive changes while the review is open. With no `answer` set, a default ReviewAnswer
    // comes back, which the tests use as "Leave all".
    shown.push_back(request);
    if (during) during();
    return answer ? answer(request) : ReviewAnswer{};
  }
};

// Gives each test its own machine in memory: C: has the folder for the log and E: is the stick. A
// test plants the worm, scripts `review.answer` and calls Scan(); the same fakes then show what
// was asked and what is left on the stick.
class WormReviewScanTest : public ::testing::Test {
 protected:
  WormReviewScanTest() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddDrive("E:");
  }

  // The VBS worm over `files` of the owner's, each hidden behind a shortcut of its name; its
  // script is hidden with `scriptAttributes`.
  void PlantVbsWorm(int files, std::uint32_t scriptAttributes = 0x22) {
    for (int i = 0; i < files; ++i) {
      const std::string name = "file" + std::to_string(i) + ".txt";
      // 0x26 is archive (0x20) + system (0x04) + hidden (0x02). For i = 0 the owner's file0.txt is
      // hidden this way, and file0.txt.lnk starts helper.vbe before it opens file0.txt, so the
      // owner notices nothing.
      fs.AddFile("E:\\" + name, 0x26, "owner's text " + std::to_string(i));
      fs.AddFile("E:\\" + name + ".lnk", 0x20,
                 Shortcut("/c start helper.vbe&start " + name + "&exit"));
    }
    // With the default 0x22 the script is hidden but not system, and it reaches the review without
    // a question. With 0x26 an older rule asks about it first.
    fs.AddFile("E:\\helper.vbe", scriptAttributes, "#@~^ encoded script");
    fs.AddFolder("E:\\\xC2\xA0", 0x16);  // the owner's folder under a blank name
    fs.AddFile("E:\\\xC2\xA0\\cv.pdf", 0x20, "%PDF-1.7");
  }

  ScanOutcome Scan() {
    ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
    // With a review set, the findings go to it together instead of to single questions. The scan
    // gets a pointer, so the review has to outlive the scan, as a fixture member does.
    services.review = &review;
    return StartScanning(services, caption, list, "E:");
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names = fs.Names("E:\\");
    // Sorting keeps the comparisons independent of the order in which the drive lists its entries.
    std::sort(names.begin(), names.end());
    return names;
  }

  fakes::MemoryFileSystem fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList list;
  ScriptedReview review;
};

TEST_F(WormReviewScanTest, EveryFindingIsReviewedOnceGroupedAndNoQuestionIsAsked) {
  PlantVbsWorm(150);
  review.answer = [](const ReviewRequest& r) {
    return ReviewAnswer{ReviewChoice::kClean, platform::AllTicked(r)};
  };
  const ScanOutcome outcome = Scan();
  ASSERT_EQ(review.shown.size(), 1u);
  EXPECT_TRUE(dialogs.Questions().empty());
  const ReviewRequest& r = review.shown[0];
  std::vector<std::string> headings;
  for (const auto& g : r.groups) headings.push_back(g.heading);
  EXPECT_EQ(
      headings,
      (std::vector<std::string>{
          "Worm shortcuts to delete (150)", "Worm programs and scripts to delete (1)",
          "Your hidden files and folders to make visible again (150)", "Folders to rename (1)"}));
  EXPECT_EQ(r.groups[1].rows[0].name, "helper.vbe");
  EXPECT_EQ(r.groups[1].rows[0].size, "19 bytes");
  EXPECT_EQ(r.groups[3].rows[0].name, "(a name that shows as blank)");
  EXPECT_EQ(r.groups[3].rows[0].newName, "Recovered files");
  EXPECT_EQ(r.groups[3].rows[0].size, "1 item");
  EXPECT_NE(r.groups[0].rows[0].details.find("Starts on this drive: helper.vbe\n"),
            std::string::npos);
  EXPECT_EQ(ReviewOutcomeText(r, platform::AllTicked(r)),
            "151 items will be deleted, 150 made visible, 1 renamed");
  // One decision cleaned the stick: the owner's files are back, the worm is gone.
  std::vector<std::string> expected{"Recovered files"};
  for (int i = 0; i < 150; ++i) expected.push_back("file" + std::to_string(i) + ".txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(*fs.AttributesOf("E:\\file7.txt"), 0x20u);
  EXPECT_EQ(outcome.removed, 151);
  EXPECT_EQ(outcome.revealed, 151);
  EXPECT_EQ(caption.text, "Virus Removed Successfully");
  // One box tells the rest.
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            "151 hidden items are visible again. The folder whose name showed as blank is now "
            "named \"Recovered files\".");
}

// Rows read as a file window lists them: by name within each group, numbers by their value and
// letters whatever their case, whatever order the drive lists them in.
TEST_F(WormReviewScanTest, RowsAreInTheOrderOfTheirNamesWithinEachGroup) {
  const std::vector<std::string> listed = {"Photo 12.jpg", "Essay 43.docx", "essay 10.docx",
                                           "Essay 8.docx", "Essay 003.docx"};
  for (const std::string& name : listed) {
    fs.AddFile("E:\\" + name, 0x26, "owner's " + name);
    fs.AddFile("E:\\" + name + ".lnk", 0x20,
               Shortcut("/c start helper.vbe&start \"" + name + "\"&exit"));
  }
  fs.AddFile("E:\\helper.vbe", 0x22, "#@~^ encoded script");
  Scan();
  ASSERT_EQ(review.shown.size(), 1u);
  const ReviewRequest& r = review.shown[0];
  const std::vector<std::string> sorted = {"Essay 003.docx", "Essay 8.docx", "essay 10.docx",
                                           "Essay 43.docx", "Photo 12.jpg"};
  std::vector<std::string> shortcuts, hidden;
  for (const auto& row : r.groups.at(0).rows) shortcuts.push_back(row.name);
  for (const auto& row : r.groups.at(2).rows) hidden.push_back(row.name);
  std::vector<std::string> sortedShortcuts;
  for (const std::string& name : sorted) sortedShortcuts.push_back(name + ".lnk");
  EXPECT_EQ(shortcuts, sortedShortcuts);
  EXPECT_EQ(hidden, sorted);
}

TEST_F(WormReviewScanTest, UntickedRowsAndGroupsAreLeftExactlyAsTheyWere) {
  PlantVbsWorm(3);
  review.answer = [](const ReviewRequest& r) {
    ReviewAnswer a{ReviewChoice::kClean, platform::AllTicked(r)};
    // Ticks are indexed by group, then by row, in the order of the request, so [0][1] is the
    // second shortcut.
    a.ticked[0][1] = false;                                    // file1.txt.lnk stays
    a.ticked[1][0] = false;                                    // so does the script
    std::fill(a.ticked[3].begin(), a.ticked[3].end(), false);  // and the blank folder
    return a;
  };
  Scan();
  EXPECT_TRUE(fs.Exists("E:\\file1.txt.lnk"));
  EXPECT_TRUE(fs.Exists("E:\\helper.vbe"));
  EXPECT_EQ(*fs.AttributesOf("E:\\helper.vbe"), 0x22u);
  EXPECT_FALSE(fs.Exists("E:\\file0.txt.lnk"));
  EXPECT_TRUE(fs.Exists("E:\\\xC2\xA0"));
  EXPECT_EQ(*fs.AttributesOf("E:\\\xC2\xA0"), 0x16u);
  // Rows are independent of each other: file1.txt is made visible although its shortcut was left
  // in place.
  EXPECT_EQ(*fs.AttributesOf("E:\\file1.txt"), 0x20u);
  // The 4 threats are 3 shortcuts and the script; the 2 removed are the shortcuts of file0 and
  // file2. Hidden files and the blank folder do not count as threats.
  EXPECT_EQ(caption.text, "Threats Left on E: (4 threats found, 2 removed)");
}

TEST_F(WormReviewScanTest, LeaveAllAndAPulledDriveChangeNothing) {
  for (const bool pull : {false, true}) {
    SCOPED_TRACE(pull ? "drive pulled while the review is open" : "Leave all");
    // Both passes share one fixture. Taking E: away and adding it again empties it, and the
    // recorded dialogs, list and requests are cleared below, so the second pass sees nothing of
    // the first.
    fs.RemoveDrive("E:");
    fs.AddDrive("E:");
    PlantVbsWorm(2);
    dialogs = {};
    list.items.clear();
    review.shown.clear();
    const std::vector<std::string> before = Names();
    review.answer = [&](const ReviewRequest& r) {
      // The pull pass ticks every row, so only noticing the swap can keep the files from being
      // deleted.
      return pull ? ReviewAnswer{ReviewChoice::kClean, platform::AllTicked(r)} : ReviewAnswer{};
    };
    // The review holds nothing of the drive open while it waits.
    review.during = [&] {
      EXPECT_EQ(fs.HeldRoots(), 0);
      if (pull) {
        // The replacement drive gets the same names and contents. Matching names are therefore not
        // enough to act on: the scan has to notice that this is no longer the drive that was
        // reviewed.
        fs.SwapDrive("E:");
        PlantVbsWorm(2);
      }
    };
    Scan();
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(*fs.AttributesOf("E:\\file0.txt"), 0x26u);
    EXPECT_TRUE(dialogs.Questions().empty());
    if (pull) {
      EXPECT_EQ(caption.text, "Scan Interrupted on E: (nothing removed)");
      ASSERT_EQ(dialogs.Messages().size(), 1u);
      EXPECT_NE(dialogs.Messages()[0].text.find("was removed or replaced"), std::string::npos);
    } else {
      // 2 shortcuts + 1 script make the 3 threats; the two hidden files and the blank folder are
      // left out of the count.
      EXPECT_EQ(caption.text, "Threats Left on E: (3 threats found, none removed)");
      EXPECT_TRUE(dialogs.Messages().empty());
    }
  }
}

std::vector<std::string> RowNames(const platform::ReviewGroup& group) {
  std::vector<std::string> names;
  for (const auto& row : group.rows) names.push_back(row.name);
  return names;
}

// The older rules ask nothing before the review: their findings are its rows, named by their
// questions exactly, ticked only when what the entry holds is a program or script, and an entry
// the worm rules also found is the worm rules' row.
TEST_F(WormReviewScanTest, TheOlderRulesFindingsAreRowsOfTheOneReview) {
  PlantVbsWorm(2, 0x26);
  fs.AddFile("E:\\Autorun.inf", 0x20, "[autorun]\r\nopen=helper.vbe\r\n");
  fs.AddFolder("E:\\Recycler", 0x16);
  fs.AddFile("E:\\Recycler\\x.exe", 0x20, "MZ worm");
  fs.AddFolder("E:\\System", 0x10);
  fs.AddFile("E:\\System\\run.exe", 0x20, "MZ worm");
  review.answer = [](const ReviewRequest& r) {
    return ReviewAnswer{ReviewChoice::kClean, platform::DefaultTicks(r)};
  };
  Scan();
  EXPECT_TRUE(dialogs.Questions().empty());
  ASSERT_EQ(review.shown.size(), 1u);
  const ReviewRequest& r = review.shown[0];
  ASSERT_EQ(r.groups.size(), 5u);
  // The script is offered once, as the worm's, with the worm rules' evidence.
  EXPECT_EQ(RowNames(r.groups[1]), (std::vector<std::string>{"helper.vbe"}));
  EXPECT_TRUE(r.groups[1].rows[0].ticked);
  EXPECT_NE(r.groups[1].rows[0].details.find("file0.txt.lnk"), std::string::npos)
      << r.groups[1].rows[0].details;
  const platform::ReviewGroup& older = r.groups[2];
  EXPECT_EQ(older.heading, "Suspicious files and folders to delete (3)");
  EXPECT_EQ(older.action, platform::ReviewAction::kDelete);
  EXPECT_EQ(RowNames(older), (std::vector<std::string>{
                                 "Folder <Recycler> found with high risk, delete it  ?",
                                 "Folder <System> found with high risk, delete it  ?",
                                 "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?"}));
  EXPECT_EQ(older.rows[0].size, "1 item");
  struct Tick {
    bool ticked;
    const char* reason;
  };
  const Tick ticks[] = {
      // The system's own recycle bin of that name never goes whole, whatever it holds.
      {false,
       "Not ticked: One of the system's own folders: it stays, and only the worm's files "
       "in it may go.\n"},
      {true, "Ticked: every file in it is a program or script by its content.\n"},
      {false, "Not ticked: its content is not known to be a program or script.\n"},
  };
  for (std::size_t i = 0; i < std::size(ticks); ++i) {
    SCOPED_TRACE(older.rows[i].name);
    EXPECT_EQ(older.rows[i].ticked, ticks[i].ticked);
    EXPECT_NE(older.rows[i].details.find(ticks[i].reason), std::string::npos)
        << older.rows[i].details;
  }
  EXPECT_NE(older.rows[2].details.find("Starts: open=helper.vbe"), std::string::npos);
  EXPECT_EQ(ReviewOutcomeText(r, platform::DefaultTicks(r)),
            "4 items will be deleted, 2 made visible, 1 renamed");
  // Clean as shown: the worm and the folder of programs go, what may be the owner's or the
  // system's stays.
  EXPECT_FALSE(fs.Exists("E:\\helper.vbe"));
  EXPECT_FALSE(fs.Exists("E:\\System"));
  EXPECT_TRUE(fs.Exists("E:\\Recycler\\x.exe"));
  EXPECT_EQ(*fs.AttributesOf("E:\\Recycler"), 0x16u);
  EXPECT_TRUE(fs.Exists("E:\\Autorun.inf"));
  EXPECT_EQ(caption.text, "Threats Left on E: (6 threats found, 4 removed)");
}

// Sticks of one entry the older attribute rule finds, each reviewed with no box before it; where
// the worm rules know the entry, theirs is its row.
TEST_F(WormReviewScanTest, AMarkedFileIsTickedOnlyWhenItIsTheWormsOrAProgram) {
  struct Case {
    const char* stick;
    bool worm;  // the script behind the owner's files' shortcuts
    const char* name;
    const char* content;
    ReviewChoice choice;  // Clean acts on the rows as they start
    std::size_t group;    // of the file's row
    std::string rowName;
    bool ticked;
    const char* evidence;  // in the row's details
    bool removed;
    std::uint32_t after;  // its attributes, when it stays
    const char* caption;
  };
  const Case cases[] = {
      {"the worm's script, left", true, "iTunesHelper.vbe", "#@~^ encoded script",
       ReviewChoice::kLeaveAll, 1, "iTunesHelper.vbe", true,
       "Started by the worm shortcut: Thesis.docx.lnk and 1 other\n", false, 0x26,
       "Threats Left on E: (3 threats found, none removed)"},
      {"the worm's script, cleaned", true, "iTunesHelper.vbe", "#@~^ encoded script",
       ReviewChoice::kClean, 1, "iTunesHelper.vbe", true, "", true, 0,
       "Virus Removed Successfully"},
      {"the owner's notes, no worm", false, "Keys.txt", "bank: 1234\r\nmail: ann\r\n",
       ReviewChoice::kClean, 0, "Malicious file E:\\Keys.txt found delete it  ?", false,
       "Not ticked: its content is not known to be a program or script.\n", false, 0x26,
       "Threats Left on E: (1 threat found, none removed)"},
      // A document the worms' attribute values hid is shown again, never deleted.
      {"the owner's document, no worm", false, "Keys.pdf", "%PDF-1.7 ...", ReviewChoice::kClean, 0,
       "Keys.pdf", true, "Attributes: archive, hidden, system (38)\n", false, 0x20,
       "No Threats Found on E:"},
      {"a program, no worm", false, "setup.exe", "MZ\x90", ReviewChoice::kClean, 0,
       "Malicious file E:\\setup.exe found delete it  ?", true,
       "Ticked: it is a program or script by its content.\n", true, 0,
       "Virus Removed Successfully"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    fs.RemoveDrive("E:");
    fs.AddDrive("E:");
    dialogs = {};
    review.shown.clear();
    const std::string path = std::string("E:\\") + c.name;
    if (c.worm) {
      for (const char* owners : {"Thesis.docx", "Photos.docx"}) {
        fs.AddFile(std::string("E:\\") + owners, 0x26, "PK owner's");
        fs.AddFile(std::string("E:\\") + owners + ".lnk", 0x20,
                   Shortcut(std::string("/c start ") + c.name + "&start " + owners + "&exit"));
      }
    }
    fs.AddFile(path, 0x26, c.content);
    review.answer = [&](const ReviewRequest& r) {
      return ReviewAnswer{c.choice, platform::DefaultTicks(r)};
    };
    Scan();
    EXPECT_TRUE(dialogs.Questions().empty());
    ASSERT_EQ(review.shown.size(), 1u);
    const ReviewRequest& r = review.shown[0];
    ASSERT_GT(r.groups.size(), c.group);
    const auto rows = RowNames(r.groups[c.group]);
    const auto at = std::find(rows.begin(), rows.end(), c.rowName);
    ASSERT_NE(at, rows.end()) << ::testing::PrintToString(rows);
    const platform::ReviewRow& row = r.groups[c.group].rows[at - rows.begin()];
    EXPECT_EQ(row.ticked, c.ticked);
    EXPECT_NE(row.details.find(c.evidence), std::string::npos) << row.details;
    EXPECT_EQ(fs.Exists(path), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(*fs.AttributesOf(path), c.after);
    }
    if (c.worm && c.choice == ReviewChoice::kLeaveAll) {
      EXPECT_TRUE(fs.Exists("E:\\Thesis.docx.lnk"));
      EXPECT_EQ(*fs.AttributesOf("E:\\Thesis.docx"), 0x26u);
    }
    EXPECT_EQ(caption.text, c.caption);
  }
}

// A program the owner hid and opens through a shortcut of their own is theirs: its row of the
// attribute rule starts unticked, the guard's reason in its details.
TEST_F(WormReviewScanTest, AnOwnersHiddenProgramTheirShortcutOpensStartsUnticked) {
  fs.AddFile("E:\\KeePass.exe", 0x26, "MZ\x90 owner's program");
  fakes::ShortcutSpec spec;
  spec.idListPath = spec.linkInfoPath = "E:\\KeePass.exe";
  fs.AddFile("E:\\KeePass.lnk", 0x20, fakes::WriteShortcut(spec));
  review.answer = [](const ReviewRequest& r) {
    return ReviewAnswer{ReviewChoice::kClean, platform::DefaultTicks(r)};
  };
  Scan();
  ASSERT_EQ(review.shown.size(), 1u);
  ASSERT_EQ(review.shown[0].groups.size(), 1u);
  const platform::ReviewRow& row = review.shown[0].groups[0].rows.at(0);
  EXPECT_EQ(row.name, "Malicious file E:\\KeePass.exe found delete it  ?");
  EXPECT_FALSE(row.ticked);
  EXPECT_NE(row.details.find("Not ticked: What your shortcut KeePass.lnk opens"), std::string::npos)
      << row.details;
  EXPECT_TRUE(fs.Exists("E:\\KeePass.exe"));
}

// An older rule's row that cannot be removed is reported under that rule's own steps.
TEST_F(WormReviewScanTest, AnOlderRowsFailedRemovalIsReportedUnderItsRulesSteps) {
  fs.AddFile("E:\\setup.exe", 0x26, "MZ");
  fs.AddFolder("E:\\System", 0x16);
  fs.AddFile("E:\\System\\x.exe", 0x20, "MZ");
  fs.SetWriteProtected("E:", true);
  review.answer = [](const ReviewRequest& r) {
    return ReviewAnswer{ReviewChoice::kClean, platform::DefaultTicks(r)};
  };
  Scan();
  std::vector<std::string> reports;
  for (const auto& report : dialogs.Reports()) reports.push_back(report.text);
  EXPECT_EQ(reports, (std::vector<std::string>{
                         FailureReportText("The media is write protected.", "StartScanning", 124),
                         FailureReportText("The media is write protected.", "StartScanning", 126),
                         FailureReportText("The media is write protected.", "StartScanning", 230),
                         FailureReportText("The media is write protected.", "StartScanning", 232),
                     }));
  EXPECT_TRUE(fs.Exists("E:\\setup.exe"));
  EXPECT_TRUE(fs.Exists("E:\\System\\x.exe"));
}

// One by one keeps the older rules' boxes as they always were: asked first, and what they asked
// about is not asked again by the worm rules.
TEST_F(WormReviewScanTest, OneByOneAsksTheOlderRulesFirstAndNotAgain) {
  PlantVbsWorm(2, 0x26);
  fs.AddFile("E:\\Autorun.inf", 0x20, "[autorun]");
  dialogs.whenScriptEnds = platform::Answer::kNo;
  review.answer = [](const ReviewRequest&) { return ReviewAnswer{ReviewChoice::kOneByOne, {}}; };
  Scan();
  EXPECT_EQ(review.shown.size(), 1u);
  std::vector<std::string> asked;
  for (const auto& q : dialogs.Questions()) asked.push_back(q.text);
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(
      std::vector<std::string>(asked.begin(), asked.begin() + 2),
      (std::vector<std::string>{"Autorun Worm <Autorun.Inf> found with high risk, delete it  ?",
                                "Malicious file E:\\helper.vbe found delete it  ?"}));
  EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                          [](const std::string& q) { return q.find("helper.vbe") != q.npos; }),
            1);
  EXPECT_TRUE(fs.Exists("E:\\helper.vbe"));
  EXPECT_TRUE(fs.Exists("E:\\Autorun.inf"));
}

TEST_F(WormReviewScanTest, OneByOneAsksEachFindingAsBefore) {
  PlantVbsWorm(2);
  // No ticks are needed with this choice, since the decision on each finding moves to the
  // questions that follow.
  review.answer = [](const ReviewRequest&) { return ReviewAnswer{ReviewChoice::kOneByOne, {}}; };
  dialogs.whenScriptEnds = platform::Answer::kNo;
  Scan();
  EXPECT_EQ(review.shown.size(), 1u);
  // 2 shortcuts, the script, 2 hidden files and the blank folder.
  EXPECT_EQ(dialogs.Questions().size(), 6u);
}

}  // namespace
}  // namespace dw::scan
