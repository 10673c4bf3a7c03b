/*
 * Checks what the drive source reports for the prepared drives and for letters that name no drive.
 * The first test compares letters, readiness, type and label with the known setup of R:, S: and
 * T:, plus C:. The second separates a well-formed letter without a drive, which is merely not
 * ready, from text that is no drive letter at all, which is an error.
 */
#include "platform/windows/windows_drive_source.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform_error.h"
#include "removable_drive.h"

namespace dw::platform::windows {
namespace {

TEST(WindowsDriveSourceTest, ReportsLettersTypesReadinessAndLabels) {
  const std::string why = testing::WhyDriveUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  WindowsDriveSource drives;

  const std::vector<std::string> letters = drives.DriveLetters();
  EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
  for (const char* wanted : {"C", "R", "S", "T"}) {
    EXPECT_NE(std::find(letters.begin(), letters.end(), wanted), letters.end()) << wanted;
  }

  struct Case {
    std::string letter;
    bool ready;
    int type;
    std::string label;
  };
  for (const Case& c :
       {Case{"R", true, drive_type::kRemovable, ""},
        Case{"S", true, drive_type::kRemovable, "DATA"},
        Case{"T", false, drive_type::kRemovable, ""}, Case{"C", true, drive_type::kFixed, ""}}) {
    EXPECT_EQ(drives.IsReady(c.letter), c.ready) << c.letter;
    // The type is expected even of T:, which is never ready.
    EXPECT_EQ(drives.DriveType(c.letter), c.type) << c.letter;
    // A drive that is not ready has no label to read, and the label of C: depends on the machine.
    if (c.ready && c.letter != "C") {
      EXPECT_EQ(drives.VolumeName(c.letter), c.label) << c.letter;
    }
  }
  EXPECT_TRUE(drives.IsReady("r"));  // either case names the drive
}

TEST(WindowsDriveSourceTest, AskingANotReadyOrInvalidDriveFails) {
  const std::string why = testing::WhyDriveUnavailable();
  if (!why.empty()) GTEST_SKIP() << why;
  WindowsDriveSource drives;
  const std::vector<std::string> letters = drives.DriveLetters();
  std::string unused;
  // Walks down from Q to D and stops at the first letter not listed: with Q and P taken it picks
  // O. The prepared R:, S: and T: lie outside the range.
  for (char c = 'Q'; c >= 'D' && unused.empty(); --c) {
    if (std::find(letters.begin(), letters.end(), std::string(1, c)) == letters.end()) {
      unused = std::string(1, c);
    }
  }
  ASSERT_FALSE(unused.empty());
  EXPECT_FALSE(drives.IsReady(unused));
  EXPECT_THROW(drives.VolumeName(unused), PlatformError);
  // Empty, too long, a digit and a bare colon: here even IsReady throws instead of answering
  // false.
  for (const char* bad : {"", "RR", "1", ":"}) {
    EXPECT_THROW(drives.DriveType(bad), PlatformError) << bad;
    EXPECT_THROW(drives.IsReady(bad), PlatformError) << bad;
  }
}

}  // namespace
}  // namespace dw::platform::windows
