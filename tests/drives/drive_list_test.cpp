/*
 * Checks the list of removable drives: filling it, finding a label by drive root, selecting an
 * entry by its text and storing the choice. Filling keeps two sequences in step, the box entries
 * and the drive roots. A refresh fills the list again and then selects by the stored label, while
 * the notifications of the box write the current text back to that setting. The tests change the
 * fake drives between calls and read the result from box, settings, pointer and dialogs.
 */
#include "drives/drive_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drives/settings_keys.h"
#include "fakes/fake_combo_box.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_pointer.h"
#include "fakes/memory_settings_store.h"
#include "fakes/recording_dialogs.h"
#include "platform/platform_error.h"

namespace dw::drives {
namespace {

using platform::PointerShape;
namespace type = platform::drive_type;

class DriveListTest : public ::testing::Test {
 protected:
  fakes::FakeDriveSource drives;
  fakes::FakeComboBox combo;
  fakes::FakePointer pointer;
  fakes::MemorySettingsStore settings;
  fakes::RecordingDialogs dialogs;
  DriveList list{drives, combo, pointer, settings, dialogs};

  // A system with a fixed disk, a CD, an empty card reader, a stick and a named stick.
  void AddTypicalDrives() {
    drives.Add("C", fakes::FakeDriveSource::OfType(type::kFixed, "System"));
    drives.Add("D", fakes::FakeDriveSource::OfType(type::kCdRom, "CDROM"));
    drives.Add("E", fakes::FakeDriveSource::Stick());
    drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
    drives.Add("G", fakes::FakeDriveSource::NoMedium());
    drives.Add("Z", fakes::FakeDriveSource::OfType(type::kNetwork, "share"));
  }
  // Puts the label straight into the stored values, past the record of writes, so a test can still
  // demand that the list itself wrote nothing.
  void StoreFlashDrive(const std::string& label) {
    settings.values[{kSettingsApplication, kSettingsSection, kKeyFlashDrive}] = label;
  }
};

TEST_F(DriveListTest, ListsOnlyReadyRemovableDrivesWithRootsInStep) {
  AddTypicalDrives();
  // The old entry and selection show that a fill starts from an empty box and leaves nothing
  // selected; selecting again is up to the caller.
  combo.items = {"stale"};
  combo.listIndex = 0;
  list.FillDriveList();

  // Of the six drives, C, D and Z are of other types and G has no medium, which leaves E and F.
  // Both sequences must have the same length and order.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Removable Disk (E:)", "DATA (F:)"}));
  EXPECT_EQ(list.DriveRoots(), (std::vector<std::string>{"E:", "F:"}));
  EXPECT_EQ(combo.listIndex, -1);
  EXPECT_EQ(pointer.history, (std::vector{PointerShape::kHourglass, PointerShape::kDefault}));
  // Readiness is asked first; a drive without a medium is asked nothing else.
  EXPECT_EQ(drives.asked.front(), "ready C");
  EXPECT_EQ(std::count(drives.asked.begin(), drives.asked.end(), "type G"), 0);
}

TEST_F(DriveListTest, EmptySystemGivesEmptyListAndRoots) {
  list.FillDriveList();
  EXPECT_TRUE(combo.items.empty());
  EXPECT_TRUE(list.DriveRoots().empty());
}

TEST_F(DriveListTest, VolumeNameIsUsedExactlyAsReported) {
  drives.Add("E", fakes::FakeDriveSource::Stick("   "));
  drives.Add("F", fakes::FakeDriveSource::Stick("my stick"));
  list.FillDriveList();
  // A name of three blanks counts as a name and is not replaced by "Removable Disk", so the entry
  // starts with four blanks: three from the name and one before the bracket.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"    (E:)", "my stick (F:)"}));
}

TEST_F(DriveListTest, FailingDriveEndsRebuildKeepingEarlierDrivesAndPointer) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  drives.Add("F", fakes::FakeDriveSource::Broken());
  drives.Add("G", fakes::FakeDriveSource::Stick());
  EXPECT_THROW(list.FillDriveList(), platform::PlatformError);
  // The failure at F ends the fill, so G is not reached. E stays in both sequences, which
  // therefore still match, and the pointer has to be reset on the throwing path too.
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Removable Disk (E:)"}));
  EXPECT_EQ(list.DriveRoots(), (std::vector<std::string>{"E:"}));
  EXPECT_EQ(pointer.shape, PointerShape::kDefault);
}

TEST_F(DriveListTest, NewUSBLabelMatchesRootExactlyAndLeavesListAlone) {
  AddTypicalDrives();
  list.FillDriveList();
  struct Case {
    std::string root, label;
  } cases[] = {{"E:", "Removable Disk (E:)"},
               {"F:", "DATA (F:)"},
               {"D:", ""},
               {"e:", ""},
               {"G:", ""},
               {"E:\\", ""}};
  // The root is compared as exact text, so "e:" and "E:\" find nothing, and neither do D and G,
  // which are not listed. An empty label is the sign for "not in the list".
  for (const auto& c : cases) EXPECT_EQ(list.NewUSBLabel(c.root), c.label) << c.root;
  EXPECT_EQ(list.DriveRoots().size(), combo.items.size());
  EXPECT_EQ(combo.items.size(), 2u);
  EXPECT_EQ(pointer.shape, PointerShape::kDefault);
}

TEST_F(DriveListTest, SetComboTextSelectsOnlyAnExactMatch) {
  AddTypicalDrives();
  list.FillDriveList();
  struct Case {
    std::string text;
    int index;
  } cases[] = {{"DATA (F:)", 1},
               {"Removable Disk (E:)", 0},
               {"removable disk (E:)", -1},
               {" DATA (F:)", -1},
               {"", -1},
               {"   ", -1},
               {"DATA (G:)", -1}};
  // -1 means no selection. Case and blanks count in the comparison, and a text without a match
  // clears the selection instead of leaving index 0 in place.
  for (const auto& c : cases) {
    combo.listIndex = 0;  // a previous selection is always cleared
    list.SetComboText(c.text);
    EXPECT_EQ(combo.listIndex, c.index) << '"' << c.text << '"';
  }
}

// Where letters are only this program's names for drives, the list names each stick as people
// know it, which tells two sticks of one label apart; elsewhere "LABEL (E:)".
TEST_F(DriveListTest, SticksAreListedAsPeopleKnowThem) {
  drives.Add("D", fakes::FakeDriveSource::Stick("STICK16"));
  drives.Add("E", fakes::FakeDriveSource::Stick("STICK16"));
  drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
  // D and E share a label but have names of their own here. F has none and falls back to label and
  // letter.
  drives.namesForPeople["D:"] = "STICK16 (/media/ann/STICK16)";
  drives.namesForPeople["E:"] = "STICK16 (/media/ann/STICK161)";
  list.FillDriveList();
  EXPECT_EQ(combo.items, (std::vector<std::string>{"STICK16 (/media/ann/STICK16)",
                                                   "STICK16 (/media/ann/STICK161)", "DATA (F:)"}));
  // The lookup must return the very text shown in the box, since a stored label selects its entry
  // only on an exact match.
  EXPECT_EQ(list.NewUSBLabel("E:"), "STICK16 (/media/ann/STICK161)");
}

TEST_F(DriveListTest, RefreshReselectsStoredDriveOrNothing) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
  StoreFlashDrive("DATA (F:)");
  list.PushButton3_Click();
  EXPECT_EQ(combo.Text(), "DATA (F:)");

