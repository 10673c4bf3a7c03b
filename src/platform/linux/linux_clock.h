#pragma once

#include <locale.h>

#include "platform/clock.h"

namespace dw::platform::linux_backend {

// Local time, written in the date and time forms of the user's LC_TIME locale (the locale's
// D_FMT and T_FMT). The locale is its own object, so the process-wide locale is left alone.
class LinuxClock : public Clock {
 public:
  // `localeName` as setlocale takes it; empty means the user's environment.
  explicit LinuxClock(const char* localeName = "");
  ~LinuxClock() override;
  LinuxClock(const LinuxClock&) = delete;
  LinuxClock& operator=(const LinuxClock&) = delete;

  LocalDateTime Now() override;
  LocalDateTime Local(std::int64_t secondsSinceEpoch) override;
  std::string ShortDate(const LocalDateTime& t) override;
  std::string LongTime(const LocalDateTime& t) override;
  double Seconds() override;

 private:
  std::string Format(const LocalDateTime& t, int item);
  locale_t locale_;
};

}  // namespace dw::platform::linux_backend
