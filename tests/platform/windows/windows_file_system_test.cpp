/*
 * Runs the Windows file system backend against real entries on R: and compares the outcome with
 * what direct Win32 calls see. Each fixture test builds its entries with the helpers, acts through
 * fs and then checks listings, attributes, stored bytes or error texts. The drive is emptied
 * before and after each of them, so they share no entries. The link test stands apart: it works on
 * U: and a host folder, and must put that folder's attributes back itself.
 */
#include "platform/windows/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>
// <windows.h> maps DeleteFile to DeleteFileA; the interface keeps its own name.
#undef DeleteFile

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>

#include "platform/platform_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "removable_drive.h"

namespace dw::platform::windows {
namespace {

using namespace testing;

constexpr std::uint32_t kRo = FILE_ATTRIBUTE_READONLY, kHid = FILE_ATTRIBUTE_HIDDEN,
                        kSys = FILE_ATTRIBUTE_SYSTEM, kArc = FILE_ATTRIBUTE_ARCHIVE,
                        kDir = FILE_ATTRIBUTE_DIRECTORY;

// Skipping in SetUp keeps the test body from running when R: is not usable. Emptying the drive
// there as well as in TearDown covers entries that an interrupted run left behind.
class WindowsFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyDriveUnavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    EmptyDrive();
  }
  void TearDown() override { EmptyDrive(); }

  // Keyed by name, so the order of a listing does not matter. The mask 0x3F keeps the low six
  // bits, which hold read-only, hidden, system, folder and archive, and drops higher ones that the
  // volume may add.
  std::map<std::string, std::uint32_t> Listed(const std::vector<FolderEntry>& entries) {
    std::map<std::string, std::uint32_t> out;
    for (const FolderEntry& e : entries) {
      EXPECT_TRUE(e.attributes.has_value()) << e.name;
      out[e.name] = e.attributes.value_or(0) & 0x3F;
    }
    return out;
  }

  WindowsFileSystem fs;
};

TEST_F(WindowsFileSystemTest, ListingsSplitFilesFromFoldersAndCarryTheStoredAttributes) {
  MakeFile("R:\\autorun.inf", kArc | kHid | kSys | kRo);
  MakeFile("R:\\readme.txt", kArc | kHid | kSys);
  MakeFile("R:\\plain.txt", kArc);
  MakeFile("R:\\Ünïcödé €.txt", kArc | kHid);
  MakeFolder("R:\\Recycler", kHid | kSys);
  MakeFolder("R:\\Data");
  MakeFile("R:\\Data\\deeper.txt", kArc | kHid | kSys | kRo);

  // The numbers are sums of archive 32, system 4, hidden 2 and read-only 1: 39 is all four, 38
  // lacks read-only, and 34 is archive and hidden. The file inside Data must not appear, as a
  // listing covers one level only.
  EXPECT_EQ(Listed(fs.ListFiles("R:\\")), (std::map<std::string, std::uint32_t>{
                                              {"autorun.inf", 39},
                                              {"readme.txt", 38},
                                              {"plain.txt", 32},
                                              {"Ünïcödé €.txt", 34},
                                          }));
  EXPECT_EQ(
      Listed(fs.ListSubfolders("R:\\")),
      (std::map<std::string, std::uint32_t>{{"Recycler", kDir | kHid | kSys}, {"Data", kDir}}));
  EXPECT_EQ(fs.GetAttributes("R:\\Data\\deeper.txt") & 0x3F, 39u);
  // The bare drive root names the drive's current folder, which is what the presence test asks.
  EXPECT_NE(fs.GetAttributes("R:") & kDir, 0u);
}

TEST_F(WindowsFileSystemTest, EmptyRootListsNothing) {
  EXPECT_TRUE(fs.ListFiles("R:\\").empty());
  EXPECT_TRUE(fs.ListSubfolders("R:\\").empty());
}

TEST_F(WindowsFileSystemTest, SetAttributesToZeroClearsEveryBitOfFilesAndFolders) {
  MakeFile("R:\\x.bin", kRo | kHid | kSys | kArc);
  MakeFolder("R:\\System", kRo | kHid | kSys);
  fs.SetAttributes("R:\\x.bin", 0);
  fs.SetAttributes("R:\\System", 0);
  // Wine shows every plain file as archived whatever is set, so only the other bits are checked.
  EXPECT_EQ(RawAttributes("R:\\x.bin") & 0x7, 0u);
  // The folder bit describes what the entry is and cannot be cleared, so it is all that remains.
  EXPECT_EQ(RawAttributes("R:\\System") & 0x3F, kDir);
}

