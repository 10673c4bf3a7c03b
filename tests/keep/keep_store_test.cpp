/*
 * Drives Keeper and KeptStore through real files on disk: an entry on a folder posing as drive E:
 * is copied into the store, usually removed from the drive, and then restored, listed or
 * forgotten. Success is judged by comparing tree snapshots and raw bytes, failure by the
 * PlatformError text together with what is left in the store and on the drive. Failures come from
 * the fake root's switches, tiny mounted file systems or altered copies. The store's path is
 * handed over when Services() is called, so a test that moves the store does it before building
 * its Keeper. The last test checks the manifest's JSON without touching the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "keep/keep_store_fixture.h"
#include "keep/manifest.h"
#include "keep/restored_tree.h"
#include "platform/linux/ext4_image.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/tree_snapshot.h"

namespace dw::keep {
namespace {

using dw::testing::Differences;
using dw::testing::FolderRoot;
using dw::testing::MakeFolder;
using dw::testing::MakeLink;
using dw::testing::ReadBytes;
using dw::testing::ScratchFolder;
using dw::testing::SnapshotTree;
using dw::testing::Touched;
using dw::testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Follows one folder through its whole life: planted, kept, removed, inspected inside the store,
// listed, restored to its own drive and finally forgotten.
TEST_F(KeepStoreTest, AFolderTreeIsKeptInertAndRestoredByteForByte) {
  PlantRecycler();
  // The root reports the attributes from this map and no xattr is written on the drive, so the
  // snapshot taken next does not contain them.
  root.attributes["Recycler"] = 22;
  const auto before = SnapshotTree(drive + "/Recycler");
  std::map<std::string, std::string> originals;
  // The empty file is left out because it has no bytes to compare; the loop over the manifest
  // still counts it and checks its mode.
  for (const std::string path : {"worm.exe", "S-1-5-21/Desktop.ini", "caf\xe9.txt"}) {
    originals[path] = ReadBytes(drive + "/Recycler/" + path);
  }
  const std::string id = KeepAndRemove("Recycler", true);
  EXPECT_EQ(id, "1");
  EXPECT_FALSE(files.Exists(drive + "/Recycler"));
  EXPECT_THAT(StoreNames(), ::testing::ElementsAre("1"));

  // Stored bytes differ from the originals and nothing in the store can be run.
  const std::string entry = store + "/1";
  const Manifest manifest = ParseManifest(ReadBytes(entry + "/manifest.json"));
  int filesSeen = 0;
  for (const ManifestItem& item : manifest.items) {
    if (item.kind != ManifestItem::Kind::kFile) continue;
    ++filesSeen;
    struct stat st {};
    ASSERT_EQ(::stat((entry + "/" + item.content).c_str(), &st), 0);
    // Mode 0600 has no execute bit for anyone, so the stored worm.exe cannot be started by its
    // path.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << item.path;
    if (originals.count(item.path) != 0) {
      const std::string stored = ReadBytes(entry + "/" + item.content);
      const std::string& original = originals[item.path];
      ASSERT_EQ(stored.size(), original.size()) << item.path;
      for (std::size_t i = 0; i < stored.size(); ++i) {
        // Each position has to differ, not just the file as a whole: one byte stored as it was,
        // such as the M that opens worm.exe, fails the test.
        ASSERT_NE(stored[i], original[i]) << item.path << " byte " << i;
      }
    }
  }
  // worm.exe, Desktop.ini, zero and the latin-1 name make four. Folders and the link have manifest
  // items of another kind and were skipped above.
  EXPECT_EQ(filesSeen, 4);
  for (const std::string& name : files.List(entry)) {
    // Original names must not show up in the store either: a content file is named by digits
    // alone, and only the manifest ties it to its path.
    EXPECT_TRUE(name == "manifest.json" ||
                name.find_first_not_of("0123456789") == std::string::npos)
        << name;
  }
  EXPECT_EQ(manifest.item.drive, "E:");
  EXPECT_EQ(manifest.item.label, "KINGSTON");
  EXPECT_EQ(manifest.item.location, drive);
  EXPECT_EQ(manifest.item.drivePath, "E:\\Recycler");
  EXPECT_EQ(manifest.item.attributes, 22u);
  // In planting terms: worm.exe has a 6-byte head and 200000 filler bytes, Desktop.ini has 19
  // bytes and the latin-1 file 12. The empty file, the folders and the link add nothing.
  EXPECT_EQ(manifest.item.size, 6 + 200000 + 19 + 12);

  KeptStore kept(Services());
  const auto list = kept.List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, "1");
  EXPECT_TRUE(list[0].isFolder);
  // With no folder given, the item goes back to where it came from, which the store finds through
  // the drive places the fixture set up for E:.
  EXPECT_EQ(kept.Restore("1", std::nullopt), RestoreOutcome::kRestored);
  const auto after = SnapshotTree(drive + "/Recycler");
  // It comes back hidden and system, as it was kept (the drive told them, not an xattr).
  auto expected = AsRestored(before, after, "");
  // The same value as the 22 given to the root, written in hexadecimal: 16 + 6 = 22.
  expected[""].xattrs["user.DOSATTRIB"] = "0x16";
  EXPECT_EQ(Differences(expected, after), "");
  // Restoring leaves the kept copy; only Forget deletes it.
  EXPECT_EQ(kept.List().size(), 1u);
  kept.Forget("1");
  EXPECT_THAT(kept.List(), IsEmpty());
  EXPECT_THAT(StoreNames(), IsEmpty());
}

// The fixture's clock returns a higher number on each call, so two keeps made within one real
// second still do not share a time.
TEST_F(KeepStoreTest, ListsNewestFirstAndRefusesUnknownIds) {
  WriteBytes(drive + "/a.txt", "a");
  WriteBytes(drive + "/b.txt", "bb");
  KeepAndRemove("a.txt", false);
  KeepAndRemove("b.txt", false);
  KeptStore kept(Services());
  const auto list = kept.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].drivePath, "E:\\b.txt");
  EXPECT_EQ(list[0].size, 2);
  EXPECT_EQ(list[1].drivePath, "E:\\a.txt");
  // An id must match a listed entry exactly. 3 was not given out yet, 01 equals 1 only as a
  // number, and the ones with dots would lead out of the entry or the store if joined to its path
  // unchecked.
  for (const std::string id : {"3", "../1", "", "01", "1/.."}) {
    try {
      kept.Forget(id);
      ADD_FAILURE() << id;
    } catch (const platform::PlatformError& e) {
      EXPECT_THAT(e.what(), HasSubstr("No kept item has the id")) << id;
    }
  }
  // The refused calls must not have deleted anything, even where the id resembles that of a real
  // entry.
  EXPECT_EQ(kept.List().size(), 2u);
}

TEST_F(KeepStoreTest, RestoreAsksForAFolderWhenTheNameIsTakenOrTheDriveAbsent) {
  WriteBytes(drive + "/autorun.inf", "[autorun]\r\nopen=x.exe\r\n");
  KeepAndRemove("autorun.inf", false);
  // One KeptStore serves the whole test while the drive places change under it, so Restore has to
  // look the drive up anew on each call.
  KeptStore kept(Services());

  WriteBytes(drive + "/autorun.inf", "new one");
  // On the original drive a taken name is an ordinary outcome, returned so that the caller can ask
  // for a folder; in a chosen folder, further down, it is an exception.
  EXPECT_EQ(kept.Restore("1", std::nullopt), RestoreOutcome::kNameTaken);
  EXPECT_EQ(ReadBytes(drive + "/autorun.inf"), "new one");
  ::unlink((drive + "/autorun.inf").c_str());

  // The letter and the location stay the same, so the label is the only thing that tells the two
  // sticks apart.
  places.places["E:"].label = "OTHER";  // another stick now has the letter
  EXPECT_EQ(kept.Restore("1", std::nullopt), RestoreOutcome::kDriveAbsent);
  places.places.clear();  // no drive E: at all
  EXPECT_EQ(kept.Restore("1", std::nullopt), RestoreOutcome::kDriveAbsent);
  // The folder behind E: still exists on disk, so a restore that ignored the failed lookup could
  // have written here.
  EXPECT_FALSE(files.Exists(drive + "/autorun.inf"));

  const std::string chosen = scratch / "chosen";
  MakeFolder(chosen);
  EXPECT_EQ(kept.Restore("1", chosen), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadBytes(chosen + "/autorun.inf"), "[autorun]\r\nopen=x.exe\r\n");
  EXPECT_EQ(kept.LastRestoredPath(), chosen + "/autorun.inf");

  // A chosen folder that already holds the name: refused, nothing touched.
  WriteBytes(chosen + "/autorun.inf", "mine");
  try {
    kept.Restore("1", chosen);
    ADD_FAILURE();
  } catch (const platform::PlatformError& e) {
    EXPECT_THAT(e.what(), HasSubstr("already exists"));
  }
  EXPECT_EQ(ReadBytes(chosen + "/autorun.inf"), "mine");
  // A count of one also rules out a partial copy left beside the owner's file under another name.
  EXPECT_EQ(files.List(chosen).size(), 1u);
  EXPECT_THROW(kept.Restore("1", scratch / "missing"), platform::PlatformError);
}

TEST_F(KeepStoreTest, ADamagedCopyIsRefusedAndNothingIsHalfWritten) {
  PlantRecycler();
  KeepAndRemove("Recycler", true);
  // Stored files have numbers for names, so the manifest is needed to find which of them holds
  // Desktop.ini.
  const Manifest manifest = ParseManifest(ReadBytes(store + "/1/manifest.json"));
  std::string damagedName;
  for (const auto& item : manifest.items) {
    if (item.path == "S-1-5-21/Desktop.ini") damagedName = item.content;
  }
  ASSERT_FALSE(damagedName.empty());
  std::string bytes = ReadBytes(store + "/1/" + damagedName);
  // Flipping one bit keeps the length as it was, so a size check would miss it and only the hash
  // can tell.
  bytes[3] = static_cast<char>(bytes[3] ^ 1);
  ::unlink((store + "/1/" + damagedName).c_str());
  WriteBytes(store + "/1/" + damagedName, bytes);

  KeptStore kept(Services());
  const std::string chosen = scratch / "chosen";
  MakeFolder(chosen);
  // Runs once for the original drive and once for the chosen folder; both ways must check the copy
  // before anything stays in place.
  for (const auto& folder : {std::optional<std::string>(), std::optional<std::string>(chosen)}) {
    try {
      kept.Restore("1", folder);
      ADD_FAILURE();
    } catch (const platform::PlatformError& e) {
      EXPECT_THAT(e.what(), HasSubstr("S-1-5-21/Desktop.ini\" does not match its recorded hash"));
      EXPECT_THAT(e.what(), HasSubstr("Nothing was restored."));
    }
  }
  // Recycler was the drive's only entry and has been removed, so anything listed here would come
  // from the refused restore.
  EXPECT_THAT(files.List(drive), IsEmpty());
  EXPECT_THAT(files.List(chosen), IsEmpty());

  // A stored file cut short is refused the same way.
  const std::string worm = [&] {
    for (const auto& item : manifest.items) {
      if (item.path == "worm.exe") return item.content;
    }
    return std::string();
  }();
  ::truncate((store + "/1/" + worm).c_str(), 10);
  EXPECT_THROW(kept.Restore("1", chosen), platform::PlatformError);
  EXPECT_THAT(files.List(chosen), IsEmpty());
}

TEST_F(KeepStoreTest, ACopyThatCannotBeMadeLeavesNothingInTheStore) {
  PlantRecycler();
  root.failingFile = "worm.exe";
  Keeper keeper(Services());
  try {
    // Keep is called directly, without the fixture's removal step, so the entry should still be on
    // the drive at the end.
    keeper.Keep(root, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
    ADD_FAILURE();
  } catch (const platform::PlatformError& e) {
    EXPECT_STREQ(e.what(), "\"worm.exe\" could not be read for the copy: Input/output error.");
  }
  EXPECT_THAT(StoreNames(), IsEmpty());

  // Clears the read error first, so that the second failure can only come from the missing drive.
  // The same Keeper is used again and must not be upset by its first failure.
  root.failingFile.clear();
  root.present = false;
  try {
    keeper.Keep(root, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
    ADD_FAILURE();
  } catch (const platform::PlatformError& e) {
    EXPECT_STREQ(e.what(), "The drive is no longer there.");
  }
  EXPECT_THAT(StoreNames(), IsEmpty());
  EXPECT_TRUE(files.IsFolder(drive + "/Recycler"));
}

TEST_F(KeepStoreTest, AStoreThatCannotBeWrittenSaysWhere) {
  WriteBytes(drive + "/x.exe", "x");
  // The store's path is store/Kept, and a plain file now sits where its parent folder belongs.
  // Unlike missing write permission, this stops root as well.
  WriteBytes(scratch / "store", "a file where the store's folder would go");
  Keeper keeper(Services());
  try {
    keeper.Keep(root, "E:", "x.exe", "E:\\x.exe", false, scan::KeptKind::kRuled);
    ADD_FAILURE();
  } catch (const platform::PlatformError& e) {
    EXPECT_THAT(e.what(), HasSubstr("The store of kept items at " + store + " cannot be written"));
  }
  EXPECT_TRUE(files.Exists(drive + "/x.exe"));
}

// The store on a tiny file system that fills up part-way through a copy: the files grew after
// they were measured, or another program filled the disk meanwhile.
TEST_F(KeepStoreTest, AFullStoreStopsTheCopyAndLeavesNoPart) {
  const std::string small = scratch / "small";
  MakeFolder(small);
  const dw::testing::TmpfsMount mounted(small, "256k");
  if (!mounted.Mounted()) GTEST_SKIP() << mounted.Error();
  store = small + "/Kept";
  MakeFolder(drive + "/Recycler");
  // Eight parts of 64 KB make 512 KB against a disk of 256 KB, so space runs out after some parts
  // were already written.
  for (int i = 0; i < 8; ++i) {
    WriteBytes(drive + "/Recycler/part" + std::to_string(i), std::string(64 * 1024, 'q'));
  }
  // With sizes unknown, the copy is not refused for lack of space before it begins.
  root.sizesUnknown = true;
  Keeper keeper(Services());
  std::string message;
  try {
    keeper.Keep(root, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
  } catch (const platform::PlatformError& e) {
    message = e.what();
  }
  // Listed while the tmpfs is still mounted. If Keep had not thrown, message would be empty and
  // the next check would fail.
  const auto left = files.List(store);
  EXPECT_THAT(message, HasSubstr("The copy could not be written to " + store));
  EXPECT_THAT(left, IsEmpty());
  EXPECT_EQ(files.List(drive + "/Recycler").size(), 8u);
}

// A store whose disk takes the writes into the cache but cannot write them out: an ext4 image
// bigger than the tiny tmpfs holding it. The copy only looks kept until it is flushed, so the
// entry must stay on the drive and the store must hold no entry that seems whole.
TEST_F(KeepStoreTest, ACopyTheDiskCannotTakeStopsTheRemoval) {
  if (const std::string reason = dw::testing::Ext4Image::SkipReason(); !reason.empty()) {
    GTEST_SKIP() << reason;
  }
  const std::string backing = scratch / "backing";
  const std::string disk = scratch / "disk";
  MakeFolder(backing);
  MakeFolder(disk);
  const dw::testing::TmpfsMount backingDisk(backing, "3m");
  if (!backingDisk.Mounted()) GTEST_SKIP() << backingDisk.Error();
  std::string message;
  std::vector<std::string> left;
  {
    // Declared after backingDisk and in an inner block, so the image is destroyed before the tmpfs
    // that holds it. The results are kept in variables outside the block for the checks that
    // follow.
    dw::testing::Ext4Image image(backing);
    if (!image.MountOn(disk)) GTEST_SKIP() << image.Error();
    store = disk + "/Kept";
    std::mt19937 random(7);
    // 6 MB of data cannot be written out to an image whose backing has room for 3 MB.
    std::string bytes(6 * 1024 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    WriteBytes(drive + "/thesis.docx", bytes);
    Keeper keeper(Services());
    try {
      keeper.Keep(root, "E:", "thesis.docx", "E:\\thesis.docx", false, scan::KeptKind::kRuled);
    } catch (const platform::PlatformError& e) {
      message = e.what();
    }
    try {
      left = files.List(store);
    } catch (const std::exception&) {
      // A disk that failed may refuse to be read as well: nothing there seems whole either.
    }
  }
  EXPECT_THAT(message, HasSubstr("The copy could not be written to " + store));
  for (const std::string& name : left) {
    // A finished entry has a name of digits only, as in the first test. Remains under another kind
    // of name are accepted, since they do not pass for a kept item.
    EXPECT_FALSE(std::all_of(name.begin(), name.end(), ::isdigit)) << name << " seems kept";
  }
  EXPECT_TRUE(files.Exists(drive + "/thesis.docx"));
}

// Random roots and random answers: every entry answered Yes is gone and comes back byte for
// byte; every other entry is left as it was.
TEST_F(KeepStoreTest, RandomRootsRestoreExactly) {
  // The fixed seed gives the same trees and choices on every run, so a failing round can be
  // repeated.
  std::mt19937 random(20261213);
  for (int round = 0; round < 6; ++round) {
    dw::testing::RemoveAll(drive);
    // Restoring leaves the copy in the store, so without this the entries of earlier rounds would
    // add to the count checked against idOf.
    dw::testing::RemoveAll(scratch / "store");
    MakeFolder(drive);
    const int entries = 3 + static_cast<int>(random() % 5);
    // A std::function, because the lambda calls itself by name. Depth starts at 1 inside a root
    // folder, and at depth 3 the folder case falls through to a file, which bounds the recursion.
    // A count of 0 gives an empty folder.
    std::function<void(const std::string&, int)> plant = [&](const std::string& at, int depth) {
      const int count = static_cast<int>(random() % 5);
      for (int i = 0; i < count; ++i) {
        // About one name in three ends in a control character, which must survive the trip through
        // the manifest.
        const std::string name = at + "/n" + std::to_string(i) + (random() % 3 == 0 ? "\x01" : "");
        switch (random() % 4) {
          case 0:
            if (depth < 3) {
              MakeFolder(name);
              plant(name, depth + 1);
              break;
            }
            [[fallthrough]];
          case 1:
          case 2: {
            std::string bytes(random() % 70000, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            WriteBytes(name, bytes);
            break;
          }
          default:
            // Planted names start with n or e, so the target does not exist: the link has to be
            // kept as a link, as following it would fail.
            MakeLink("target" + std::to_string(random() % 9), name);
        }
      }
    };
    std::vector<std::pair<std::string, bool>> roots;
    for (int i = 0; i < entries; ++i) {
      const std::string name = "e" + std::to_string(i);
      const bool folder = random() % 2 == 0;
      if (folder) {
        MakeFolder(drive + "/" + name);
        plant(drive + "/" + name, 1);
      } else {
        WriteBytes(drive + "/" + name, std::string(random() % 5000, 'z'));
      }
      roots.emplace_back(name, folder);
    }
    const auto before = SnapshotTree(drive);
    std::map<std::string, std::string> idOf;
    for (const auto& [name, folder] : roots) {
      if (random() % 2 == 0) idOf[name] = KeepAndRemove(name, folder);
    }
    for (const auto& [name, folder] : roots) {
      // Checks both directions: a kept entry is gone, and one that was not chosen is still there.
      EXPECT_EQ(files.Exists(drive + "/" + name), idOf.count(name) == 0) << name;
    }
    KeptStore kept(Services());
    EXPECT_EQ(kept.List().size(), idOf.size());
    for (const auto& [name, id] : idOf) {
      EXPECT_EQ(kept.Restore(id, std::nullopt), RestoreOutcome::kRestored) << name;
    }
    // The drive's own folder is written as entries leave and come back.
    const auto after = SnapshotTree(drive);
    auto expected = Touched(before, after, "");
    // Only restored entries get the allowance for what a restore may change; those never kept are
    // compared directly with the first snapshot.
    for (const auto& [name, id] : idOf) expected = AsRestored(expected, after, "/" + name);
    EXPECT_EQ(Differences(expected, after), "") << "round " << round;
  }
}

// JSON text is Unicode, while Linux file names are plain bytes, so names and link targets need a
// form that brings back the exact bytes.
TEST(ManifestTest, NamesThatAreNotUtf8SurviveTheRoundTrip) {
  Manifest manifest;
  manifest.item.keptTime = 42;
  manifest.item.drive = "E:";
  // The bytes ff and fe occur nowhere in valid UTF-8. Below, c3 28 is a two-byte sequence with a
  // wrong second byte, and 80 is a continuation byte with nothing before it.
  manifest.item.drivePath = "E:\\\xff\xfe";
  manifest.name = std::string("\xff\xfe", 2);
  // The empty path stands for the kept folder itself; paths of other items are relative to it.
  manifest.items.push_back({ManifestItem::Kind::kFolder, "", 22u, 0, 7, "", "", "", std::nullopt});
  manifest.items.push_back(
      {ManifestItem::Kind::kLink, "l\xc3\x28", std::nullopt, 0, 8, "\x80", "", "", std::nullopt});
  const Manifest back = ParseManifest(ManifestJson(manifest));
  EXPECT_EQ(back.name, manifest.name);
  EXPECT_EQ(back.item.drivePath, manifest.item.drivePath);
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[1].path, "l\xc3\x28");
  EXPECT_EQ(back.items[1].target, "\x80");
  EXPECT_EQ(back.items[0].attributes, 22u);
  // Valid JSON without the needed fields and text that is no JSON must both end in PlatformError,
  // the type the tests above catch from the store.
  EXPECT_THROW(ParseManifest("{\"format\": 1}"), platform::PlatformError);
  EXPECT_THROW(ParseManifest("not json"), platform::PlatformError);
}

}  // namespace
}  // namespace dw::keep
