#pragma once

#include <string>

#include "platform/clock.h"

namespace dw::scan {

// The current local date and time in the locale's general date form: short date, one blank,
// long time; at exactly midnight the time is left out.
std::string GeneralDateNow(platform::Clock& clock);

}  // namespace dw::scan
