#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace dw::scan {

// The civil date and time in UTC for seconds since the Unix epoch, worked out without any OS
// time call: what a clock that knows no time zone shows.
platform::LocalDateTime UtcDateTime(std::int64_t seconds);

}  // namespace dw::scan
