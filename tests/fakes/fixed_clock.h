#pragma once

#include <string>

#include "platform/clock.h"

namespace dw::fakes {

// A clock that shows a set time in United States form (8/31/2021 3:05:09 PM) and whose seconds
// move only when told, or by `step` at every reading.
class FixedClock : public platform::Clock {
 public:
  platform::LocalDateTime now{2021, 8, 31, 15, 5, 9};
  double seconds = 0.0;
  double step = 0.0;
  int nowReadings = 0;

  platform::LocalDateTime Now() override {
    ++nowReadings;
    return now;
  }
  // Moments given in seconds show in UTC, the same on every test machine.
  platform::LocalDateTime Local(std::int64_t secondsSinceEpoch) override;
  std::string ShortDate(const platform::LocalDateTime& t) override;
  std::string LongTime(const platform::LocalDateTime& t) override;
  double Seconds() override {
    const double value = seconds;
    seconds += step;
    return value;
  }
};

}  // namespace dw::fakes
