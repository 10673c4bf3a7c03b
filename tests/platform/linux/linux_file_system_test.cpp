/*
 * Runs the Linux file system class on real files in scratch folders: listing, attributes, finding
 * by name, removal, text files and mapped drive roots. Tests plant entries, call the class and
 * then look at the disk again, so that a wrong effect shows as well as a wrong answer. Cases about
 * refused permissions run in a child process under an ordinary user, which hands its result back
 * as a string. Cases that need user xattrs or a mount are skipped where these cannot be had.
 * Several removal tests plant a file beyond a link or a mount point that must survive.
 */
#include "platform/linux/linux_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/attributes.h"
#include "platform/find_files_contract.h"
#include "platform/linux/ext4_image.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/unprivileged_child.h"
#include "platform/path_opened_root.h"
#include "platform/platform_error.h"
#include "scan/file_queries.h"

namespace dw::platform::linux_backend {
namespace {

using dw::testing::Exists;
using dw::testing::MakeFolder;
using dw::testing::MakeLink;
using dw::testing::ScratchFolder;
using dw::testing::WriteFile;
using ::testing::UnorderedElementsAre;

// Keeps the order of the listing, which is the folder's own, so callers compare the names without
// regard to order.
std::vector<std::string> Names(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const FolderEntry& e : entries) names.push_back(e.name);
  return names;
}

// Gives a reference into `entries`, so the listing must outlive its use. For an absent name it
// refers to a static empty entry, which makes the caller's comparison fail instead of reading past
// the end.
const FolderEntry& Entry(const std::vector<FolderEntry>& entries, const std::string& name) {
  static const FolderEntry none{};
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const FolderEntry& e) { return e.name == name; });
  return found == entries.end() ? none : *found;
}

class LinuxFileSystemTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  // Built without a drive mapping, so the tests pass host paths.
  LinuxFileSystem fs;
};

TEST_F(LinuxFileSystemTest, ListingSplitsFoldersFromEverythingElse) {
  MakeFolder(dir / "Recycler");
  WriteFile(dir / "readme.txt");
  MakeLink(dir.Path(), dir / "System");  // a link to a folder is a file entry, never a subfolder
  // This link has no target to follow, and opening the pipe below to read could wait for a writer,
  // so the attributes of both have to come from the entries themselves.
  MakeLink("/nonexistent", dir / "dangling");
  ::mkfifo((dir / "pipe").c_str(), 0644);

  EXPECT_THAT(Names(fs.ListSubfolders(dir.Path() + "/")), UnorderedElementsAre("Recycler"));
  const auto files = fs.ListFiles(dir.Path() + "/");
  EXPECT_THAT(Names(files), UnorderedElementsAre("readme.txt", "System", "dangling", "pipe"));
  for (const FolderEntry& e : files) EXPECT_TRUE(e.attributes.has_value()) << e.name;
}

// Without DOS attributes of its own, a local file system answers from POSIX: hidden for a
// leading dot, read-only without write bits, directory from the type.
TEST_F(LinuxFileSystemTest, PosixAttributes) {
  WriteFile(dir / "plain");
  WriteFile(dir / ".hidden");
  WriteFile(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0444);
  MakeFolder(dir / "folder");
  MakeLink("/etc", dir / "link");

  const auto files = fs.ListFiles(dir.Path());
  struct Case {
    const char* name;
    std::uint32_t expected;
  };
  // Each entry is asked about twice, through the listing and by path, and the two answers must
  // agree. "link" gives 0 although /etc is a folder: the directory bit describes the link itself,
  // not its target.
  for (const Case& c : {Case{"plain", 0}, Case{".hidden", attr::kHidden},
                        Case{"locked", attr::kReadOnly}, Case{"link", 0}}) {
    EXPECT_EQ(Entry(files, c.name).attributes, c.expected) << c.name;
    EXPECT_EQ(fs.GetAttributes(dir / c.name), c.expected) << c.name;
  }
  EXPECT_EQ(fs.GetAttributes(dir / "folder"), attr::kDirectory);
  EXPECT_TRUE(scan::IsFolder(fs, dir.Path()));
  EXPECT_FALSE(scan::IsFolder(fs, dir / "link"));  // never followed
}

// Root passes every permission check, so the cases about read-only and unreadable entries run
// in a child that dropped to an ordinary user: only there do the refusals the code works around
// happen at all.
class LinuxFileSystemAsUserTest : public ::testing::Test {
 protected:
  // Runs `body` as the ordinary user, once the scratch folder is that user's own.
  std::string AsUser(const std::function<std::string()>& body) {
    // The folder changes hands here, in the parent, before the body starts, so a test must plant
    // its files before it calls AsUser.
    dw::testing::HandToUnprivilegedUser(dir.Path());
    return dw::testing::AsUnprivilegedUser(body);
  }

