/*
 * Gives the test clock its calendar side: epoch seconds become UTC date parts, and date parts
 * become month-first, 12-hour text.
 */
#include "fakes/fixed_clock.h"

#include <cstdio>

#include "scan/texts/utc_text.h"

namespace dw::fakes {

platform::LocalDateTime FixedClock::Local(std::int64_t secondsSinceEpoch) {
  return scan::UtcDateTime(secondsSinceEpoch);
}

std::string FixedClock::ShortDate(const platform::LocalDateTime& t) {
  return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year);
}

std::string FixedClock::LongTime(const platform::LocalDateTime& t) {
  // Hours 0 and 12 both show as 12: 0:05:09 gives "12:05:09 AM", 15:05:09 gives "3:05:09 PM".
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, t.minute, t.second,
                t.hour < 12 ? "AM" : "PM");
  return text;
}

}  // namespace dw::fakes
