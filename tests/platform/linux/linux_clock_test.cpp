/*
 * Checks how the clock turns seconds into local fields, writes a date and a time by a named
 * locale, and copes with a locale it cannot find. The formatting tests share one fixed moment,
 * while the time zone test changes TZ for the whole process and puts it back at its end.
 */
#include "platform/linux/linux_clock.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace dw::platform::linux_backend {
namespace {

// The hour lies after noon so that 12-hour and 24-hour styles differ: 15:05:09 against 03:05:09
// PM.
const LocalDateTime kAfternoon{2021, 8, 31, 15, 5, 9};

// A moment in seconds shows in the user's time zone, not in UTC.
TEST(LinuxClockTest, MomentsShowInTheLocalTimeZone) {
  const char* saved = std::getenv("TZ");
  // Copied before the first setenv, since the pointer from getenv may go stale once TZ changes.
  const std::string before = saved != nullptr ? saved : "";
  LinuxClock clock("C");
  // A POSIX offset is what must be added to reach UTC, so its sign looks reversed: 08:00 UTC shows
  // as 13:30 under IST-5:30, and XYZ+10 goes back to 22:00 on the day before.
  const struct {
    const char* zone;
    LocalDateTime shown;
  } cases[] = {
      {"UTC0", {2027, 1, 15, 8, 0, 0}},
      {"IST-5:30", {2027, 1, 15, 13, 30, 0}},
      {"EST5", {2027, 1, 15, 3, 0, 0}},
      {"XYZ+10", {2027, 1, 14, 22, 0, 0}},
  };
  for (const auto& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    const LocalDateTime t = clock.Local(1'800'000'000);
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{c.shown.year, c.shown.month, c.shown.day, c.shown.hour,
                                c.shown.minute, c.shown.second}))
        << c.zone;
  }
  if (saved != nullptr) {
    ::setenv("TZ", before.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(LinuxClockTest, WritesTheLocalesShortDateAndLongTime) {
  LinuxClock portable("C");
  EXPECT_EQ(portable.ShortDate(kAfternoon), "08/31/21");
  EXPECT_EQ(portable.LongTime(kAfternoon), "15:05:09");

  const locale_t probe = ::newlocale(LC_TIME_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
  if (probe == static_cast<locale_t>(nullptr)) {
    GTEST_SKIP() << "the en_US.UTF-8 locale is not installed here";
  }
  ::freelocale(probe);
  LinuxClock us("en_US.UTF-8");
  EXPECT_EQ(us.ShortDate(kAfternoon), "08/31/2021");
  EXPECT_EQ(us.LongTime(kAfternoon), "03:05:09 PM");
}

TEST(LinuxClockTest, AnUnknownLocaleFallsBackToThePortableOne) {
  LinuxClock clock("xx_NOWHERE.UTF-8");
  EXPECT_EQ(clock.ShortDate(kAfternoon), "08/31/21");
  const LocalDateTime now = clock.Now();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(clock.Seconds(), 0.0);
}

}  // namespace
}  // namespace dw::platform::linux_backend
