#pragma once

#include <cstdint>
#include <string>

namespace dw::platform {

struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The current local time, its text in the user's locale, and a seconds clock for waits.
class Clock {
 public:
  virtual ~Clock() = default;

  virtual LocalDateTime Now() = 0;
  // A moment given as seconds since the Unix epoch (a file's last change, a kept time) in the
  // user's local time.
  virtual LocalDateTime Local(std::int64_t secondsSinceEpoch) = 0;
  // The locale's short date, and its long time with seconds.
  virtual std::string ShortDate(const LocalDateTime& t) = 0;
  virtual std::string LongTime(const LocalDateTime& t) = 0;
  // Whole and fractional seconds on a steady clock.
  virtual double Seconds() = 0;
};

}  // namespace dw::platform
