/*
 * Plays the user pressing buttons, ticking options and pulling a stick on a main window built over
 * fakes, then compares what came out: message boxes, caption history, list rows and stored
 * settings. Drives are picked by position in the combo, whose entries run parallel to the form's
 * drive roots. A scan passes through the event pump between setting its caption and reading the
 * disk, so the tests can slip events in there.
 */
#include <gtest/gtest.h>

#include "form1_fixture.h"
#include "scan/failure_report.h"

namespace dw::shell {
namespace {

using platform::Answer;

class Commands : public Form1Fixture {
 protected:
  // Start-up writes the caption too, so its history is emptied here and the tests see only what
  // their own command wrote.
  void SetUp() override {
    Start();
    view.caption.history.clear();
  }
};

TEST_F(Commands, ScanWithoutASelectionAsksToSelectADrive) {
  Form().PushButton2_Click();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, "You forgot to select USB drive to scan.");
  EXPECT_EQ(dialogs.Messages()[0].title, "Corvantis Drive Warden");
  EXPECT_TRUE(view.caption.history.empty());
  EXPECT_TRUE(view.listView1.items.empty());
}

TEST_F(Commands, ScanShowsTheRootNotTheLabelAndRestoresTheTitle) {
  view.Pick(Form(), 1);  // DATA (F:)
  Form().PushButton2_Click();
  EXPECT_EQ(view.caption.history,
            (std::vector<std::string>{
                "Scanning...F:", "No Threats Found on F:", "Corvantis Drive Warden Kit"}));
  EXPECT_EQ(pump.passes, 1);
  ASSERT_EQ(view.listView1.items.size(), 1u);
  EXPECT_EQ(Stored("FlashDrive"), "DATA (F:)");
}

// A keeper that keeps nothing anywhere but says it did.
class NullKeeper : public scan::KeepBeforeRemoval {
 public:
  void Keep(platform::OpenedRoot&, const std::string&, const std::string&, const std::string&, bool,
            scan::KeptKind, platform::WorkProgress*) override {}
  void RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                  const std::function<void()>& beforeEach) override {
    if (opened.Facts(name).isFolder) return opened.RemoveFolderTreeWithCheck(name, beforeEach);
    opened.RemoveFile(name);
  }
  void RemovalFailed(platform::OpenedRoot&, const std::string&) override {}
  void Unkeep() override {}
};

// After a scan the window says what the terminal says about unreadable attributes, and where
// kept copies are restored; each once, and only when it applies.
class ScanNotes : public Form1Fixture {
 protected:
  // The keeper has to be in place before Start, because that call builds the form and Form()
  // passes the pointer on only then.
  void SetUp() override {
    keeper = &nullKeeper;
    Start();
  }
  NullKeeper nullKeeper;
};

// The four cases share one form and one disk. A yes removes its file, so x0.exe from the third
// case is gone when the fourth adds x0.exe and x1.exe and counts two copies.
TEST_F(ScanNotes, AScanEndsWithANoteOnUnreadableAttributesAndOnKeptCopies) {
  const struct {
    bool unreadable;
    int threats;
    std::vector<std::string> notes;
  } cases[] = {
      {false, 0, {}},
      {true,
       0,
       {"Attributes could not be read on this drive, so only the named threats were checked."}},
      {false,
       1,
       {"1 copy was kept; restore it from Kept Items in the tray icon's menu or the scan history's "
        "menu."}},
      {false,
       2,
       {"2 copies were kept; restore them from Kept Items in the tray icon's menu or the scan "
        "history's menu."}},
  };
  for (const auto& c : cases) {
    fs.attributesUnreadable.clear();
    if (c.unreadable) fs.attributesUnreadable.insert("F:");
    for (int i = 0; i < c.threats; ++i) fs.AddFile("F:\\x" + std::to_string(i) + ".exe", 39);
    dialogs.answers.assign(static_cast<std::size_t>(c.threats), Answer::kYes);
    const std::size_t before = dialogs.Messages().size();
    view.Pick(Form(), 1);
    Form().PushButton2_Click();
    std::vector<std::string> notes;
    const auto messages = dialogs.Messages();
    for (std::size_t i = before; i < messages.size(); ++i) {
      const std::string& text = messages[i].text;
      // Other messages of the scan are passed over; the note on attributes is known by its first
      // word, the one on copies by "kept" anywhere in it.
      if (text.find("kept") != std::string::npos || text.find("Attributes") == 0) {
        notes.push_back(text);
      }
    }
    EXPECT_EQ(notes, c.notes) << c.threats;
  }
}

