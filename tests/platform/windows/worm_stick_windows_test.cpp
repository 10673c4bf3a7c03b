// The VBS shortcut worm's stick on a (Wine) removable drive, its attributes set through
// SetFileAttributesW as the worm sets them, scanned through the Windows backends with kept
// items: No changes nothing; Yes removes the worm, shows the owner's entries again, leaves what
// systems and owners made alone, and what it removed comes back from the kept items.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "fakes/worm_sticks.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/windows_file_system.h"
#include "platform/windows/windows_host_files.h"
#include "platform/windows/windows_kept_places.h"
#include "platform/windows/windows_sha256.h"
#include "removable_drive.h"
#include "scan/drive_scan.h"

namespace dw::platform::windows {
namespace {

using fakes::StickRole;
using fakes::StickTree;
using platform::Answer;
using namespace testing;

// The attribute bits a stick's tree is compared by: read-only, hidden, system, folder, archive.
constexpr std::uint32_t kCompared = 0x37;

// Stick entries are written with "/", so both parts are joined and every "/" becomes "\": "R:" and
// "a/b" give "R:\a\b".
std::string WindowsPath(const std::string& folder, const std::string& path) {
  std::string at = folder + "\\" + path;
  for (char& c : at) c = c == '/' ? '\\' : c;
  return at;
}

// Every entry below `folder`, read with plain Win32 calls.
void Walk(const std::string& folder, const std::string& prefix, bool attributes, StickTree& tree) {
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &data);
  // A folder that cannot be listed adds nothing to the tree, just as an empty one would, so
  // callers that need entries have to check the size.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = WideToUtf8(data.cFileName);
    // Following "." or ".." would send the recursion back into the same folder or its parent
    // without end.
    if (name == "." || name == "..") continue;
    // Keys are relative to the folder the walk began at and use "/", as the stick's own entries
    // do, so trees read from different places can be compared.
    const std::string path = prefix.empty() ? name : prefix + "/" + name;
    fakes::TreeNode node;
    node.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The mask drops other bits: FILE_ATTRIBUTE_NORMAL (0x80) reads as 0 here. Without
    // `attributes` the node keeps its default word.
    if (attributes) node.attributes = data.dwFileAttributes & kCompared;
    if (!node.isFolder) node.bytes = RawBytes(folder + "\\" + name);
    tree[path] = node;
    if (node.isFolder) Walk(folder + "\\" + name, path, attributes, tree);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

StickTree TreeOf(const std::string& folder, bool attributes) {
  StickTree tree;
  Walk(folder, "", attributes, tree);
  return tree;
}

class WormStickWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyDriveUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    EmptyDrive();
    // The process id keeps concurrent runs apart, and remove_all clears what an earlier process
    // with the same id may have left.
    const auto base = std::filesystem::temp_directory_path() /
                      ("dw-worm-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base / "chosen");
    scratch = base.string();
    // Set before KeptStoreFolder() is called, so that the store's path is worked out with the
    // scratch folder as LOCALAPPDATA.
    SetEnvironmentVariableW(L"LOCALAPPDATA", (base / "local").wstring().c_str());
    store = KeptStoreFolder();
  }
  void TearDown() override {
    EmptyDrive();
    // TearDown also runs after SetUp has skipped, when scratch is still empty and there is no
    // folder to delete.
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
  }

  // Used both by the scan's keeper and by the test body, so what is restored comes from the same
  // store folder the scan kept it in.
  keep::StoreServices Services() { return {files, sha, places, store, {}}; }

  // Entries first, then every attribute word, as writing into a folder may touch its word.
  void Plant(const fakes::WormStick& stick) {
    for (const fakes::StickEntry& e : stick.entries) {
      const std::string path = WindowsPath(kDrive, e.path);
      if (e.isFolder) {
        MakeFolder(path);
      } else {
        MakeFile(path, 0, e.bytes);
      }
    }
    for (const fakes::StickEntry& e : stick.entries) {
      // SetFileAttributesW takes "no attributes" as FILE_ATTRIBUTE_NORMAL, which has to stand
      // alone; Walk masks it back to 0.
      const std::uint32_t value = e.attributes == 0 ? FILE_ATTRIBUTE_NORMAL : e.attributes;
      ASSERT_TRUE(SetFileAttributesW(Utf8ToWide(WindowsPath(kDrive, e.path)).c_str(), value))
          << e.path;
    }
  }

  // Every question of the scan gets the same answer. The dialogs are replaced first, so counts and
  // messages belong to this scan alone, while caption and list carry over from the one before.
  void Scan(Answer answer) {
    dialogs = fakes::RecordingDialogs();
    dialogs.whenScriptEnds = answer;
    // The services hold only a pointer to the keeper, so it must live until StartScanning returns.
    keep::Keeper keeper(Services());
    scan::ScanServices services{fs, dialogs, clock, scratch + "\\scan.log"};
    services.keeper = &keeper;
    services.digest = &scanDigest;
    scan::StartScanning(services, caption, list, kDrive);
  }

  std::string scratch, store;
  WindowsFileSystem fs;
  WindowsHostFiles files;
  WindowsSha256 sha;
  // Kept apart from `sha`, so the scan's digest and the keeper's never share one object.
  WindowsSha256 scanDigest;
  WindowsDrivePlaces places;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList list;
};

TEST_F(WormStickWindowsTest, NoChangesNothingAndYesRemovesOnlyTheWormRestorably) {
  const fakes::WormStick stick = fakes::WormStickNamed("vbs");
  Plant(stick);
  const StickTree before = TreeOf(kDrive, true);
  // Shows that the whole stick was planted and read back; otherwise two equally incomplete trees
  // could pass as unchanged.
  ASSERT_EQ(before.size(), stick.entries.size());

  Scan(Answer::kNo);
  EXPECT_EQ(TreeOf(kDrive, true), before);
  EXPECT_TRUE(dialogs.Reports().empty()) << dialogs.Reports()[0].text;
  EXPECT_EQ(dialogs.Questions().size(), 7u);
  // With nothing removed, not even the store's folder may have been created.
  EXPECT_FALSE(std::filesystem::exists(store));

  Scan(Answer::kYes);
  EXPECT_TRUE(dialogs.Reports().empty()) << dialogs.Reports()[0].text;
  EXPECT_EQ(TreeOf(kDrive, true), fakes::TreeAfterYes(before, stick));
  ASSERT_FALSE(dialogs.Messages().empty());
  EXPECT_EQ(dialogs.Messages().back().text, "3 hidden items are visible again.");
  EXPECT_EQ(caption.text, "Virus Removed Successfully");

  // The scan's keeper is gone by now, so this second store object has to find the items through
  // the folder alone.
  keep::KeptStore kept(Services());
  std::set<std::string> keptNames;
  const std::string chosen = scratch + "\\chosen";
  for (const keep::KeptItem& item : kept.List()) {
    // The text after the last "\": "R:\x.vbs" gives "x.vbs".
    const std::string name = item.drivePath.substr(item.drivePath.rfind('\\') + 1);
    keptNames.insert(name);
    EXPECT_EQ(kept.Restore(item.id, chosen), keep::RestoreOutcome::kRestored) << name;
    EXPECT_EQ(fakes::ContentAt(TreeOf(chosen, false), name), fakes::ContentAt(before, name))
        << name;
  }
  const std::vector<std::string> worm = stick.RootNames(StickRole::kWorm);
  // Equal sets mean that each worm entry in the stick's root was kept and nothing of the owner's
  // was.
  EXPECT_EQ(keptNames, std::set<std::string>(worm.begin(), worm.end()));
}

}  // namespace
}  // namespace dw::platform::windows
