/*
 * Both functions join the clock's short date and long time with one blank, and only the one for
 * the current moment can leave the time out.
 */
#include "scan/texts/date_text.h"

namespace dw::scan {

std::string GeneralDateNow(platform::Clock& clock) {
  const platform::LocalDateTime now = clock.Now();
  std::string text = clock.ShortDate(now);
  // The test is to the second: 00:00:01 still shows its time.
  if (now.hour != 0 || now.minute != 0 || now.second != 0) text += " " + clock.LongTime(now);
  return text;
}

std::string DateTimeText(platform::Clock& clock, std::int64_t secondsSinceEpoch) {
  const platform::LocalDateTime t = clock.Local(secondsSinceEpoch);
  return clock.ShortDate(t) + " " + clock.LongTime(t);
}

}  // namespace dw::scan