  // The same stick now mounted as G: the stored label names no entry.
  drives.drives.erase("F");
  drives.Add("G", fakes::FakeDriveSource::Stick("DATA"));
  // Two sticks are present and "DATA (F:)" matches neither "Removable Disk (E:)" nor "DATA (G:)",
  // so nothing is guessed and the selection stays empty.
  list.PushButton3_Click();
  EXPECT_EQ(combo.listIndex, -1);

  // With one stick left, the stick still there is taken.
  drives.drives.erase("G");
  // A single remaining stick is selected although the stored label names another one. The setting
  // itself is not rewritten, so the stored choice outlives the refresh.
  list.PushButton3_Click();
  EXPECT_EQ(combo.Text(), "Removable Disk (E:)");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(settings.writes.empty());
}

TEST_F(DriveListTest, RefreshReportsFailedRebuildAndStillReselects) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  drives.Add("F", fakes::FakeDriveSource::Broken());
  StoreFlashDrive("Removable Disk (E:)");
  // The click handler catches the failure of the fill and reports it, then goes on to select from
  // what was listed before F failed.
  list.PushButton3_Click();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_NE(dialogs.Reports()[0].text.find("Device unavailable\r\nin Halvorine2021/08/31.Form1."
                                           "PushButton3_Click at line 100\r\r"),
            std::string::npos);
  EXPECT_EQ(combo.Text(), "Removable Disk (E:)");
}

TEST_F(DriveListTest, ListNotificationsStoreCurrentText) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  list.FillDriveList();
  combo.listIndex = 0;
  list.Combo1_Click();
  // With nothing selected the box text is empty, and that empty text replaces the stored label.
  combo.listIndex = -1;
  list.Combo1_Change();
  EXPECT_EQ(settings.writes, (std::vector<fakes::MemorySettingsStore::Written>{
                                 {kKeyFlashDrive, "Removable Disk (E:)"}, {kKeyFlashDrive, ""}}));
  // Both notifications write to the same address, so the store holds one entry and the first is
  // the one to check: application, section, key.
  EXPECT_EQ(settings.values.begin()->first,
            (fakes::MemorySettingsStore::Address{"Quillane", "Corvantis Drive Warden Kit",
                                                 "FlashDrive"}));
}

}  // namespace
}  // namespace dw::drives
