#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace dw::scan {

// The current local date and time in the locale's general date form: short date, one blank,
// long time; at exactly midnight the time is left out.
std::string GeneralDateNow(platform::Clock& clock);

// A moment (seconds since the Unix epoch) in the user's local time, as every list and detail
// shows it: the locale's short date, one blank, its long time.
std::string DateTimeText(platform::Clock& clock, std::int64_t secondsSinceEpoch);

}  // namespace dw::scan
