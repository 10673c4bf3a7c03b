// scan.log stays line-whole on the Windows backend: each new line starts on a line of its own,
// and a write that a full disk cuts short leaves nothing behind.
#include <gtest/gtest.h>
#include <windows.h>
#undef DeleteFile

#include <string>

#include "platform/platform_error.h"
#include "platform/windows/windows_file_system.h"
#include "removable_drive.h"
#include "scan/scan_history.h"
#include "scan/scan_log_append_cases.h"

namespace dw::platform::windows {
namespace {

using namespace testing;

TEST(ScanLogLinesTest, ANewLineStartsOnItsOwnLineWhateverTheFileEndsWith) {
  if (const std::string why = WhyDriveUnavailable(); !why.empty()) GTEST_SKIP() << why;
  EmptyDrive();
  WindowsFileSystem fs(1252);
  const std::string log = std::string(kDrive) + "\\scan.log";
  for (const auto& c : dw::testing::ScanLogAppendCases()) {
    DeleteFileW(L"R:\\scan.log");
    if (c.before) MakeFile(log, 0, *c.before);
    scan::AppendToScanLog(fs, log, "new");
    EXPECT_EQ(RawBytes(log), c.after) << c.label;
    EXPECT_EQ(scan::HistoryItems(c.after).back(), "new") << c.label;
  }
  EmptyDrive();
}

// Q: is mapped by full_drive.sh to a tmpfs of four pages, where scan.log fills all but ten bytes
// of its last page and a filler file takes every other page: an append writes ten bytes and then
// meets a full disk.
TEST(FullDriveTest, AFailedAppendLeavesNoFragmentAndTheNextLineIsWhole) {
  const std::string log = "Q:\\scan.log";
  if (GetFileAttributesW(L"Q:\\filler") == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "Q: is not the full drive that full_drive.sh prepares (it needs root)";
  }
  const std::string before = RawBytes(log);
  ASSERT_EQ(before.size(), 4086u);
  const std::string line =
      "USB was scanned on 8/31/2021 3:05:09 PM and no viruses/threats were found.";

  // The drive really does take part of a plain write before it is full.
  {
    HANDLE h = CreateFileW(L"Q:\\scan.log", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at{};
    SetFilePointerEx(h, at, nullptr, FILE_END);
    DWORD written = 0;
    // Wine reports the ten bytes as a short write; the next write is the one that fails.
    WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    EXPECT_EQ(written, 10u);
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    EXPECT_EQ(size.QuadPart, 4096);
    at.QuadPart = static_cast<LONGLONG>(before.size());
    EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h));
    CloseHandle(h);
  }

  WindowsFileSystem fs(1252);
  try {
    scan::AppendToScanLog(fs, log, line);
    ADD_FAILURE() << "the append on a full disk did not fail";
  } catch (const PlatformError& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_EQ(RawBytes(log), before);

  ASSERT_TRUE(DeleteFileW(L"Q:\\filler"));
  scan::AppendToScanLog(fs, log, line);
  EXPECT_EQ(RawBytes(log), before + line + "\r\n");
}

}  // namespace
}  // namespace dw::platform::windows