TEST_F(WindowsFileSystemTest, FindFileIgnoresCaseAndAnswersTheStoredName) {
  MakeFile("R:\\AUTORUN.INF", kHid);
  MakeFolder("R:\\Purger.exe");
  struct Case {
    std::string asked;
    std::optional<std::string> found;
  };
  // The last two names are patterns to a Win32 search and would match AUTORUN.INF there; here they
  // must be taken literally and find nothing.
  for (const Case& c : {Case{"Autorun.inf", "AUTORUN.INF"}, Case{"autorun.inf", "AUTORUN.INF"},
                        Case{"Purger.exe", std::nullopt},  // a folder is not a file
                        Case{"System.exe", std::nullopt}, Case{"*.inf", std::nullopt},
                        Case{"AUTORUN.IN?", std::nullopt}}) {
    EXPECT_EQ(fs.FindFiles("R:\\", c.asked),
              c.found ? std::vector<std::string>{*c.found} : std::vector<std::string>{})
        << c.asked;
  }
}

// Read-only entries sit at each level of the tree, so the removal has to clear attributes on the
// way down and not just on the top folder.
TEST_F(WindowsFileSystemTest, ForcedRemovalTakesReadOnlyHiddenAndSystemEntries) {
  MakeFile("R:\\System.exe", kRo | kHid | kSys);
  MakeFolder("R:\\System", kRo | kHid | kSys);
  MakeFile("R:\\System\\a.exe", kRo | kHid);
  MakeFolder("R:\\System\\inner", kRo);
  MakeFile("R:\\System\\inner\\b.dll", kRo | kSys);

  fs.RemoveFile("R:\\System.exe");
  fs.RemoveFolderTree("R:\\System");
  EXPECT_FALSE(Exists("R:\\System.exe"));
  EXPECT_FALSE(Exists("R:\\System"));
}

TEST_F(WindowsFileSystemTest, PlainDeleteRefusesAReadOnlyFileWithTheSystemsOwnText) {
  MakeFile("R:\\scan.log", kRo);
  try {
    fs.DeleteFile("R:\\scan.log");
    ADD_FAILURE() << "a read-only file was deleted";
  } catch (const PlatformError& e) {
    // Compared with the system's text for the code, not a fixed sentence, so the test holds in any
    // display language.
    EXPECT_EQ(std::string(e.what()), ErrorText(ERROR_ACCESS_DENIED));
  }
  EXPECT_TRUE(Exists("R:\\scan.log"));
  // With only the attribute changed the same call succeeds, which shows that the read-only bit was
  // the reason for the refusal.
  SetFileAttributesW(L"R:\\scan.log", FILE_ATTRIBUTE_NORMAL);
  fs.DeleteFile("R:\\scan.log");
  EXPECT_FALSE(Exists("R:\\scan.log"));
}

TEST_F(WindowsFileSystemTest, FailuresCarryTheSystemsDescriptionWithoutLineBreak) {
  // Takes any callable that should throw PlatformError; another kind of exception is not caught
  // here and fails the test.
  const auto expectFailure = [](auto&& call, const char* what) {
    try {
      call();
      ADD_FAILURE() << what << " did not fail";
    } catch (const PlatformError& e) {
      const std::string text = e.what();
      EXPECT_FALSE(text.empty()) << what;
      EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << what << ": " << text;
      // Either text will do, because Windows tells a missing last name from a missing folder on
      // the way to it, and the calls below include both.
      EXPECT_TRUE(text == ErrorText(ERROR_FILE_NOT_FOUND) ||
                  text == ErrorText(ERROR_PATH_NOT_FOUND))
          << what << ": " << text;
    }
  };
  expectFailure([&] { fs.GetAttributes("R:\\missing.txt"); }, "GetAttributes");
  expectFailure([&] { fs.LastWriteTime("R:\\missing.txt"); }, "LastWriteTime");
  expectFailure([&] { fs.RemoveFile("R:\\missing.txt"); }, "RemoveFile");
  expectFailure([&] { fs.RemoveFolderTree("R:\\missing"); }, "RemoveFolderTree");
  expectFailure([&] { fs.ReadWholeText("R:\\missing.txt"); }, "ReadWholeText");
  expectFailure([&] { fs.ListFiles("R:\\missing\\"); }, "ListFiles");
  expectFailure([&] { fs.AppendText("R:\\missing\\scan.log", "x"); }, "AppendText");
}

TEST_F(WindowsFileSystemTest, LengthAndLastWriteTimeOfAFile) {
  MakeFile("R:\\five.txt", 0, "12345");
  EXPECT_EQ(fs.FileLength("R:\\five.txt"), 5);
  const std::int64_t written = fs.LastWriteTime("R:\\five.txt");
  // Shows that the time counts seconds since 1970, as std::time does. Two minutes of slack absorb
  // a slow run and coarse file times.
  EXPECT_LE(std::llabs(written - static_cast<std::int64_t>(std::time(nullptr))), 120);
}

