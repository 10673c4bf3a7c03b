// Names Linux allows and Windows does not (":" and "\" on ext4, and on NTFS through ntfs-3g) are
// kept, removed and restored, to their place and into a chosen folder.
#include <gtest/gtest.h>

#include "keep/keep_store_fixture.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/windows_names.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::NtfsMount;
using dw::testing::ReadBytes;
using dw::testing::WriteBytes;

class RestoreNamesTest : public KeepStoreTest {};

TEST_F(RestoreNamesTest, NamesWithColonsAndBackslashesComeBackOnNtfs) {
  if (const std::string reason = NtfsMount::SkipReason(); !reason.empty()) GTEST_SKIP() << reason;
  NtfsMount ntfs;
  if (!ntfs.Mounted()) GTEST_SKIP() << ntfs.Error();
  const std::string stick = ntfs.Root();
  places.places["E:"] = {stick, "KINGSTON", std::nullopt};
  MakeFolder(stick + "/Recycler");
  WriteBytes(stick + "/Recycler/a:b.txt", "colon");
  WriteBytes(stick + "/Recycler/c\\d.txt", "backslash");
  WriteBytes(stick + "/x:y.exe", "MZ");

  std::vector<std::string> ids;
  {
    platform::linux_backend::LinuxOpenedRoot opened(stick);
    for (const auto& [name, isFolder] : {std::pair{"Recycler", true}, {"x:y.exe", false}}) {
      Keeper keeper(Services());
      keeper.Keep(opened, "E:", name, std::string("E:\\") + name, isFolder, scan::KeptKind::kRuled);
      if (isFolder) {
        opened.RemoveFolderTree(name);
      } else {
        opened.RemoveFile(name);
      }
      ids.push_back(keeper.LastId());
    }
  }
  KeptStore kept(Services());
  for (const std::string& id : ids)
    EXPECT_EQ(kept.Restore(id, std::nullopt), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadBytes(stick + "/Recycler/a:b.txt"), "colon");
  EXPECT_EQ(ReadBytes(stick + "/Recycler/c\\d.txt"), "backslash");
  EXPECT_EQ(ReadBytes(stick + "/x:y.exe"), "MZ");

  const std::string chosen = scratch / "chosen";
  MakeFolder(chosen);
  for (const std::string& id : ids) EXPECT_EQ(kept.Restore(id, chosen), RestoreOutcome::kRestored);
  EXPECT_EQ(kept.RestoreNote(), "");  // a Linux folder takes every such name
  EXPECT_EQ(ReadBytes(chosen + "/Recycler/a:b.txt"), "colon");
  EXPECT_EQ(ReadBytes(chosen + "/x:y.exe"), "MZ");
}

// What a FAT or Windows folder takes in place of a name it refuses.
TEST(WindowsValidNameTest, RefusedCharactersEndsAndDeviceNamesAreMadeValid) {
  const std::pair<const char*, const char*> cases[] = {
      {"a:b.txt", "a_b.txt"},         {"c\\d", "c_d"},      {"w*?\"<>|.exe", "w______.exe"},
      {"tab\tname", "tab_name"},      {"ends. ", "ends__"}, {"con", "_con"},
      {"Com1.txt", "_Com1.txt"},      {"COM10", "COM10"},   {"console", "console"},
      {"ok name.doc", "ok name.doc"},
  };
  for (const auto& [name, valid] : cases)
    EXPECT_EQ(platform::WindowsValidName(name), valid) << name;
}

}  // namespace
}  // namespace dw::keep