// A question about a drive pulled while it waits closes by itself: no answer could act any
// more. The scan says it was cut short, never that it succeeded.
TEST_F(Commands, AQuestionAboutAPulledDriveClosesByItself) {
  // The second file is there to prove the stop: were the scan to go on, it would ask a second
  // question.
  fs.AddFile("F:\\x.exe", 39);
  fs.AddFile("F:\\y.exe", 39);
  dialogs.onShow = [&](const auto& box) {
    if (box.kind != fakes::RecordingDialogs::Box::Kind::kQuestion) return;
    fs.RemoveDrive("F:");
    // The mask has one bit per drive letter, from A at bit 0, so 1 << 5 names F. The disk loses
    // the drive first, then the window hears of it.
    Form().SysInfo1_DeviceRemoveComplete(2, 1 << 5, "", 0);
  };
  dialogs.whenScriptEnds = Answer::kYes;  // what the closed box was never given
  view.Pick(Form(), 1);
  Form().PushButton2_Click();
  EXPECT_EQ(dialogs.closedQuestions, 1);
  EXPECT_EQ(dialogs.Questions().size(), 1u);
  ASSERT_GE(view.caption.history.size(), 2u);
  EXPECT_EQ(view.caption.history[1], "Scan Interrupted on F: (nothing removed)");
}

// The posted pick runs in the pump pass after the caption was set. The selection is read again
// afterwards, so the caption says F: but the drive scanned is E:.
TEST_F(Commands, ASelectionChangeWhileTheCaptionIsDrawnDecidesTheDrive) {
  view.Pick(Form(), 1);
  pump.Post([&] { view.Pick(Form(), 0); });
  Form().PushButton2_Click();
  EXPECT_EQ(view.caption.history,
            (std::vector<std::string>{
                "Scanning...F:", "No Threats Found on E:", "Corvantis Drive Warden Kit"}));
}

TEST_F(Commands, AnEntryWithoutARootIsReportedAndTheCaptionStillRestored) {
  view.combo1.AddItem("Stray (Z:)");
  // Added behind the form's back, the entry has index 2 while the roots hold only E: and F: at 0
  // and 1. The lookup fails at step 104 and again at 108, yet the command carries on to the last
  // caption.
  view.combo1.SetListIndex(2);
  Form().PushButton2_Click();
  const auto reports = dialogs.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].text,
            scan::FailureReportText("Subscript out of range", "PushButton2_Click", 104));
  EXPECT_EQ(reports[1].text,
            scan::FailureReportText("Subscript out of range", "PushButton2_Click", 108));
  EXPECT_EQ(view.caption.history, (std::vector<std::string>{"Corvantis Drive Warden Kit"}));
  EXPECT_EQ(pump.passes, 1);
}

TEST_F(Commands, ClearLogHistoryAsksThenEmptiesFileAndList) {
  fs.AddFile("C:\\App\\scan.log", 32, "old\r\n");
  view.listView1.items = {"old"};
  dialogs.answers = {Answer::kYes};
  Form().PushButton1_Click();
  EXPECT_FALSE(fs.Exists("C:\\App\\scan.log"));
  EXPECT_TRUE(view.listView1.items.empty());
}

// G arrived after start-up, so neither the combo nor the roots know it until the rebuild; both
// must grow together, or a picked row would lead to another drive's root.
TEST_F(Commands, RefreshListRebuildsAndReselectsTheRememberedDrive) {
  drives.Add("G", fakes::FakeDriveSource::Stick("PHOTOS"));
  Store("FlashDrive", "PHOTOS (G:)");
  Form().PushButton3_Click();
  EXPECT_EQ(view.combo1.items.size(), 3u);
  EXPECT_EQ(view.combo1.Text(), "PHOTOS (G:)");
  EXPECT_EQ(Form().DriveRoots().back(), "G:");
}

TEST_F(Commands, OptionsStoreTheirValueAndStartupEntryFollowsCheck3) {
  view.Click(view.check8);
  EXPECT_EQ(Stored("Minimized"), "On");
  view.Click(view.check3);
  EXPECT_EQ(Stored("Windows Startup"), "On");
  EXPECT_FALSE(registry.calls.empty());
  // Turning start with the system off also turns "start in tray" off and hides it.
  view.Click(view.check3);
  EXPECT_EQ(Stored("Windows Startup"), "Off");
  EXPECT_EQ(Stored("Minimized"), "Off");
  EXPECT_FALSE(view.check8.checked);
  EXPECT_FALSE(view.check8.visible);
  view.Click(view.check1);
  EXPECT_EQ(Stored("Inserted"), "Off");
}

}  // namespace
}  // namespace dw::shell
