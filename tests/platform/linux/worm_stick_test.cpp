// Sticks as today's shortcut worms leave them, one per family, and a clean one, on an NTFS
// volume through ntfs-3g, scanned by the Linux backend with kept items. No to everything
// changes nothing; Yes to everything removes the worm, shows the owner's entries again, leaves
// what systems and owners made alone, and every removed entry comes back from the kept items
// byte for byte.
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "fakes/worm_sticks.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "scan/drive_scan.h"

namespace dw::keep {
namespace {

namespace stdfs = std::filesystem;
using dw::testing::ReadFile;
using fakes::StickRole;
using fakes::WormStick;

constexpr std::uint32_t kHiddenSystem = 0x06;
using platform::Answer;

constexpr std::uint32_t kFolderBit = 0x10;

// The attribute word ntfs-3g keeps for an entry.
std::uint32_t NtfsAttributes(const std::string& path) {
  unsigned char be[4] = {};
  if (::lgetxattr(path.c_str(), "system.ntfs_attrib_be", be, sizeof be) != 4) {
    ADD_FAILURE() << "no NTFS attributes on " << path;
    return 0;
  }
  return std::uint32_t{be[0]} << 24 | std::uint32_t{be[1]} << 16 | std::uint32_t{be[2]} << 8 |
         be[3];
}

fakes::StickTree TreeOf(const std::string& top, bool ntfs) {
  fakes::StickTree tree;
  for (const auto& item : stdfs::recursive_directory_iterator(top)) {
    const std::string path = item.path().string();
    fakes::TreeNode node;
    node.isFolder = item.is_directory();
    if (ntfs) node.attributes = NtfsAttributes(path);
    if (!node.isFolder) node.bytes = ReadFile(path);
    tree[stdfs::relative(item.path(), top).string()] = node;
  }
  return tree;
}

// The archive bit of an entry: ntfs-3g sets it on a renamed entry, marking it for the next backup.
fakes::StickTree WithoutArchiveAt(fakes::StickTree tree, const std::string& path) {
  if (const auto it = tree.find(path); it != tree.end()) it->second.attributes &= ~0x20u;
  return tree;
}

class WormStickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = dw::testing::NtfsMount::SkipReason(); !why.empty()) {
      GTEST_SKIP() << why;
    }
    mount = std::make_unique<dw::testing::NtfsMount>();
    if (!mount->Mounted()) GTEST_SKIP() << mount->Error();
    root = mount->Root();
  }

  StoreServices Services() { return {hostFiles, sha, places, store, {}}; }

  void Plant(const WormStick& stick) {
    for (const auto& entry : stick.entries) {
      const std::string path = root + "/" + entry.path;
      if (entry.isFolder) {
        dw::testing::MakeFolder(path);
      } else {
        dw::testing::WriteFile(path, entry.bytes);
      }
    }
    // After everything is written, as writing into a folder may touch its word.
    for (const auto& entry : stick.entries) {
      dw::testing::SetNtfsAttributes(root + "/" + entry.path,
                                     entry.attributes | (entry.isFolder ? kFolderBit : 0));
    }
  }

  void Empty() {
    for (const auto& item : stdfs::directory_iterator(root)) stdfs::remove_all(item.path());
    stdfs::remove_all(store);
  }

  void Scan(Answer answer) {
    dialogs = fakes::RecordingDialogs();
    dialogs.whenScriptEnds = answer;
    Keeper keeper(Services());
    scan::ScanServices services{fs, dialogs, clock, scratch / "scan.log"};
    services.keeper = &keeper;
    services.digest = &scanDigest;
    scan::StartScanning(services, caption, history, root);
  }

  // How many questions name this root entry, as the new rules or the older ones show it.
  int QuestionsAbout(const std::string& name) const {
    int count = 0;
    for (const auto& question : dialogs.Questions()) {
      const std::string& text = question.text;
      count += text.find("<" + name + ">") != std::string::npos ||
               text.find(root + "/" + name + " found") != std::string::npos;
    }
    return count;
  }

  std::unique_ptr<dw::testing::NtfsMount> mount;
  std::string root;
  dw::testing::ScratchFolder scratch;
  std::string store = scratch / "Kept";
  platform::linux_backend::LinuxFileSystem fs;
  platform::linux_backend::LinuxHostFiles hostFiles;
  platform::linux_backend::LinuxSha256 sha;
  platform::linux_backend::LinuxSha256 scanDigest;
  platform::linux_backend::LinuxDriveSource driveSource;
  platform::linux_backend::LinuxDrivePlaces places{driveSource};
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList history;
};

