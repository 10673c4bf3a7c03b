// What guards the store: manifests that were tampered with, manifests that cannot be read, two
// programs keeping at the same moment and a drive pulled while its entry is being copied.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "keep/manifest.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/tree_snapshot.h"
#include "platform/platform_error.h"

namespace dw::keep {
namespace {

using dw::testing::Differences;
using dw::testing::FolderRoot;
using dw::testing::MakeFolder;
using dw::testing::ReadBytes;
using dw::testing::ScratchFolder;
using dw::testing::SnapshotTree;
using dw::testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class NoPlaces : public platform::DrivePlaces {
 public:
  std::optional<platform::DrivePlace> Find(const std::string&) override { return std::nullopt; }
};

// The host's files, with a hook that runs just before a rename: another program's moment.
class HookedFiles : public platform::linux_backend::LinuxHostFiles {
 public:
  std::function<void(const std::string& to)> beforeRename;
  void Rename(const std::string& from, const std::string& to) override {
    if (beforeRename) {
      const auto hook = std::move(beforeRename);
      beforeRename = nullptr;
      hook(to);
    }
    LinuxHostFiles::Rename(from, to);
  }
};

class KeptStoreGuardTest : public ::testing::Test {
 protected:
  KeptStoreGuardTest() {
    MakeFolder(drive);
    MakeFolder(area);
    MakeFolder(area + "/a");
    MakeFolder(area + "/a/b");
    MakeFolder(chosen);
  }

  StoreServices Services() {
    return {files, sha, places, store, [] { return 1700000000; }};
  }

  std::string Keep(const std::string& name, const std::string& content) {
    WriteBytes(drive + "/" + name, content);
    Keeper keeper(Services());
    keeper.Keep(root, "E:", name, "E:\\" + name, false, scan::KeptKind::kRuled);
    return keeper.LastId();
  }

  ScratchFolder scratch;
  std::string drive = scratch / "drive";
  std::string store = scratch / "store";
  // Restores go three folders deep into `area`, so a name that climbs out lands where the
  // snapshot of `area` sees it.
  std::string area = scratch / "area";
  std::string chosen = area + "/a/b/chosen";
  FolderRoot root{drive};
  HookedFiles files;
  platform::linux_backend::LinuxSha256 sha;
  NoPlaces places;
};

// A manifest edited by hand may name places outside the entry being built. Each one here
// points at real, intact content, so only the name check stands between it and a write.
TEST_F(KeptStoreGuardTest, ATamperedManifestIsRefusedBeforeAnythingIsWritten) {
  const std::string id = Keep("worm.exe", "MZ worm body");
  const Manifest good = ParseManifest(ReadBytes(store + "/" + id + "/manifest.json"));
  const ManifestItem& file = good.items.front();
  const auto fileItem = [&](const std::string& path, const std::string& content) {
    return R"({"kind":"file","path":")" + path + R"(","size":)" + std::to_string(file.size) +
           R"(,"sha256":")" + file.sha256 + R"(","content":")" + content + R"("})";
  };
  const auto manifest = [&](const std::string& name, const std::string& items) {
    return R"({"format":1,"keptTime":1700000000,"drive":"E:","drivePath":"E:\\x","name":")" + name +
           R"(","isFolder":true,"attributes":16,"size":12,"items":[)" + items + "]}";
  };
  const std::string folder = R"({"kind":"folder","path":""})";
  const std::string content = file.content;
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"name ..", manifest("..", fileItem("", content))},
      {"name climbing out", manifest("../../escaped.exe", fileItem("", content))},
      {"name with a separator", manifest("a/../../x.exe", fileItem("", content))},
      {"absolute name", manifest(area + "/abs.exe", fileItem("", content))},
      {"empty name", manifest("", fileItem("", content))},
      {"item path climbing out",
       manifest("Recycler", folder + "," + fileItem("../../../escaped.exe", content))},
      {"item path through ..",
       manifest("Recycler", folder + "," + fileItem("a/../../../x", content))},
      {"absolute item path", manifest("Recycler", folder + "," + fileItem("/abs.exe", content))},
      {"first item not the entry", manifest("Recycler", fileItem("inner.exe", content))},
      {"no items", manifest("Recycler", "")},
      {"content in another entry", manifest("worm.exe", fileItem("", "../" + id + "/" + content))},
      // The folders that held the entry on its drive, which a restore to its place goes into.
      {"folder climbing out",
       "{\"folder\":\"../..\"," + manifest("worm.exe", fileItem("", content)).substr(1)},
      {"folder by an absolute path",
       "{\"folder\":\"" + area + "\"," + manifest("worm.exe", fileItem("", content)).substr(1)},
      {"folder with an empty part",
       "{\"folder\":\"a//b\"," + manifest("worm.exe", fileItem("", content)).substr(1)},
      {"content by an absolute path",
       manifest("worm.exe", fileItem("", store + "/" + id + "/" + content))},
      // A link made first, then a file written through it.
      {"item under a link",
       manifest("Recycler", folder + R"(,{"kind":"link","path":"evil","target":")" + area +
                                R"("},)" + fileItem("evil/planted.vbs", content))},
      {"item under a link deeper down",
       manifest("Recycler", folder + R"(,{"kind":"folder","path":"a"},)" +
                                R"({"kind":"link","path":"a/evil","target":"../../.."},)" +
                                fileItem("a/evil/planted.vbs", content))},
      {"item under a file", manifest("Recycler", folder + "," + fileItem("f", content) + "," +
                                                     fileItem("f/planted.vbs", content))},
      {"item in a folder never made",
       manifest("Recycler", folder + "," + fileItem("none/x.vbs", content))},
      {"a path given twice",
       manifest("Recycler", folder + "," + fileItem("x", content) + "," + fileItem("x", content))},
  };
  const auto before = SnapshotTree(area);
  int next = 100;
  for (const Case& c : cases) {
    const std::string tampered = std::to_string(next++);
    MakeFolder(store + "/" + tampered);
    WriteBytes(store + "/" + tampered + "/manifest.json", c.text);
    WriteBytes(store + "/" + tampered + "/" + content, ReadBytes(store + "/" + id + "/" + content));
    KeptStore kept(Services());
    try {
      kept.Restore(tampered, chosen);
      ADD_FAILURE() << c.what << ": restored";
    } catch (const platform::PlatformError& e) {
      EXPECT_THAT(e.what(), HasSubstr("cannot be restored")) << c.what;
    }
    EXPECT_EQ(Differences(before, SnapshotTree(area)), "") << c.what;
  }
}

