/*
 * Builds date text from the clock's own formatting.
 */
#include "scan/date_text.h"

namespace dw::scan {

std::string GeneralDateNow(platform::Clock& clock) {
  // One reading serves both parts, so they cannot straddle midnight.
  const platform::LocalDateTime now = clock.Now();
  std::string text = clock.ShortDate(now);
  if (now.hour != 0 || now.minute != 0 || now.second != 0) text += " " + clock.LongTime(now);
  return text;
}

}  // namespace dw::scan