// One volume serves every stick in turn: emptied, planted, scanned twice.
TEST_F(WormStickTest, NoChangesNothingAndYesRemovesOnlyTheWormRestorably) {
  for (const WormStick& stick : fakes::WormSticks()) {
    SCOPED_TRACE(stick.family);
    Empty();
    Plant(stick);
    const fakes::StickTree before = TreeOf(root, true);
    const std::vector<std::string> worm = stick.RootNames(StickRole::kWorm);

    Scan(Answer::kNo);
    EXPECT_EQ(TreeOf(root, true), before);
    EXPECT_TRUE(dialogs.Reports().empty()) << dialogs.Reports()[0].text;
    EXPECT_EQ(dialogs.Questions().empty(), worm.empty());
    for (const std::string& name : worm) EXPECT_EQ(QuestionsAbout(name), 1) << name;
    for (const std::string& name : stick.RootNames(StickRole::kLeftAlone)) {
      EXPECT_EQ(QuestionsAbout(name), 0) << name;
    }
    EXPECT_FALSE(stdfs::exists(store));

    Scan(Answer::kYes);
    EXPECT_TRUE(dialogs.Reports().empty()) << dialogs.Reports()[0].text;
    EXPECT_EQ(WithoutArchiveAt(TreeOf(root, true), stick.newName),
              WithoutArchiveAt(fakes::TreeAfterYes(before, stick), stick.newName));
    int hidden = 0;
    for (const std::string& name : stick.RootNames(StickRole::kOwners)) {
      hidden += (before.at(name).attributes & kHiddenSystem) != 0;
    }
    if (hidden > 0) {
      ASSERT_FALSE(dialogs.Messages().empty());
      const std::string renamed =
          stick.newName.empty()
              ? ""
              : " The folder whose name showed as blank is now named \"" + stick.newName + "\".";
      EXPECT_EQ(dialogs.Messages().back().text,
                std::to_string(hidden) + (hidden == 1 ? " hidden item is" : " hidden items are") +
                    " visible again." + renamed);
    }
    EXPECT_EQ(caption.text, worm.empty() ? "No Threats Found on " + root
                                         : std::string("Virus Removed Successfully"));

    // Each removed entry comes back from the store, into a folder of the user's choice.
    KeptStore kept(Services());
    std::set<std::string> keptNames;
    const std::string chosen = scratch / ("restored-" + stick.name);
    dw::testing::MakeFolder(chosen);
    std::map<std::string, std::string> inside;  // the worm's files that went alone, by name
    for (const std::string& path : stick.WormInside()) {
      inside[path.substr(path.rfind('/') + 1)] = path;
    }
    for (const KeptItem& item : kept.List()) {
      const std::string name = item.drivePath.substr(item.drivePath.rfind('/') + 1);
      keptNames.insert(name);
      EXPECT_EQ(kept.Restore(item.id, chosen), RestoreOutcome::kRestored) << name;
      if (inside.count(name) != 0) {
        EXPECT_EQ(TreeOf(chosen, false).at(name).bytes, before.at(inside[name]).bytes) << name;
        continue;
      }
      EXPECT_EQ(fakes::ContentAt(TreeOf(chosen, false), name), fakes::ContentAt(before, name))
          << name;
    }
    std::set<std::string> expected(worm.begin(), worm.end());
    for (const auto& [name, path] : inside) expected.insert(name);
    EXPECT_EQ(keptNames, expected);
  }
}

}  // namespace
}  // namespace dw::keep
