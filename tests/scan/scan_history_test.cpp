/*
 * Exercises the scan log's whole life: splitting its text into items, appending lines, loading it
 * into a list control and clearing it. Item splitting and date text are tested on their own; the
 * rest runs in a fixture whose fake file system, dialogs, clock and list hold the state that a
 * call changes and the checks then read. A test puts the log file, the list items and the dialog
 * answers in place first, because loading and clearing act on them at once.
 */
#include "scan/scan_history.h"

#include <gtest/gtest.h>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/recording_dialogs.h"
#include "scan/scan_log_append_cases.h"
#include "scan/texts/date_text.h"

namespace dw::scan {
namespace {

using Op = fakes::MemoryFileSystem::Op;
using platform::Answer;

// A lone CR or LF stays inside its item, so "a\rb\nc\r\n" is one item, while a run of CR LF pairs
// yields no empty items between "a" and "b".
TEST(HistoryItems, OnlyCrLfSeparatesAndBlankPiecesAreSkipped) {
  struct Case {
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"", {}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n\r\n\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc\r\n", {"a\rb\nc"}},
      {"\r\n\r\n", {}},
      {"empty file", {"empty file"}},
  };
  for (const Case& c : cases) {
    const auto items = HistoryItems(c.text);
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.end()), c.items) << c.text;
  }
}

// At exactly midnight the time part is dropped; one second later it is back, with hour 0 written
// as 12 AM.
TEST(GeneralDate, LocaleFormAndMidnight) {
  fakes::FixedClock clock;
  EXPECT_EQ(GeneralDateNow(clock), "8/31/2021 3:05:09 PM");
  clock.now = {2021, 9, 1, 0, 0, 0};
  EXPECT_EQ(GeneralDateNow(clock), "9/1/2021");
  clock.now = {2021, 9, 1, 0, 0, 1};
  EXPECT_EQ(GeneralDateNow(clock), "9/1/2021 12:00:01 AM");
}

class History : public ::testing::Test {
 protected:
  // The log's folder exists but the log itself does not, so a test that adds no file runs the
  // first-run case.
  History() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
  }
  // The services carry the fixture's own fakes, so what a call does to disk or dialogs shows up in
  // fs and dialogs.
  ScanServices Services() { return {fs, dialogs, clock, "C:\\App\\scan.log"}; }
  void Load() {
    // The name given here is the one that a failure report quotes beside the step number.
    StepRunner steps(dialogs, "Form_Load");
    LoadScanHistory(Services(), list, steps);
  }

  fakes::MemoryFileSystem fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeHistoryList list;
};

TEST_F(History, AppendWritesOneCrLfLinePerCall) {
  AppendToScanLog(fs, "C:\\App\\scan.log", "first");
  AppendToScanLog(fs, "C:\\App\\scan.log", "second");
  EXPECT_EQ(fs.ContentOf("C:\\App\\scan.log"), "first\r\nsecond\r\n");
}

// Whatever an earlier writer left at the end, the new line is an item of its own; a failed
// append leaves the file as it was.
TEST_F(History, AppendStartsOnALineOfItsOwn) {
  for (const auto& c : dw::testing::ScanLogAppendCases()) {
    // The previous case left its file behind; without the delete, "no file" could not be told from
    // a file with content.
    if (fs.Exists("C:\\App\\scan.log")) fs.DeleteFile("C:\\App\\scan.log");
    // 32 is the Windows archive attribute, an ordinary file; the hidden and read-only tests use 34
    // and 33, which add 2 and 1.
    if (c.before) fs.AddFile("C:\\App\\scan.log", 32, *c.before);
    AppendToScanLog(fs, "C:\\App\\scan.log", "new");
    EXPECT_EQ(fs.ContentOf("C:\\App\\scan.log"), c.after) << c.label;
    EXPECT_EQ(HistoryItems(c.after).back(), "new") << c.label;
  }
  // The file still holds the last case's result, so the failed append has real content to
  // preserve.
  const std::string before = fs.ContentOf("C:\\App\\scan.log");
  fs.FailOn(Op::kAppend, "C:\\App\\scan.log", "There is not enough space on the disk.", 1);
  EXPECT_THROW(AppendToScanLog(fs, "C:\\App\\scan.log", "lost"), platform::PlatformError);
  EXPECT_EQ(fs.ContentOf("C:\\App\\scan.log"), before);
}

