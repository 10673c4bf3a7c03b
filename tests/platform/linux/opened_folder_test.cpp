// A root folder held as a root of its own, and the stored name behind a name the drive also
// accepts, on real file systems: the build tree's disk, ext4 images swapped under a held
// folder, bind mounts, and NTFS through ntfs-3g with short names.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/ext4_image.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/linux/scratch_folder.h"
#include "platform/platform_error.h"

namespace dw::platform::linux_backend {
namespace {

using dw::testing::Exists;
using dw::testing::MakeFolder;
using dw::testing::MakeLink;
using dw::testing::ReadFile;
using dw::testing::ScratchFolder;
using dw::testing::WriteFile;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

std::vector<std::string> Names(const std::vector<ListedEntry>& entries) {
  std::vector<std::string> names;
  for (const ListedEntry& entry : entries) names.push_back(entry.name);
  return names;
}

class Collect : public TreeVisitor {
 public:
  void Visit(const TreeItem& item, ContentReader* content) override {
    std::string text;
    if (content != nullptr) {
      char buffer[64];
      for (std::size_t n; (n = content->Read(buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    }
    seen.push_back(item.relativePath + "=" + text);
  }
  std::vector<std::string> seen;
};

std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const PlatformError& error) {
    return error.what();
  }
  return "no error";
}

// The owner's folder holds the worm's script beside the owner's files: only the script goes, and
// everything a keeper reads is reached through the folder by its own names, deeper ones too.
TEST(OpenedFolderTest, EntriesInsideAreReachedAndOneIsRemovedByItsOwnName) {
  ScratchFolder drive;
  MakeFolder(drive / "_");
  WriteFile(drive / "_/thesis.docx", "four years");
  WriteFile(drive / "_/x.vbs", "CreateObject(\"WScript.Shell\")");
  MakeFolder(drive / "_/photos");
  WriteFile(drive / "_/photos/beach.jpg", "sand");
  LinuxOpenedRoot root(drive.Path());

  const std::unique_ptr<OpenedRoot> folder = root.OpenFolder("_");
  EXPECT_THAT(Names(folder->ListEntries()), UnorderedElementsAre("thesis.docx", "x.vbs", "photos"));
  EXPECT_EQ(folder->ReadHead("x.vbs", 12), "CreateObject");
  const EntryFacts facts = folder->Facts("x.vbs");
  EXPECT_FALSE(facts.isFolder);
  EXPECT_EQ(facts.size, 29);
  Collect walked;
  folder->Walk("photos", walked);
  EXPECT_THAT(walked.seen, UnorderedElementsAre("=", "beach.jpg=sand"));
  std::size_t total = 0;
  EXPECT_THAT(folder->FolderNames("photos", 10, total), UnorderedElementsAre("beach.jpg"));
  EXPECT_TRUE(folder->HasFile({"PHOTOS", "Beach.JPG"}));
  EXPECT_TRUE(folder->SameVolume());
  EXPECT_EQ(folder->HostLocation("x.vbs"), drive / "_/x.vbs");

  folder->RemoveFile("x.vbs");
  EXPECT_FALSE(Exists(drive / "_/x.vbs"));
  EXPECT_EQ(ReadFile(drive / "_/thesis.docx"), "four years");

  // One level further down, and back after letting go.
  const std::unique_ptr<OpenedRoot> deeper = folder->OpenFolder("photos");
  EXPECT_EQ(deeper->HostLocation("beach.jpg"), drive / "_/photos/beach.jpg");
  deeper->Release();
  EXPECT_THAT(ErrorOf([&] { deeper->ReadHead("beach.jpg", 4); }), HasSubstr("removed or replaced"));
  deeper->Retake();
  EXPECT_EQ(deeper->ReadHead("beach.jpg", 4), "sand");
  deeper->Rename("beach.jpg", "shore.jpg");
  EXPECT_EQ(ReadFile(drive / "_/photos/shore.jpg"), "sand");

  // A path or a step outside is never a name inside the folder.
  for (const char* notAName : {"photos/shore.jpg", "..", ".", ""}) {
    EXPECT_THROW(folder->RemoveFile(notAName), PlatformError) << notAName;
    EXPECT_THROW(folder->OpenFolder(notAName), PlatformError) << notAName;
  }
  EXPECT_TRUE(Exists(drive / "_/photos/shore.jpg"));
}

// What only looks like a folder of the drive is never held as one.
TEST(OpenedFolderTest, LinksFilesAndOtherMountsAreNotOpenedAsFolders) {
  ScratchFolder drive;
  ScratchFolder outside;
  WriteFile(outside / "precious", "work");
  MakeLink(outside.Path(), drive / "linked");
  MakeLink("linked", drive / "relative");
  WriteFile(drive / "file");
  const bool root = ::geteuid() == 0;
  std::optional<dw::testing::BindMount> bound;
  if (root) {
    MakeFolder(drive / "bound");
    bound.emplace(outside.Path(), drive / "bound");
    ASSERT_TRUE(bound->Mounted());
  }
  LinuxOpenedRoot opened(drive.Path());

  struct Case {
    const char* name;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"linked", "is a link"},
      {"relative", "is a link"},
      {"file", "Not a directory"},
      {"missing", "No such file"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(ErrorOf([&] { opened.OpenFolder(c.name); }), HasSubstr(c.error)) << c.name;
  }
  if (root) {
    EXPECT_THAT(ErrorOf([&] { opened.OpenFolder("bound"); }), HasSubstr("Another file system"));
  }
  EXPECT_EQ(ReadFile(outside / "precious"), "work");
  if (!root) GTEST_SKIP() << "bind mounts need root; the rest was checked";
}

// A held folder let go while a question waits is taken again only when the very drive and the
// very folder are back: not another stick on the same mount folder, not another folder put in
// place of the one opened.
TEST(OpenedFolderTest, RetakeRefusesAReplacedDriveOrFolder) {
  if (const auto skip = dw::testing::Ext4Image::SkipReason(); !skip.empty()) GTEST_SKIP() << skip;
  ScratchFolder place;
  const std::string mountPoint = place / "stick";
  MakeFolder(mountPoint);
  dw::testing::Ext4Image first;
  dw::testing::Ext4Image second;
  ASSERT_TRUE(first.MountOn(mountPoint)) << first.Error();
  MakeFolder(mountPoint + "/_");
  WriteFile(mountPoint + "/_/x.vbs", "worm");
  LinuxOpenedRoot root(mountPoint);
  std::unique_ptr<OpenedRoot> folder = root.OpenFolder("_");

  // Another folder put in the place of the one opened, on the same drive.
  folder->Release();
  ASSERT_EQ(std::rename((mountPoint + "/_").c_str(), (mountPoint + "/moved").c_str()), 0);
  MakeFolder(mountPoint + "/_");
  WriteFile(mountPoint + "/_/x.vbs", "the owner's");
  EXPECT_THAT(ErrorOf([&] { folder->Retake(); }), HasSubstr("moved or replaced"));
  EXPECT_THROW(folder->RemoveFile("x.vbs"), PlatformError);
  EXPECT_EQ(ReadFile(mountPoint + "/_/x.vbs"), "the owner's");
  ASSERT_EQ(std::rename((mountPoint + "/_").c_str(), (mountPoint + "/other").c_str()), 0);
  ASSERT_EQ(std::rename((mountPoint + "/moved").c_str(), (mountPoint + "/_").c_str()), 0);
  folder->Retake();
  EXPECT_EQ(folder->ReadHead("x.vbs", 10), "worm");

  // Another stick on the same mount folder, holding a folder of the same name.
  folder->Release();
  root.Release();
  ASSERT_TRUE(first.Eject()) << first.Error();
  ASSERT_TRUE(second.MountOn(mountPoint)) << second.Error();
  MakeFolder(mountPoint + "/_");
  WriteFile(mountPoint + "/_/x.vbs", "another stick's");
  EXPECT_FALSE(folder->SameVolume());
  EXPECT_EQ(ErrorOf([&] { folder->Retake(); }), kDriveReplaced);
  EXPECT_THROW(folder->RemoveFile("x.vbs"), PlatformError);
  EXPECT_EQ(ReadFile(mountPoint + "/_/x.vbs"), "another stick's");
  second.Unmount();
}

// The listing's own spelling of a name a lookup reaches: as spelled, in another letter case,
// and nothing for what reaches no entry. A link is answered as itself, never followed.
TEST(StoredNameTest, NamesAreAnsweredAsTheListingStoresThem) {
  ScratchFolder drive;
  ScratchFolder outside;
  MakeFolder(drive / "WindowsServices");
  WriteFile(drive / "Readme.TXT");
  MakeLink(outside.Path(), drive / "Outside");
  LinuxOpenedRoot root(drive.Path());
  struct Case {
    const char* asked;
    std::optional<std::string> stored;
  };
  const std::vector<Case> cases = {
      {"WindowsServices", "WindowsServices"},
      {"windowsservices", "WindowsServices"},
      {"README.txt", "Readme.TXT"},
      {"outside", "Outside"},
      {"missing", std::nullopt},
      {"WINDOW~1", std::nullopt},
      {"WindowsServices/x", std::nullopt},
      {"..", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(root.StoredName(c.asked), c.stored) << c.asked;
}

// NTFS keeps an 8.3 name beside the long one; ntfs-3g reaches an entry by it (in its capitals)
// but lists only the long name, as Windows does. The same entry is then found by its inode.
TEST(StoredNameTest, ShortNamesOnNtfsLeadToTheLongName) {
  if (const auto skip = dw::testing::NtfsMount::SkipReason(); !skip.empty()) GTEST_SKIP() << skip;
  dw::testing::NtfsMount ntfs;
  ASSERT_TRUE(ntfs.Mounted()) << ntfs.Error();
  const std::string folder = ntfs.Root() + "/WindowsServices";
  MakeFolder(folder);
  WriteFile(folder + "/x.vbs", "worm");
  WriteFile(folder + "/thesis.docx", "work");
  MakeFolder(folder + "/ServiceHelpers");
  WriteFile(folder + "/ServiceHelpers/y.vbs", "worm");
  const auto setShortName = [](const std::string& path, const std::string& shortName) {
    return ::setxattr(path.c_str(), "system.ntfs_dos_name", shortName.data(), shortName.size(),
                      0) == 0;
  };
  ASSERT_TRUE(setShortName(folder, "WINDOW~1"));
  ASSERT_TRUE(setShortName(folder + "/ServiceHelpers", "SERVIC~1"));
  LinuxOpenedRoot root(ntfs.Root());
  EXPECT_EQ(root.StoredName("WINDOW~1"), "WindowsServices");
  EXPECT_EQ(root.StoredName("window~1"), "WindowsServices");
  EXPECT_EQ(root.StoredName("WINDOW~2"), std::nullopt);
  EXPECT_TRUE(root.HasFile({"WINDOW~1", "x.vbs"}));
  EXPECT_TRUE(root.HasFile({"window~1", "X.VBS"}));
  EXPECT_FALSE(root.HasFile({"WINDOW~1", "y.vbs"}));
  EXPECT_TRUE(root.HasFile({"WindowsServices", "servic~1", "y.vbs"}));
  EXPECT_TRUE(root.HasFile({"window~1", "SERVIC~1", "Y.vbs"}));

  // What the scan does with it: the folder by its stored name, the worm's file inside removed.
  const std::unique_ptr<OpenedRoot> opened = root.OpenFolder(*root.StoredName("WINDOW~1"));
  EXPECT_EQ(opened->HostLocation("x.vbs"), folder + "/x.vbs");
  opened->RemoveFile("x.vbs");
  EXPECT_FALSE(Exists(folder + "/x.vbs"));
  EXPECT_EQ(ReadFile(folder + "/thesis.docx"), "work");
}

}  // namespace
}  // namespace dw::platform::linux_backend
