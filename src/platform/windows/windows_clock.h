#pragma once

#include "platform/clock.h"

namespace dw::platform::windows {

// Local time and its text in the user's locale; seconds from the performance counter.
class WindowsClock : public Clock {
 public:
  WindowsClock();
  LocalDateTime Now() override;
  LocalDateTime Local(std::int64_t secondsSinceEpoch) override;
  std::string ShortDate(const LocalDateTime& t) override;
  std::string LongTime(const LocalDateTime& t) override;
  double Seconds() override;

 private:
  double ticksPerSecond_;
};

}  // namespace dw::platform::windows
