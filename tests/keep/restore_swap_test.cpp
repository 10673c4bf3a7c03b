// Another program swaps a folder the restore has just made for a link to a folder outside the
// destination, before the restore writes into it: nothing may be written through the link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "keep/swapping_progress.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/tree_snapshot.h"
#include "platform/long_work.h"
#include "platform/platform_error.h"

namespace dw::keep {
namespace {

using dw::testing::Differences;
using dw::testing::FolderRoot;
using dw::testing::MakeFolder;
using dw::testing::ScratchFolder;
using dw::testing::SnapshotTree;
using dw::testing::WriteBytes;
using ::testing::HasSubstr;

class NoPlaces : public platform::DrivePlaces {
 public:
  std::optional<platform::DrivePlace> Find(const std::string&) override { return std::nullopt; }
};

TEST(RestoreSwapTest, AFolderSwappedForALinkMidwayIsNeverWrittenThrough) {
  // The restore makes "a", then "a/b", then writes "a/b/planted.vbs": just before that write,
  // `swapped` goes and a link to `outside` takes its name.
  struct Case {
    const char* what;
    std::string swapped;
    bool movedAway;  // moved out of the destination, else removed
  } cases[] = {{"the folder removed, a link in its place", "a/b", false},
               {"the folder moved out of the destination, a link in its place", "a/b", true},
               {"the folder above it moved out, a link in its place", "a", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    const std::string drive = scratch / "drive";
    const std::string store = scratch / "store";
    const std::string area = scratch / "area";
    const std::string outside = area + "/outside";
    const std::string moved = area + "/moved";
    const std::string chosen = area + "/chosen";
    MakeFolder(drive);
    MakeFolder(drive + "/Recycler");
    MakeFolder(drive + "/Recycler/a");
    MakeFolder(drive + "/Recycler/a/b");
    WriteBytes(drive + "/Recycler/a/b/planted.vbs", "WScript.Echo 1");
    MakeFolder(area);
    MakeFolder(outside);
    MakeFolder(chosen);
    platform::linux_backend::LinuxHostFiles files;
    platform::linux_backend::LinuxSha256 sha;
    NoPlaces places;
    const StoreServices services{files, sha, places, store, [] { return 1700000000; }};
    FolderRoot root(drive);
    Keeper keeper(services);
    keeper.Keep(root, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);

    SwappingProgress progress([&] {
      for (const std::string& name : files.List(chosen)) {
        const std::string building = chosen + "/" + name;
        const std::string inBuilding = building + "/" + c.swapped;
        if (!name.starts_with(".restoring-") || !files.IsFolder(building + "/a/b")) continue;
        const bool gone = c.movedAway ? ::rename(inBuilding.c_str(), moved.c_str()) == 0
                                      : ::rmdir(inBuilding.c_str()) == 0;
        EXPECT_TRUE(gone);
        EXPECT_EQ(::symlink(outside.c_str(), inBuilding.c_str()), 0);
        return true;
      }
      return false;
    });
    const auto before = SnapshotTree(outside);
    KeptStore kept(services);
    try {
      kept.Restore(keeper.LastId(), chosen, &progress);
      ADD_FAILURE() << "restored through the link";
    } catch (const platform::PlatformError& e) {
      EXPECT_THAT(e.what(), HasSubstr("could not be restored to " + chosen));
      const std::string folder = c.swapped.substr(c.swapped.rfind('/') + 1);
      EXPECT_THAT(e.what(),
                  HasSubstr("\"" + folder + "\" was moved or replaced by another program"));
      EXPECT_THAT(e.what(), HasSubstr("Nothing was restored."));
    }
    EXPECT_TRUE(progress.Swapped());
    EXPECT_EQ(Differences(before, SnapshotTree(outside)), "");
    EXPECT_FALSE(files.Exists(outside + "/planted.vbs"));
    EXPECT_FALSE(files.Exists(moved + "/planted.vbs"));
    EXPECT_FALSE(files.Exists(moved + "/b/planted.vbs"));
    // The half-built entry is gone, the link with it, and what it pointed at stays.
    EXPECT_TRUE(files.List(chosen).empty());
    EXPECT_TRUE(files.IsFolder(outside));
  }
}

}  // namespace
}  // namespace dw::keep
