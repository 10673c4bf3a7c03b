/*
 * Checks the Windows clock's date and time texts, its current time and its running seconds, and
 * the paths reported for the running program. Expected texts are in the United States format, so
 * the checks that depend on them run only under that user locale.
 */
#include "platform/windows/windows_clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/windows/application_paths.h"
#include "platform/windows/text_encoding.h"
#include "scan/texts/date_text.h"

namespace dw::platform::windows {
namespace {

// If the name cannot be read, the zeroed buffer gives an empty string and the answer is false.
bool UnitedStatesUser() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  return std::wstring(name) == L"en-US";
}

TEST(WindowsClockTest, DateAndTimeFollowTheUsersLocale) {
  if (!UnitedStatesUser()) GTEST_SKIP() << "the user locale is not en-US (CTest sets LANG)";
  WindowsClock clock;
  struct Case {
    LocalDateTime t;
    std::string date, time;
  };
  // Covers both ends of the 12-hour clock: hour 0 reads 12 AM and hour 12 reads 12 PM. Month, day
  // and hour have no leading zero.
  for (const Case& c : {Case{{2021, 8, 31, 15, 5, 9}, "8/31/2021", "3:05:09 PM"},
                        Case{{2021, 1, 2, 0, 0, 1}, "1/2/2021", "12:00:01 AM"},
                        Case{{1999, 12, 31, 12, 30, 0}, "12/31/1999", "12:30:00 PM"}}) {
    EXPECT_EQ(clock.ShortDate(c.t), c.date);
    EXPECT_EQ(clock.LongTime(c.t), c.time);
  }
}

TEST(WindowsClockTest, NowIsTheLocalTimeAndSecondsAdvance) {
  WindowsClock clock;
  SYSTEMTIME before{};
  GetLocalTime(&before);
  const LocalDateTime now = clock.Now();
  EXPECT_EQ(now.year, before.wYear);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  // Text of the real current time has no gaps: short date, one blank, long time.
  if (UnitedStatesUser() && (now.hour || now.minute || now.second)) {
    const std::string text = scan::GeneralDateNow(clock);
    EXPECT_EQ(text.find("  "), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("AM") || text.ends_with("PM")) << text;
  }
  const double start = clock.Seconds();
  Sleep(50);
  const double elapsed = clock.Seconds() - start;
  // The lower bound leaves slack for a coarse timer; the upper one confirms the unit, as
  // milliseconds would give about 50.
  EXPECT_GT(elapsed, 0.03);
  EXPECT_LT(elapsed, 5.0);
}

TEST(ApplicationPathsTest, ProgramFileAndFolderNameThisTestProgram) {
  const std::string program = ProgramFilePath();
  const std::string folder = ApplicationFolder();
  EXPECT_TRUE(program.ends_with("\\windows_backend_tests.exe")) << program;
  // Holds only if the folder comes without a trailing backslash.
  EXPECT_EQ(program.substr(0, folder.size() + 1), folder + "\\");
  EXPECT_NE(GetFileAttributesW(Utf8ToWide(program).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace dw::platform::windows
