/*
 * Checks the handling of drives that come and go: an arriving volume is scanned, the drive list is
 * rebuilt, and the new drive is selected and stored, while a removal rebuilds the list without
 * touching the setting. The device mask picks the drive letter, and the scan is a callback that
 * the fixture records together with the caption shown at that moment. The arrival code and the
 * list share pointer, settings and dialogs, so the tests read the outcome from those fakes. A
 * failing scan or rebuild ends up as a report, and the handler still finishes its remaining work.
 */
#include "drives/drive_arrival.h"

#include <gtest/gtest.h>

#include "drives/settings_keys.h"
#include "fakes/fake_check_box.h"
#include "fakes/fake_combo_box.h"
#include "fakes/fake_controls.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_event_pump.h"
#include "fakes/fake_pointer.h"
#include "fakes/memory_settings_store.h"
#include "fakes/recording_dialogs.h"
#include "platform/platform_error.h"

namespace dw::drives {
namespace {

using platform::PointerShape;

class DriveArrivalTest : public ::testing::Test {
 protected:
  fakes::FakeDriveSource drives;
  fakes::FakeComboBox combo;
  fakes::FakePointer pointer;
  fakes::MemorySettingsStore settings;
  fakes::RecordingDialogs dialogs;
  fakes::FakeCheckBox check1;
  fakes::FakeCaption caption;
  fakes::FakeEventPump events;
  // The list and the arrival object come after the fakes they are given, because members are built
  // in the order of their declaration.
  DriveList list{drives, combo, pointer, settings, dialogs};
  std::vector<std::string> scanned;
  std::vector<std::string> log;  // each scan with the caption it ran under
  std::function<void(const std::string&)> scanHook;
  DriveArrival arrival{
      list, check1, caption, pointer, events, settings, dialogs, [this](const std::string& root) {
        scanned.push_back(root);
        log.push_back("scan " + root + " caption " + caption.text);
        // The hook runs after the root is recorded, so a scan that throws, or that starts
        // something else, is still on record.
        if (scanHook) scanHook(root);
      }};

  DriveArrivalTest() {
    // The box is ticked before its click handler is connected, so the starting state writes no
    // setting. Later changes through SetChecked do reach Check1_Click.
    check1.checked = true;
    check1.onClick = [this] { arrival.Check1_Click(); };
  }
  // Bit n of the mask stands for the n-th letter after A: 8 is bit 3 and means D, 16 means E, 32
  // means F. The cast is there because the handler takes a signed number.
  void Arrive(std::uint32_t mask, std::int32_t type = kDeviceTypeVolume) {
    arrival.SysInfo1_DeviceArrival(type, static_cast<std::int32_t>(mask), "", 0);
  }
  std::string Stored(const char* key) {
    // The default text tells a setting that was not stored from one that was stored as empty.
    return settings.Read(kSettingsApplication, kSettingsSection, key, "<absent>");
  }
};

TEST_F(DriveArrivalTest, ArrivedStickIsScannedListedSelectedAndStored) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  Arrive(16);

  EXPECT_EQ(scanned, (std::vector<std::string>{"E:"}));
  EXPECT_EQ(log.front(), "scan E: caption Scanning...E:");
  EXPECT_EQ(caption.history,
            (std::vector<std::string>{"Scanning...E:", "Corvantis Drive Warden Kit"}));
  EXPECT_EQ(events.passes, 2);
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Removable Disk (E:)"}));
  EXPECT_EQ(combo.Text(), "Removable Disk (E:)");
  EXPECT_EQ(Stored(kKeyFlashDrive), "Removable Disk (E:)");
  EXPECT_EQ(pointer.shape, PointerShape::kDefault);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(DriveArrivalTest, OptionOffOrOtherDeviceDoesNothing) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  Arrive(16, 3);  // a port, not a volume
  check1.SetChecked(false);
  Arrive(16);
  EXPECT_TRUE(scanned.empty());
  EXPECT_TRUE(combo.items.empty());
  EXPECT_TRUE(pointer.history.empty());
  EXPECT_TRUE(caption.history.empty());
  // The single write comes from switching the option off; neither of the two arrivals stored a
  // drive.
  EXPECT_EQ(settings.writes,
            (std::vector<fakes::MemorySettingsStore::Written>{{kKeyInserted, "Off"}}));
}

TEST_F(DriveArrivalTest, CdIsScannedButNotListedAndSelectionStoredEmpty) {
  drives.Add("D", fakes::FakeDriveSource::OfType(platform::drive_type::kCdRom, "AUDIO"));
  drives.Add("E", fakes::FakeDriveSource::Stick());
  settings.Write(kSettingsApplication, kSettingsSection, kKeyFlashDrive, "Removable Disk (E:)");
  // Drive D is scanned but, being a CD, has no entry in the list. Its label is therefore empty,
  // which selects nothing and overwrites the stored stick.
  Arrive(8);
  EXPECT_EQ(scanned, (std::vector<std::string>{"D:"}));
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Removable Disk (E:)"}));
  EXPECT_EQ(combo.listIndex, -1);
  EXPECT_EQ(Stored(kKeyFlashDrive), "");
}

TEST_F(DriveArrivalTest, MaskWithoutDriveBitScansNothing) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  Arrive(0);
  // Bit 27 lies beyond Z, which is bit 25, so it names no drive letter, just like an empty mask.
  Arrive(1u << 27);
  EXPECT_TRUE(scanned.empty());
  EXPECT_TRUE(caption.history.empty());
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_EQ(pointer.shape, PointerShape::kDefault);
}

