// A restore "to its place" goes back onto the very volume the entry left, mounted there now: two
// NTFS sticks of one label with different serials, and the bare mount folder once both are gone.
#include <gtest/gtest.h>

#include "keep/keep_store_fixture.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_drive_source.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/linux/ntfs_stick.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::NtfsStick;
using dw::testing::ReadBytes;
using dw::testing::WriteBytes;

class RestoreVolumeTest : public KeepStoreTest {};

TEST_F(RestoreVolumeTest, GoesBackOnlyOntoTheSameStickWhileItIsMountedThere) {
  if (const std::string reason = NtfsStick::SkipReason(); !reason.empty()) GTEST_SKIP() << reason;
  NtfsStick mine("STICK16", "1122334455667788");
  NtfsStick other("STICK16", "99AABBCCDDEEFF00");
  if (!mine.Error().empty() || !other.Error().empty()) {
    GTEST_SKIP() << mine.Error() << other.Error();
  }
  const std::string media = scratch / "media";
  MakeFolder(media);
  ASSERT_TRUE(mine.MountOn(media)) << mine.Error();
  WriteBytes(media + "/Music.lnk", "worm's shortcut");

  platform::linux_backend::LinuxDriveSource source;
  platform::linux_backend::LinuxDrivePlaces realPlaces(source);
  const StoreServices services{files, sha, realPlaces, store, [] { return 1700000000; }};
  std::string id;
  {
    platform::linux_backend::LinuxOpenedRoot opened(media);
    Keeper keeper(services);
    keeper.Keep(opened, media, "Music.lnk", media + "/Music.lnk", false,
                scan::KeptKind::kWormShortcut);
    opened.RemoveFile("Music.lnk");
    id = keeper.LastId();
  }
  mine.Unmount();
  KeptStore kept(services);
  ASSERT_EQ(kept.List().size(), 1u);
  const KeptItem item = kept.List()[0];
  // The stick scanned by its folder is recorded by its own label and serial.
  EXPECT_EQ(item.label, "STICK16");
  EXPECT_EQ(item.serial, 0x55667788u);
  EXPECT_EQ(item.volumeId, "1122334455667788");

  // Another stick of the same label in the same folder, then the bare folder on the host's own
  // disk: neither is its place, nothing is written, and the refusal names its stick.
  ASSERT_TRUE(other.MountOn(media)) << other.Error();
  EXPECT_EQ(kept.Restore(id, std::nullopt), RestoreOutcome::kDriveAbsent);
  EXPECT_FALSE(dw::testing::Exists(media + "/Music.lnk"));
  other.Unmount();
  EXPECT_EQ(kept.Restore(id, std::nullopt), RestoreOutcome::kDriveAbsent);
  EXPECT_FALSE(dw::testing::Exists(media + "/Music.lnk"));
  EXPECT_EQ(RestoreRefusedText(item, RestoreOutcome::kDriveAbsent),
            media + "/Music.lnk cannot go back to its place: the drive STICK16 (" + media +
                ") with serial 5566-7788 is not present.");

  ASSERT_TRUE(mine.MountOn(media)) << mine.Error();
  EXPECT_EQ(kept.Restore(id, std::nullopt), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadBytes(media + "/Music.lnk"), "worm's shortcut");
}

// The refusal names the stick by what the keep recorded of it.
TEST(RestoreRefusedTextTest, NamesTheStickByItsLabelAndIdentity) {
  struct Case {
    std::string label;
    std::optional<std::uint32_t> serial;
    std::string volumeId, drive;
  } cases[] = {
      {"STICK16", 0x55667788u, "1122334455667788", "STICK16 (E:) with serial 5566-7788"},
      {"", 0x0000ABCDu, "0000-ABCD", "E: with serial 0000-ABCD"},
      {"KINGSTON", std::nullopt, "", "KINGSTON (E:)"},
      {"", std::nullopt, "", "E:"},
      {"", std::nullopt, "0d4b-uuid", "E: with file system 0d4b-uuid"},
  };
  for (const Case& c : cases) {
    KeptItem item;
    item.drive = "E:";
    item.drivePath = "E:\\Music.lnk";
    item.label = c.label;
    item.serial = c.serial;
    item.volumeId = c.volumeId;
    EXPECT_EQ(
        RestoreRefusedText(item, RestoreOutcome::kDriveAbsent),
        "E:\\Music.lnk cannot go back to its place: the drive " + c.drive + " is not present.");
  }
}

}  // namespace
}  // namespace dw::keep
