// The in-memory file system holds a root folder as a root of its own and answers short names
// as FAT and NTFS do, so that scan tests can rely on it as on the real backends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fakes/memory_file_system.h"
#include "platform/opened_root.h"
#include "platform/platform_error.h"

namespace dw::fakes {
namespace {

using Op = MemoryFileSystem::Op;
using ::testing::HasSubstr;

// Runs the call and returns the text of its PlatformError, or "no error" when it returns normally,
// so that a test can match the message. An exception of another type passes through and fails the
// test.
std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::PlatformError& error) {
    return error.what();
  }
  return "no error";
}

// Holds E: open through root from the start, so one held root is already counted when a test
// begins. The root is declared after fs and is therefore destroyed before the file system it came
// from.
class MemoryHeldFolderTest : public ::testing::Test {
 protected:
  MemoryHeldFolderTest() {
    fs.AddDrive("E:");
    fs.AddFolder("E:\\_", 0x16);
    fs.AddFile("E:\\_\\thesis.docx", 0x20, "work");
    // 0x27 includes the read-only bit 0x01, yet RemoveFile on the held folder still deletes this
    // file.
    fs.AddFile("E:\\_\\x.vbs", 0x27, "worm");
    fs.AddFolder("E:\\_\\Photos");
    fs.AddFile("E:\\_\\Photos\\beach.jpg", 0x20, "sand");
    fs.AddLink("E:\\Linked", "C:\\Users");
    // HostLocation puts this folder in place of E: and turns the separators into slashes.
    fs.hostFolders["E:"] = "/media/ann/STICK";
    root = fs.OpenRoot("E:");
  }

  MemoryFileSystem fs;
  std::unique_ptr<platform::OpenedRoot> root;
};

TEST_F(MemoryHeldFolderTest, EntriesInsideAreReachedByTheirOwnNamesAndRecordedByTheirPaths) {
  const auto folder = root->OpenFolder("_");
  // The drive root is one and the folder opened from it the second.
  EXPECT_EQ(fs.HeldRoots(), 2);
  EXPECT_EQ(folder->ReadHead("x.vbs", 10), "worm");
  EXPECT_EQ(folder->Facts("x.vbs").attributes, 0x27u);
  // HasFile takes the path as separate names, and they match in another letter case because
  // caseSensitive is not set here.
  EXPECT_TRUE(folder->HasFile({"photos", "BEACH.JPG"}));
  EXPECT_EQ(folder->HostLocation("x.vbs"), "/media/ann/STICK/_/x.vbs");
  EXPECT_EQ(folder->OpenFolder("Photos")->HostLocation("beach.jpg"),
            "/media/ann/STICK/_/Photos/beach.jpg");

  // Gates set on an entry's drive path hold inside the folder too.
  fs.FailOn(Op::kRemoveFile, "E:\\_\\thesis.docx", "Access is denied.");
  EXPECT_THAT(ErrorOf([&] { folder->RemoveFile("thesis.docx"); }), HasSubstr("denied"));
  folder->RemoveFile("x.vbs");
  EXPECT_FALSE(fs.Exists("E:\\_\\x.vbs"));
  EXPECT_EQ(fs.ContentOf("E:\\_\\thesis.docx"), "work");
  // One opening was for _ and one for Photos inside it.
  EXPECT_EQ(fs.OperationCount(Op::kOpenFolder), 2);

  // OpenFolder takes a single name of a real folder. The last entry is refused although that
  // folder exists, because it is a path of two names.
  for (const char* notAFolder : {"Linked", "x.vbs", "missing", "_\\Photos"}) {
    EXPECT_THROW(root->OpenFolder(notAFolder), platform::PlatformError) << notAFolder;
  }
  EXPECT_THAT(ErrorOf([&] { root->OpenFolder("Linked"); }), HasSubstr("link"));
}

TEST_F(MemoryHeldFolderTest, RetakeRefusesAnotherDriveOrAnotherFolderInItsPlace) {
  auto folder = root->OpenFolder("_");
  // Release gives up the hold but keeps the object, and Retake makes it usable again.
  folder->Release();
  EXPECT_EQ(fs.HeldRoots(), 1);
  folder->Retake();
  EXPECT_EQ(folder->ReadHead("x.vbs", 4), "worm");

  // Another folder named alike, the one opened gone from the drive.
  folder->Release();
  // The new folder has the same name, so Retake has to recognise the folder itself and not just
  // find its name.
  fs.RemoveFolderTree("E:\\_");
  fs.AddFolder("E:\\_");
  EXPECT_THAT(ErrorOf([&] { folder->Retake(); }), HasSubstr("moved or replaced"));

  folder = root->OpenFolder("_");
  folder->Release();
  fs.SwapDrive("E:");
  fs.AddFolder("E:\\_");
  // With the drive swapped, a folder of the same name does not help: Retake reports the replaced
  // drive, not the moved folder.
  EXPECT_FALSE(folder->SameVolume());
  EXPECT_EQ(ErrorOf([&] { folder->Retake(); }), platform::kDriveReplaced);
}

TEST_F(MemoryHeldFolderTest, StoredNamesFollowShortNamesAndLetterCase) {
  fs.AddFolder("E:\\WindowsServices", 0x16);
  fs.AddFile("E:\\WindowsServices\\x.vbs", 0x27);
  fs.SetShortName("E:\\WindowsServices", "WINDOW~1");
  struct Case {
    const char* asked;
    std::optional<std::string> stored;
  };
  for (const Case& c :
       {Case{"WindowsServices", "WindowsServices"}, Case{"window~1", "WindowsServices"},
        Case{"WINDOWSSERVICES", "WindowsServices"}, Case{"linked", "Linked"},
        Case{"WINDOW~2", std::nullopt}}) {
    // The answer is the long name as stored, whichever form was asked: window~1 gives
    // WindowsServices. WINDOW~2 belongs to no entry and gives nothing.
    EXPECT_EQ(root->StoredName(c.asked), c.stored) << c.asked;
  }
  EXPECT_TRUE(root->HasFile({"WINDOW~1", "x.vbs"}));
  EXPECT_FALSE(root->HasFile({"WINDOW~1", "y.vbs"}));
}

}  // namespace
}  // namespace dw::fakes