// A "\\" or ":" is an ordinary character of a Linux name: such a name is restored as the one name
// it is, inside the chosen folder, and nothing lands anywhere else.
TEST_F(KeptStoreGuardTest, ANameThatOnlyLooksLikeAPathIsRestoredAsOneName) {
  const std::string id = Keep("worm.exe", "MZ worm body");
  const Manifest good = ParseManifest(ReadBytes(store + "/" + id + "/manifest.json"));
  const ManifestItem& file = good.items.front();
  const std::string fileItem = R"({"kind":"file","path":"..\\..\\x.exe","size":)" +
                               std::to_string(file.size) + R"(,"sha256":")" + file.sha256 +
                               R"(","content":")" + file.content + R"("})";
  const auto manifest = [&](const std::string& name, const std::string& items) {
    return R"({"format":1,"keptTime":1700000000,"drive":"E:","drivePath":"E:\\x","name":")" + name +
           R"(","isFolder":true,"attributes":16,"size":12,"items":[)" + items + "]}";
  };
  const std::string entry = R"({"kind":"file","path":"","size":)" + std::to_string(file.size) +
                            R"(,"sha256":")" + file.sha256 + R"(","content":")" + file.content +
                            R"("})";
  struct Case {
    std::string name, text, inside;
  } cases[] = {
      {"..\\..\\x.exe", manifest("..\\\\..\\\\x.exe", entry), ""},
      {"C:x.exe", manifest("C:x.exe", entry), ""},
      {"Recycler", manifest("Recycler", R"({"kind":"folder","path":""},)" + fileItem),
       "/..\\..\\x.exe"},
  };
  const auto before = SnapshotTree(area);
  int next = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tampered = std::to_string(next++);
    MakeFolder(store + "/" + tampered);
    WriteBytes(store + "/" + tampered + "/manifest.json", c.text);
    WriteBytes(store + "/" + tampered + "/" + file.content,
               ReadBytes(store + "/" + id + "/" + file.content));
    KeptStore kept(Services());
    EXPECT_EQ(kept.Restore(tampered, chosen), RestoreOutcome::kRestored);
    EXPECT_EQ(kept.RestoreNote(), "");
    EXPECT_EQ(ReadBytes(chosen + "/" + c.name + c.inside), "MZ worm body");
    EXPECT_EQ(files.List(chosen), std::vector<std::string>{c.name});
    dw::testing::RemoveAll(chosen + "/" + c.name);
    // Only the chosen folder's own time moved.
    EXPECT_THAT(Differences(before, SnapshotTree(area)),
                ::testing::AnyOf("", ::testing::MatchesRegex("'/a/b/chosen': mtime [^\n]*\n")));
  }
}