TEST_F(WindowsFileSystemTest, HistoryTextIsStoredInTheCodePageAndReadsBack) {
  WindowsFileSystem western(1252);
  const std::string line = "USB was scanned on 31.08.2021 é\r\n";
  western.AppendText("R:\\scan.log", line);
  western.AppendText("R:\\scan.log", line);
  // In UTF-8 é takes two bytes, in code page 1252 the single byte E9. Reading has to turn it back,
  // so the text matches what was appended.
  std::string expected = "USB was scanned on 31.08.2021 \xE9\r\n";
  EXPECT_EQ(RawBytes("R:\\scan.log"), expected + expected);
  EXPECT_EQ(western.ReadWholeText("R:\\scan.log"), line + line);

  // A file written by another program: a leading 255 254 stays, as two characters.
  MakeFile("R:\\old.log", 0, std::string("\xFF\xFE") + "caf\xE9\r\n");
  EXPECT_EQ(western.ReadWholeText("R:\\old.log"), "ÿþcafé\r\n");

  // With the system code page, whatever it is, a line that fits it reads back unchanged.
  fs.AppendText("R:\\acp.log", "plain ASCII line\r\n");
  EXPECT_EQ(fs.ReadWholeText("R:\\acp.log"), "plain ASCII line\r\n");
  // Only under code page 1252 is the stored byte for é known to be E9, so other systems skip this
  // part.
  if (GetACP() == 1252) {
    fs.AppendText("R:\\acp.log", "é\r\n");
    EXPECT_EQ(RawBytes("R:\\acp.log"), "plain ASCII line\r\n\xE9\r\n");
  }
}

// Six folder names of 60 letters make a folder path of 2 + 6 * 61 = 368 characters, and the file
// name brings it to 377, well over the MAX_PATH of 260.
TEST_F(WindowsFileSystemTest, PathsLongerThanMaxPathWork) {
  std::string folder = "R:";
  std::wstring wide = L"\\\\?\\R:";
  for (int i = 0; i < 6; ++i) {
    const std::string part(60, static_cast<char>('a' + i));
    folder += "\\" + part;
    wide += L"\\" + Utf8ToWide(part);
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << GetLastError();
  }
  const std::string file = folder + "\\scan.log";
  ASSERT_GT(file.size(), static_cast<std::size_t>(MAX_PATH));
  fs.AppendText(file, "line\r\n");
  EXPECT_EQ(fs.FileLength(file), 6);
  EXPECT_EQ(fs.ReadWholeText(file), "line\r\n");
  fs.SetAttributes(file, kRo | kHid);
  // The path given is short, but the removal must reach the read-only file at the far end of the
  // long one.
  fs.RemoveFolderTree("R:\\" + std::string(60, 'a'));
  EXPECT_FALSE(Exists("R:\\" + std::string(60, 'a')));
}

// Clearing a threat's attributes must not reach through a link to the folder it points at, which
// may lie off the drive. U:\Recycler is a host link that Wine shows as a reparse point.
TEST(WindowsFileSystemLinkTest, AttributesOfALinkNeverReachItsTarget) {
  const char* hostTarget = std::getenv("DW_TEST_LINK_TARGET");
  if (hostTarget == nullptr || GetDriveTypeW(L"U:\\") == DRIVE_NO_ROOT_DIR) {
    GTEST_SKIP() << "U: with its host link is made by prepare_drives.sh (run through CTest)";
  }
  std::string target = std::string("Z:") + hostTarget;
  std::replace(target.begin(), target.end(), '/', '\\');
  const std::wstring wideTarget = Utf8ToWide(target);
  // The target gets attributes that a change passed on through the link would clear, so such a
  // change would show.
  ASSERT_TRUE(SetFileAttributesW(wideTarget.c_str(), kHid | kSys)) << GetLastError();
  // Wine keeps the system bit of a folder, not always its hidden bit.
  const std::uint32_t targetBefore = RawAttributes(target);
  // Without a kept system bit the final comparison could not notice a clearing, so the test stops
  // here.
  ASSERT_NE(targetBefore & kSys, 0u) << "the target folder keeps no attributes here";
  WindowsFileSystem fs;
  const std::uint32_t linkAttributes = fs.GetAttributes("U:\\Recycler");
  // If the link looked like a plain folder, the rest would say nothing about links.
  ASSERT_NE(linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

  // Where the system cannot change the link as itself, the link keeps its word; the change is
  // never passed on.
  fs.SetAttributes("U:\\Recycler", 0);
  const std::uint32_t linkAfter = fs.GetAttributes("U:\\Recycler") & (kHid | kSys | kRo);
  // Two outcomes are right: the link's own bits are all cleared, or all as they were. A partial
  // change is neither.
  EXPECT_TRUE(linkAfter == 0 || linkAfter == (linkAttributes & (kHid | kSys | kRo))) << linkAfter;
  EXPECT_EQ(RawAttributes(target), targetBefore);
  // The target lies outside the drive that EmptyDrive clears, so its attributes are reset here.
  SetFileAttributesW(wideTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace dw::platform::windows
