// The whole scan with a review: every worm finding is put to the user once, grouped by what
// will happen, nothing changes before the answer, and only the ticked rows are acted on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/recording_dialogs.h"
#include "fakes/shortcut_writer.h"
#include "platform/worm_review.h"
#include "scan/drive_scan.h"
#include "scan/review_texts.h"

namespace dw::scan {
namespace {

using platform::ReviewAnswer;
using platform::ReviewChoice;
using platform::ReviewRequest;

const std::string kCmd = "C:\\Windows\\system32\\cmd.exe";

std::string Shortcut(const std::string& arguments) {
  fakes::ShortcutSpec spec;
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
    shown.push_back(request);
    if (during) during();
    return answer ? answer(request) : ReviewAnswer{};
  }
};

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
      fs.AddFile("E:\\" + name, 0x26, "owner's text " + std::to_string(i));
      fs.AddFile("E:\\" + name + ".lnk", 0x20,
                 Shortcut("/c start helper.vbe&start " + name + "&exit"));
    }
    fs.AddFile("E:\\helper.vbe", scriptAttributes, "#@~^ encoded script");
    fs.AddFolder("E:\\\xC2\xA0", 0x16);  // the owner's folder under a blank name
    fs.AddFile("E:\\\xC2\xA0\\cv.pdf", 0x20, "%PDF-1.7");
  }

  ScanOutcome Scan() {
    ScanServices services{fs, dialogs, clock, "C:\\App\\scan.log"};
    services.review = &review;
    return StartScanning(services, caption, list, "E:");
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names = fs.Names("E:\\");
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
  EXPECT_EQ(r.groups[3].rows[0].name, "U+00A0 (shows as blank)");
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
  EXPECT_EQ(dialogs.Messages()[0].text, "151 hidden items are visible again.");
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
  EXPECT_EQ(*fs.AttributesOf("E:\\file1.txt"), 0x20u);
  EXPECT_EQ(caption.text, "Threats Left on E: (4 threats found, 2 removed)");
}

TEST_F(WormReviewScanTest, LeaveAllAndAPulledDriveChangeNothing) {
  for (const bool pull : {false, true}) {
    SCOPED_TRACE(pull ? "drive pulled while the review is open" : "Leave all");
    fs.RemoveDrive("E:");
    fs.AddDrive("E:");
    PlantVbsWorm(2);
    dialogs = {};
    list.items.clear();
    review.shown.clear();
    const std::vector<std::string> before = Names();
    review.answer = [&](const ReviewRequest& r) {
      return pull ? ReviewAnswer{ReviewChoice::kClean, platform::AllTicked(r)} : ReviewAnswer{};
    };
    // The review holds nothing of the drive open while it waits.
    review.during = [&] {
      EXPECT_EQ(fs.HeldRoots(), 0);
      if (pull) {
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
      EXPECT_EQ(caption.text, "Threats Left on E: (3 threats found, none removed)");
      EXPECT_TRUE(dialogs.Messages().empty());
    }
  }
}

// The older rules keep their own questions, asked first; what they asked about is not
// reviewed again.
TEST_F(WormReviewScanTest, TheOlderRulesAskFirstAndWhatTheyAskedIsNotReviewedAgain) {
  PlantVbsWorm(2, 0x26);
  fs.AddFile("E:\\Autorun.inf", 0x20, "[autorun]");
  dialogs.whenScriptEnds = platform::Answer::kNo;
  review.answer = [](const ReviewRequest& r) {
    return ReviewAnswer{ReviewChoice::kClean, platform::AllTicked(r)};
  };
  Scan();
  std::vector<std::string> asked;
  for (const auto& q : dialogs.Questions()) asked.push_back(q.text);
  EXPECT_EQ(asked, (std::vector<std::string>{
                       "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?",
                       "Malicious file E:\\helper.vbe found delete it  ?"}));
  ASSERT_EQ(review.shown.size(), 1u);
  for (const auto& group : review.shown[0].groups) {
    for (const auto& row : group.rows) EXPECT_NE(row.name, "helper.vbe");
  }
  EXPECT_TRUE(fs.Exists("E:\\helper.vbe"));
  EXPECT_FALSE(fs.Exists("E:\\file0.txt.lnk"));
}

TEST_F(WormReviewScanTest, OneByOneAsksEachFindingAsBefore) {
  PlantVbsWorm(2);
  review.answer = [](const ReviewRequest&) { return ReviewAnswer{ReviewChoice::kOneByOne, {}}; };
  dialogs.whenScriptEnds = platform::Answer::kNo;
  Scan();
  EXPECT_EQ(review.shown.size(), 1u);
  // 2 shortcuts, the script, 2 hidden files and the blank folder.
  EXPECT_EQ(dialogs.Questions().size(), 6u);
}

}  // namespace
}  // namespace dw::scan