// A manifest nobody can read still shows in the list, so that it can be seen and forgotten.
TEST_F(KeptStoreGuardTest, AnUnreadableManifestIsListedAndCanBeForgotten) {
  const std::string good = Keep("worm.exe", "MZ");
  MakeFolder(store + "/7");
  WriteBytes(store + "/7/manifest.json", "{\"format\":1,\"keptTime\":");
  MakeFolder(store + "/8");  // no manifest at all

  KeptStore kept(Services());
  const auto items = kept.List();
  ASSERT_EQ(items.size(), 3u);
  std::map<std::string, std::string> shown;
  for (const KeptItem& item : items) shown[item.id] = item.drivePath;
  EXPECT_EQ(shown[good], "E:\\worm.exe");
  EXPECT_THAT(shown["7"], StartsWith("(cannot be read: "));
  EXPECT_THAT(shown["8"], StartsWith("(cannot be read: "));
  EXPECT_THROW(kept.Restore("7", chosen), platform::PlatformError);

  kept.Forget("7");
  kept.Forget("8");
  ASSERT_EQ(kept.List().size(), 1u);
  EXPECT_EQ(kept.List()[0].id, good);
  EXPECT_FALSE(files.Exists(store + "/7"));
  EXPECT_FALSE(files.Exists(store + "/8"));
}

// Another program takes the id this one was about to rename its entry to: this one takes the
// next, and both entries stay whole.
TEST_F(KeptStoreGuardTest, TwoProgramsKeepingAtOnceEachGetAnIdOfTheirOwn) {
  WriteBytes(drive + "/mine.exe", "this program's entry");
  WriteBytes(drive + "/theirs.exe", "the other program's entry");
  std::string theirId;
  files.beforeRename = [&](const std::string& to) {
    EXPECT_EQ(to, store + "/1");
    platform::linux_backend::LinuxHostFiles otherFiles;
    platform::linux_backend::LinuxSha256 otherSha;
    Keeper other({otherFiles, otherSha, places, store, [] { return 1700000000; }});
    other.Keep(root, "E:", "theirs.exe", "E:\\theirs.exe", false, scan::KeptKind::kRuled);
    theirId = other.LastId();
  };
  Keeper keeper(Services());
  keeper.Keep(root, "E:", "mine.exe", "E:\\mine.exe", false, scan::KeptKind::kRuled);
  EXPECT_EQ(theirId, "1");
  EXPECT_EQ(keeper.LastId(), "2");

  KeptStore kept(Services());
  ASSERT_EQ(kept.List().size(), 2u);
  EXPECT_EQ(kept.Restore("1", chosen), RestoreOutcome::kRestored);
  EXPECT_EQ(kept.Restore("2", chosen), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadBytes(chosen + "/theirs.exe"), "the other program's entry");
  EXPECT_EQ(ReadBytes(chosen + "/mine.exe"), "this program's entry");
}

// The drive goes while its entry is being copied: the walk fails midway, and the drive being
// gone is what the message says, with nothing left in the store.
class VanishingRoot : public FolderRoot {
 public:
  using FolderRoot::FolderRoot;
  int itemsBeforeVanishing = 2;

  void Walk(const std::string& name, platform::TreeVisitor& visitor) override {
    class Pulling : public platform::TreeVisitor {
     public:
      Pulling(VanishingRoot& drive, platform::TreeVisitor& inner) : drive_(drive), inner_(inner) {}
      void Visit(const platform::TreeItem& item, platform::ContentReader* content) override {
        if (drive_.itemsBeforeVanishing-- == 0) {
          drive_.present = false;
          throw platform::PlatformError("No such device");
        }
        inner_.Visit(item, content);
      }

     private:
      VanishingRoot& drive_;
      platform::TreeVisitor& inner_;
    } pulling(*this, visitor);
    FolderRoot::Walk(name, pulling);
  }
};

TEST_F(KeptStoreGuardTest, TheDriveVanishingDuringTheWalkSaysSo) {
  MakeFolder(drive + "/Recycler");
  WriteBytes(drive + "/Recycler/a.exe", "a");
  WriteBytes(drive + "/Recycler/b.exe", "b");
  WriteBytes(drive + "/Recycler/c.exe", "c");
  VanishingRoot vanishing(drive);
  // The keep measures the entry first (four items), then copies it: gone midway through the copy.
  vanishing.itemsBeforeVanishing = 4 + 2;
  Keeper keeper(Services());
  try {
    keeper.Keep(vanishing, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
    ADD_FAILURE() << "kept from a drive that is gone";
  } catch (const platform::PlatformError& e) {
    EXPECT_STREQ(e.what(), "The drive is no longer there.");
  }
  EXPECT_THAT(files.List(store), IsEmpty());
}

}  // namespace
}  // namespace dw::keep