TEST_F(History, FirstRunHasTheColumnAndNoItems) {
  Load();
  EXPECT_EQ(list.columns, (std::vector<std::string>{"Scan History"}));
  EXPECT_DOUBLE_EQ(list.firstColumnWidth, 7000.0);
  EXPECT_TRUE(list.items.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(History, LoadsLinesInFileOrderSkippingBlankOnes) {
  fs.AddFile("C:\\App\\scan.log", 32, "one\r\n\r\ntwo\r\n");
  Load();
  EXPECT_EQ(list.items, (std::vector<std::string>{"one", "two"}));
}

// A file of no bytes gives one visible item, unlike a missing file, which gives an empty list.
TEST_F(History, ZeroLengthFileShowsTheEmptyFileMarker) {
  fs.AddFile("C:\\App\\scan.log", 32, "");
  Load();
  EXPECT_EQ(list.items, (std::vector<std::string>{"empty file"}));
}

// Clearing treats a hidden log like a missing one: no question is asked and the items stay.
TEST_F(History, HiddenFileIsNotLoadedNorCleared) {
  fs.AddFile("C:\\App\\scan.log", 34, "one\r\n");
  Load();
  EXPECT_TRUE(list.items.empty());
  list.items = {"kept"};
  ClearLogHistory(Services(), list);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(list.items, (std::vector<std::string>{"kept"}));
}

// 40000 is beyond 32767, the largest signed 16-bit value, so a counter of that size would overflow
// before the last line.
TEST_F(History, LoadsMoreLinesThanASixteenBitCounterHolds) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + "\r\n";
  fs.AddFile("C:\\App\\scan.log", 32, text);
  Load();
  ASSERT_EQ(list.items.size(), 40000u);
  EXPECT_EQ(list.items.back(), "line 39999");
}

TEST_F(History, UnreadableFileIsReportedAsStep152) {
  fs.AddFile("C:\\App\\scan.log", 32, "one\r\n");
  fs.FailOn(Op::kRead, "C:\\App\\scan.log", "Sharing violation");
  Load();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text, FailureReportText("Sharing violation", "Form_Load", 152));
  EXPECT_TRUE(list.items.empty());
}

TEST_F(History, ClearAskedAndAnsweredYesDeletesFileAndItems) {
  fs.AddFile("C:\\App\\scan.log", 32, "one\r\n");
  Load();
  // The items are set apart from the file's single line, so the check shows that the list is
  // emptied whatever the file held.
  list.items = {"one", "two"};
  dialogs.answers = {Answer::kYes};
  ClearLogHistory(Services(), list);
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_EQ(dialogs.Questions()[0].title, "Clear Log History");
  EXPECT_EQ(dialogs.Questions()[0].text, "Are you sure you want to clear the log history?");
  EXPECT_FALSE(fs.Exists("C:\\App\\scan.log"));
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(list.columns, (std::vector<std::string>{"Scan History"}));  // the column stays
}

TEST_F(History, ClearAnsweredNoChangesNothing) {
  fs.AddFile("C:\\App\\scan.log", 32, "one\r\n");
  list.items = {"one"};
  dialogs.answers = {Answer::kNo};
  ClearLogHistory(Services(), list);
  EXPECT_TRUE(fs.Exists("C:\\App\\scan.log"));
  EXPECT_EQ(list.items, (std::vector<std::string>{"one"}));
}

TEST_F(History, ClearWithoutAFileAsksNothingAndKeepsItems) {
  list.items = {"one"};
  ClearLogHistory(Services(), list);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(list.items.size(), 1u);
}

// The failed delete is reported but does not stop the procedure: the file survives while the list
// is emptied, so a later load would show the line again.
TEST_F(History, ClearOfAReadOnlyFileReportsStep104AndStillEmptiesTheList) {
  fs.AddFile("C:\\App\\scan.log", 33, "one\r\n");
  list.items = {"one"};
  dialogs.answers = {Answer::kYes};
  ClearLogHistory(Services(), list);
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            FailureReportText("Permission denied", "PushButton1_Click", 104));
  EXPECT_TRUE(fs.Exists("C:\\App\\scan.log"));
  EXPECT_TRUE(list.items.empty());
}

}  // namespace
}  // namespace dw::scan
