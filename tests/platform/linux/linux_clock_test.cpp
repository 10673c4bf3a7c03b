#include "platform/linux/linux_clock.h"

#include <gtest/gtest.h>

#include <locale.h>

namespace dw::platform::linux_backend {
namespace {

const LocalDateTime kAfternoon{2021, 8, 31, 15, 5, 9};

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
