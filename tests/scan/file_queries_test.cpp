/*
 * Runs the file queries and path helpers, the former against an in-memory drive that is built anew
 * for each test. The yes-or-no queries answer false for missing entries, missing drives and failed
 * attribute reads alike. ReadTextFile is stricter: a missing file gives an empty string, but a
 * failed read reaches the caller as PlatformError.
 */
#include "scan/file_queries.h"

#include <gtest/gtest.h>

#include "fakes/memory_file_system.h"
#include "platform/platform_error.h"
#include "scan/paths.h"

namespace dw::scan {
namespace {

using Op = fakes::MemoryFileSystem::Op;

class FileQueries : public ::testing::Test {
 protected:
  FileQueries() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddFile("C:\\App\\notes.txt", 32, "one\r\ntwo\r\n");
    fs.AddFile("C:\\App\\empty.txt", 32, "");
    // The escape \xFE ends before h, which is no hex digit, so the content starts with the bytes
    // 0xFF and 0xFE.
    fs.AddFile("C:\\App\\bom.txt", 32, "\xFF\xFEh\0i");
    // 34 is 32 + 2, and the 2 is the hidden bit that makes OrdinaryFileExists answer false.
    fs.AddFile("C:\\App\\hidden.log", 34, "x");
    fs.AddDrive("E:");
  }
  fakes::MemoryFileSystem fs;
};

TEST_F(FileQueries, PathExistsAndIsFolderNeverFail) {
  EXPECT_TRUE(PathExists(fs, "C:\\App\\notes.txt"));
  EXPECT_FALSE(PathExists(fs, "C:\\App\\missing.txt"));
  EXPECT_FALSE(PathExists(fs, "G:\\anything"));  // no such drive
  EXPECT_TRUE(IsFolder(fs, "E:"));
  EXPECT_FALSE(IsFolder(fs, "C:\\App\\notes.txt"));
  // The folder does exist in the fixture, so the false below comes from the failed attribute read.
  fs.FailOn(Op::kGetAttributes, "C:\\App", "I/O error");
  EXPECT_FALSE(IsFolder(fs, "C:\\App"));
  fs.RemoveDrive("E:");
  EXPECT_FALSE(IsFolder(fs, "E:"));
}

TEST_F(FileQueries, OrdinaryFileExistsSkipsHiddenAndFolders) {
  EXPECT_TRUE(OrdinaryFileExists(fs, "C:\\App\\notes.txt"));
  EXPECT_FALSE(OrdinaryFileExists(fs, "C:\\App\\hidden.log"));
  EXPECT_FALSE(OrdinaryFileExists(fs, "C:\\App"));
  EXPECT_FALSE(OrdinaryFileExists(fs, "C:\\App\\missing"));
}

TEST_F(FileQueries, ReadTextFileKeepsEverything) {
  EXPECT_EQ(ReadTextFile(fs, "C:\\App\\missing.txt"), "");
  // A zero-length file reads as this marker, which tells it apart from a missing one.
  EXPECT_EQ(ReadTextFile(fs, "C:\\App\\empty.txt"), "empty file");
  EXPECT_EQ(ReadTextFile(fs, "C:\\App\\notes.txt"), "one\r\ntwo\r\n");
  const std::string bom = ReadTextFile(fs, "C:\\App\\bom.txt");
  ASSERT_GE(bom.size(), 2u);
  // Where char is signed, 0xFF would compare as -1, hence the cast.
  EXPECT_EQ(static_cast<unsigned char>(bom[0]), 255);
  EXPECT_EQ(static_cast<unsigned char>(bom[1]), 254);
}

TEST_F(FileQueries, ReadTextFilePassesReadFailuresOn) {
  fs.FailOn(Op::kRead, "C:\\App\\notes.txt", "Sharing violation");
  EXPECT_THROW(ReadTextFile(fs, "C:\\App\\notes.txt"), platform::PlatformError);
}

TEST(Paths, RootsAndJoins) {
  EXPECT_EQ(RootFolder("E:"), "E:\\");
  EXPECT_EQ(RootFolder("/media/stick"), "/media/stick/");
  EXPECT_EQ(JoinPath("C:\\App", "scan.log"), "C:\\App\\scan.log");
  // The folder already ends in a separator, so none is added.
  EXPECT_EQ(JoinPath("D:\\", "scan.log"), "D:\\scan.log");
  EXPECT_EQ(JoinPath("/opt/dw", "scan.log"), "/opt/dw/scan.log");
  EXPECT_EQ(TrimBlanks("  E:  "), "E:");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace dw::scan