TEST_F(DriveArrivalTest, MultiBitMaskScansALetterOfTheMask) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  // 24 is 8 + 16. One arrival leads to one scan even with two bits set, here for E, the drive that
  // is present.
  Arrive(24);  // D and E
  EXPECT_EQ(scanned, (std::vector<std::string>{"E:"}));
}

TEST_F(DriveArrivalTest, FailedScanIsReportedAndWindowStillRestored) {
  drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
  scanHook = [](const std::string&) { throw platform::PlatformError("Disk gone"); };
  Arrive(32);
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_NE(dialogs.Reports()[0].text.find(
                "Disk gone\r\nin Halvorine2021/08/31.Form1.SysInfo1_DeviceArrival at line 112"),
            std::string::npos);
  // The failure ends the scan but not the handler: caption and pointer are put back, and the drive
  // is still listed and selected.
  EXPECT_EQ(caption.text, "Corvantis Drive Warden Kit");
  EXPECT_EQ(pointer.shape, PointerShape::kDefault);
  EXPECT_EQ(combo.Text(), "DATA (F:)");
}

TEST_F(DriveArrivalTest, FailedRebuildIsReportedUnderItsStep) {
  drives.Add("E", fakes::FakeDriveSource::Broken());
  Arrive(16);
  ASSERT_FALSE(dialogs.Reports().empty());
  // The number in the report tells the steps apart: 120 for the rebuild here, 112 for the scan in
  // the test above.
  EXPECT_NE(dialogs.Reports()[0].text.find("at line 120"), std::string::npos);
  // With the rebuild cut short, E has no entry and so no label, and empty text is what gets
  // stored.
  EXPECT_EQ(Stored(kKeyFlashDrive), "");
}

// A removal keeps the chosen drive chosen; when the chosen one went, a single stick left is
// selected; the remembered setting is not changed by either.
TEST_F(DriveArrivalTest, RemovalRebuildsListKeepingOrTakingTheDriveLeft) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
  drives.Add("G", fakes::FakeDriveSource::Stick("PHOTOS"));
  Arrive(32);
  check1.SetChecked(false);
  // Taken after the arrival and the option's own write, so a higher count at the end could only
  // come from the removals.
  const auto writes = settings.writes.size();
  // The drive leaves the source before the handler is called, because the rebuild lists what the
  // source still reports. The option is off by now, which stops scans on arrival but not this
  // rebuild.
  drives.drives.erase("G");
  arrival.SysInfo1_DeviceRemoveComplete(kDeviceTypeVolume, 64, "", 0);
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Removable Disk (E:)", "DATA (F:)"}));
  EXPECT_EQ(combo.Text(), "DATA (F:)");

  drives.drives.erase("F");
  arrival.SysInfo1_DeviceRemoveComplete(kDeviceTypeVolume, 32, "", 0);
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Removable Disk (E:)"}));
  EXPECT_EQ(combo.listIndex, 0);
  EXPECT_EQ(settings.writes.size(), writes);
  EXPECT_EQ(Stored(kKeyFlashDrive), "DATA (F:)");

  arrival.SysInfo1_DeviceRemoveComplete(5, 0, "", 0);  // not a volume: list untouched
  EXPECT_EQ(combo.items.size(), 1u);
}

TEST_F(DriveArrivalTest, ArrivalDuringScanQuestionRunsNestedInPendingEvents) {
  drives.Add("E", fakes::FakeDriveSource::Stick());
  drives.Add("F", fakes::FakeDriveSource::Stick());
  events.pending = [this] { Arrive(32); };  // F arrives while E's scan is about to start
  Arrive(16);
  // E's handler runs the pending events before its own scan, so F's arrival is handled from start
  // to end inside it. E finishes last, and its selection is the one that stays.
  EXPECT_EQ(scanned, (std::vector<std::string>{"F:", "E:"}));
  EXPECT_EQ(combo.Text(), "Removable Disk (E:)");
  EXPECT_EQ(caption.text, "Corvantis Drive Warden Kit");
}

TEST_F(DriveArrivalTest, Check1StoresOption) {
  check1.SetChecked(false);
  EXPECT_EQ(Stored(kKeyInserted), "Off");
  check1.SetChecked(true);
  EXPECT_EQ(Stored(kKeyInserted), "On");
}

}  // namespace
}  // namespace dw::drives
