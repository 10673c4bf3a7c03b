// The Kept Items flow over the real store and the platform's own file calls: a worm's program
// kept from a stick that has since gone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fakes/fixed_clock.h"
#include "fakes/recording_kept_items_view.h"
#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "shell/kept_items_flow.h"

namespace dw::shell {
namespace {

namespace fs = std::filesystem;

// Finds no place for any drive asked about, so the store takes the stick as gone although its
// folder is still on the disk.
class NoDrives : public platform::DrivePlaces {
 public:
  std::optional<platform::DrivePlace> Find(const std::string&) override { return std::nullopt; }
};

TEST(KeptItemsFlowStoreTest, AGoneSticksWormProgramIsToldOfBeforeItIsAskedAbout) {
  // The process id keeps test runs going on side by side out of each other's folders.
  const std::string scratch =
      (fs::temp_directory_path() / ("dw-kept-flow-" + std::to_string(::getpid()))).string();
  const std::string drive = scratch + "/drive", rescued = scratch + "/rescued";
  fs::remove_all(scratch);
  fs::create_directories(drive);
  fs::create_directories(rescued);
  platform::linux_backend::LinuxHostFiles files;
  platform::linux_backend::LinuxSha256 sha;
  NoDrives places;
  std::int64_t now = 1'700'000'000;
  // Each reading is one second later than the last, so no two times the store takes are equal.
  const keep::StoreServices services{files, sha, places, scratch + "/Kept", [&] { return ++now; }};
  dw::testing::FolderRoot root{drive};
  dw::testing::WriteBytes(drive + "/x.vbe", "WScript.Echo 1");
  // The copy has to be taken while the file is still there; the removal follows. The payload kind
  // is what later brings up the worm's question.
  keep::Keeper(services).Keep(root, "E:", "x.vbe", "E:\\x.vbe", false,
                              scan::KeptKind::kWormPayload);
  root.RemoveFile("x.vbe");

  // The keeper above was a temporary, so this store finds the entry through the folder both were
  // given.
  keep::KeptStore store(services);
  fakes::FixedClock clock;
  fakes::RecordingKeptItemsView view;
  KeptItemsFlow flow(view, clock);
  flow.SetStore(&store);
  // Refreshing also selects the newest row, so the restore below has an entry to work on without a
  // choice being made.
  flow.Refresh();
  ASSERT_EQ(view.rows.size(), 1u);
  const std::string entry = drive + "/x.vbe";
  view.folders = {rescued};
  // Yes to restoring the worm's program, then No to forgetting the kept copy. Because of the No
  // the row stays in the list, now marked as restored.
  view.answers = {true, false};
  flow.RestoreSelected();
  EXPECT_THAT(
      view.seen,
      ::testing::ElementsAre(
          "tell: " + entry + " cannot go back to its place: the drive " + drive +
              " is not present.\n\nChoose a folder to restore it into.",
          "folder: Choose a folder to restore " + entry + " into",
          "warn: " + entry +
              " was removed as a worm's program; restoring it lets the worm start again from "
              "this drive. Restore it anyway?",
          "ask: " + entry + " was restored into " + rescued +
              ".\n\nForget the kept copy now? It is deleted for good and can no longer be "
              "restored."));
  // The content is read back from the chosen folder, so the check covers the bytes and not just
  // the messages.
  EXPECT_EQ(dw::testing::ReadBytes(rescued + "/x.vbe"), "WScript.Echo 1");
  EXPECT_EQ(view.rows[0].path, entry + " (restored)");
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace dw::shell