  ScratchFolder dir{dw::testing::ScratchBaseForAnyUser()};
};

TEST_F(LinuxFileSystemAsUserTest, ReadOnlyIsClearedByItsOwner) {
  WriteFile(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0444);
  // The body runs in another process and can answer only with a string, so the attributes travel
  // as text; "0" means that no attribute is left.
  EXPECT_EQ(AsUser([&] {
              LinuxFileSystem fs;
              fs.SetAttributes(dir / "locked", 0);
              return std::to_string(fs.GetAttributes(dir / "locked"));
            }),
            "0");
  // Looks at the mode from the parent, so the result does not rest on the class's own answer:
  // clearing read-only on a 0444 file must give the owner's write bit back.
  struct stat st {};
  ASSERT_EQ(::stat((dir / "locked").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

TEST_F(LinuxFileSystemTest, DosAttribXattrIsReadAndClearedInPlace) {
  WriteFile(dir / "worm.exe");
  // The stored value includes a closing null byte. The length 5 is passed because a string built
  // from the bare literal would stop before that null.
  if (!dw::testing::SetDosAttrib(dir / "worm.exe", std::string("0x27\0", 5))) {
    GTEST_SKIP() << "the build folder's file system keeps no user xattrs";
  }
  MakeFolder(dir / "System");
  dw::testing::SetDosAttrib(dir / "System", "0x16");

  // 0x27 is 39: archive 32, system 4, hidden 2 and read-only 1. The listing is a temporary, so the
  // entry found in it is used within this same expression.
  EXPECT_EQ(Entry(fs.ListFiles(dir.Path()), "worm.exe").attributes, 39u);
  // 0x16 is the directory bit 0x10 plus system 4 and hidden 2, so clearing it further down leaves
  // 0x10.
  EXPECT_EQ(fs.GetAttributes(dir / "System"), 0x16u);

  fs.SetAttributes(dir / "worm.exe", 0);
  EXPECT_EQ(fs.GetAttributes(dir / "worm.exe"), 0u);
  // The xattr is rewritten, not deleted: it now holds 0x0 and its closing null, 4 bytes in all.
  EXPECT_EQ(dw::testing::DosAttribOf(dir / "worm.exe"), std::string("0x0\0", 4));

  fs.SetAttributes(dir / "System", 0);  // a folder keeps its directory bit
  EXPECT_EQ(fs.GetAttributes(dir / "System"), attr::kDirectory);
}

TEST_F(LinuxFileSystemTest, NamedFilesAreFoundWhateverTheirCase) {
  WriteFile(dir / "AUTORUN.INF");
  MakeFolder(dir / "purger.exe");  // a folder is not the file
  using Names = std::vector<std::string>;
  // The answer is the spelling on the disk, not the one asked for. A caller on a case-sensitive
  // disk needs it to open or remove the right file.
  EXPECT_EQ(fs.FindFiles(dir.Path() + "/", "Autorun.inf"), Names{"AUTORUN.INF"});
  EXPECT_EQ(fs.FindFiles(dir.Path() + "/", "Purger.exe"), Names{});
  EXPECT_EQ(fs.FindFiles(dir.Path() + "/", "System.exe"), Names{});

  WriteFile(dir / "Autorun.inf");  // both spellings: each is found
  EXPECT_THAT(fs.FindFiles(dir.Path() + "/", "Autorun.inf"),
              UnorderedElementsAre("AUTORUN.INF", "Autorun.inf"));
}

TEST_F(LinuxFileSystemAsUserTest, RemovedFilesIncludeReadOnlyOnesAndLinksGoAsLinks) {
  ScratchFolder outside;
  WriteFile(outside / "victim");
  WriteFile(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0444);
  MakeLink(outside / "victim", dir / "Autorun.inf");

  EXPECT_EQ(AsUser([&] {
              LinuxFileSystem fs;
              // Unlinking needs write permission on the folder, not on the file, so mode 0444 does
              // not stop the folder's owner.
              fs.RemoveFile(dir / "locked");
              fs.RemoveFile(dir / "Autorun.inf");
              return std::string("removed");
            }),
            "removed");
  EXPECT_FALSE(Exists(dir / "locked"));
  EXPECT_FALSE(Exists(dir / "Autorun.inf"));
  EXPECT_TRUE(Exists(outside / "victim"));
}

// Read-only folders, and folders their owner may not even list or enter, are opened up on the
// way down: they are about to be emptied.
TEST_F(LinuxFileSystemAsUserTest, FolderTreeGoesWithLockedContentButNeverFollowsLinks) {
  ScratchFolder outside;
  WriteFile(outside / "keep.txt");
  MakeFolder(outside / "keepdir");
  WriteFile(outside / "keepdir/inner.txt");

  const std::string tree = dir / "Recycler";
  MakeFolder(tree);
  MakeFolder(tree + "/S-1-5-21");
  WriteFile(tree + "/S-1-5-21/worm.exe");
  MakeFolder(tree + "/unreadable");
  WriteFile(tree + "/unreadable/worm.exe");
  MakeFolder(tree + "/closed");
  WriteFile(tree + "/closed/worm.exe");
  MakeLink(outside / "keep.txt", tree + "/file-link");
  MakeLink(outside / "keepdir", tree + "/folder-link");
  MakeLink(outside / "keepdir", dir / "System");
  // The modes are tightened last, once the folders are filled. 0555 lets the owner list but delete
  // nothing inside, 0300 lets the owner enter but not list, and 0000 allows neither, so each needs
  // its own bits restored before it can be emptied.
  dw::testing::HandToUnprivilegedUser(dir.Path());
  ::chmod((tree + "/S-1-5-21/worm.exe").c_str(), 0444);
  ::chmod((tree + "/S-1-5-21").c_str(), 0555);
  ::chmod((tree + "/unreadable").c_str(), 0300);
  ::chmod((tree + "/closed").c_str(), 0000);

  EXPECT_EQ(AsUser([&] {
              LinuxFileSystem fs;
              fs.RemoveFolderTree(tree);
              // A link named like the folder is removed as a link.
              fs.RemoveFolderTree(dir / "System");
              return std::string("removed");
            }),
            "removed");
  EXPECT_FALSE(Exists(tree));
  EXPECT_FALSE(Exists(dir / "System"));
  EXPECT_TRUE(Exists(outside / "keep.txt"));
  EXPECT_TRUE(Exists(outside / "keepdir/inner.txt"));
}

TEST_F(LinuxFileSystemAsUserTest, RefusedPermissionCarriesTheSystemsDescription) {
  WriteFile(dir / "secret.log");
  ::chmod((dir / "secret.log").c_str(), 0000);
  // An exception that leaves the body comes back as "exception: " followed by its message. Had the
  // file been readable, as it is for root, the answer would be "read".
  EXPECT_EQ(AsUser([&] {
              LinuxFileSystem fs;
              fs.ReadWholeText(dir / "secret.log");
              return std::string("read");
            }),
            "exception: Permission denied");
}

TEST_F(LinuxFileSystemTest, AnotherMountInsideATreeIsNeverEntered) {
  const std::string tree = dir / "Recycler";
  MakeFolder(tree);
  MakeFolder(tree + "/mounted");
  // As a local, the mount is undone before the fixture's `dir` is destroyed, so the scratch folder
  // is no longer busy when it is cleaned up.
  const dw::testing::TmpfsMount mounted(tree + "/mounted", "1m");
  if (!mounted.Mounted()) GTEST_SKIP() << mounted.Error();
  // Written after mounting, so the file lies on the tmpfs and not in the folder beneath it.
  WriteFile(tree + "/mounted/precious");
  try {
    fs.RemoveFolderTree(tree);
    ADD_FAILURE() << "removal went through a mount point";
  } catch (const PlatformError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("mounted inside Recycler"));
  }
  EXPECT_TRUE(Exists(tree + "/mounted/precious"));
}

// Names a FAT or NTFS drive written elsewhere can carry onto a Linux file system.
TEST_F(LinuxFileSystemTest, AwkwardNamesAreListedAndRemovedAsStored) {
  // The cases are a line break, bytes that are not valid UTF-8, and a name of 251 + 4 = 255 bytes,
  // the longest that common Linux file systems take. A listing that escaped, re-encoded or cut a
  // name would fail the comparison below.
  const std::vector<std::string> names = {"line\nbreak.exe", "bad\xff\xfe.exe",
                                          std::string(251, 'n') + ".inf"};
  for (const std::string& n : names) WriteFile(dir / n);
  MakeFolder(dir / "line\nfolder");

  EXPECT_THAT(Names(fs.ListFiles(dir.Path())), UnorderedElementsAre(names[0], names[1], names[2]));
  EXPECT_THAT(Names(fs.ListSubfolders(dir.Path())), UnorderedElementsAre("line\nfolder"));
  for (const std::string& n : names) fs.RemoveFile(dir / n);
  fs.RemoveFolderTree(dir / "line\nfolder");
  EXPECT_TRUE(fs.ListFiles(dir.Path()).empty());
  EXPECT_TRUE(fs.ListSubfolders(dir.Path()).empty());
}

TEST_F(LinuxFileSystemTest, FailuresCarryTheSystemsDescription) {
  // Turns a failure into its message. A call that succeeds gives "no failure", which matches none
  // of the expected texts, and an exception of another type passes through and fails the test.
  const auto message = [](auto action) {
    try {
      action();
    } catch (const PlatformError& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  MakeFolder(dir / "folder");
  // The expected texts are the C library's own for the error number, in English as long as the
  // process sets no other message language.
  EXPECT_EQ(message([&] { fs.GetAttributes(dir / "missing"); }), "No such file or directory");
  EXPECT_EQ(message([&] { fs.ListFiles(dir / "missing"); }), "No such file or directory");
  EXPECT_EQ(message([&] { fs.RemoveFile(dir / "folder"); }), "Is a directory");
  EXPECT_EQ(message([&] { fs.RemoveFolderTree(dir / "missing"); }), "No such file or directory");
  EXPECT_EQ(message([&] { fs.ReadWholeText(dir / "missing"); }), "No such file or directory");
  // The refused RemoveFile above must also have left the folder in place.
  EXPECT_TRUE(Exists(dir / "folder"));
}

TEST_F(LinuxFileSystemTest, TextFilesAppendAndReadBack) {
  const std::string log = dir / "scan.log";
  fs.AppendText(log, "one\r\n");
  fs.AppendText(log, "two\r\n");
  EXPECT_EQ(fs.ReadWholeText(log), "one\r\ntwo\r\n");
  // Each line is three letters plus a return and a newline, so two lines of 5 bytes make 10; a
  // changed line ending would show here.
  EXPECT_EQ(fs.FileLength(log), 10);
  // The time counts seconds since 1970, and the bound lies in September 2020, so a file written
  // just now must be past it.
  EXPECT_GT(fs.LastWriteTime(log), 1600000000);
  fs.DeleteFile(log);
  EXPECT_FALSE(Exists(log));
}

// The find-by-name contract on a case-sensitive disk, the root held open and reached by path.
TEST_F(LinuxFileSystemTest, FindingFilesKeepsTheSharedContract) {
  int next = 0;
  const auto plant = [&](const std::vector<dw::testing::PlantedEntry>& entries) {
    // The counter gives each planted set a folder of its own, root0, root1 and so on, across both
    // contract runs, so entries of one case cannot turn up in the next.
    const std::string root = dir / ("root" + std::to_string(next++));
    MakeFolder(root);
    for (const auto& e : entries) {
      if (e.folder) {
        MakeFolder(root + "/" + e.name);
      } else {
        WriteFile(root + "/" + e.name);
      }
    }
    return root;
  };
  dw::testing::CheckFindFilesContract([&](const std::vector<dw::testing::PlantedEntry>& entries) {
    return fs.OpenRoot(plant(entries));
  });
  dw::testing::CheckFindFilesContract([&](const std::vector<dw::testing::PlantedEntry>& entries)
                                          -> std::unique_ptr<platform::OpenedRoot> {
    return std::make_unique<platform::PathOpenedRoot>(fs, plant(entries));
  });
}

TEST_F(LinuxFileSystemTest, MappedDriveRootsBecomeHostPaths) {
  WriteFile(dir / "autorun.inf");
  const std::string host = dir.Path();
  // Drops "E:" and turns the backslashes round, so E:\autorun.inf becomes the host folder plus
  // /autorun.inf. The host path is captured by value, so the mapping does not depend on the local
  // variable.
  LinuxFileSystem mapped([host](const std::string& core) -> std::optional<std::string> {
    if (core.rfind("E:", 0) != 0) return std::nullopt;
    std::string rest = core.substr(2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    return host + rest;
  });
  EXPECT_TRUE(scan::IsFolder(mapped, "E:"));
  EXPECT_EQ(mapped.FindFiles("E:\\", "Autorun.inf"), std::vector<std::string>{"autorun.inf"});
  mapped.RemoveFile("E:\\autorun.inf");
  EXPECT_FALSE(Exists(dir / "autorun.inf"));
  EXPECT_FALSE(scan::IsFolder(mapped, "F:"));  // unmapped: used as it is, and absent
}

}  // namespace
}  // namespace dw::platform::linux_backend
