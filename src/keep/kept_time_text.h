#pragma once

#include <cstdint>
#include <string>

namespace dw::keep {

// "2026-12-13 21:35:07 UTC" for seconds since the Unix epoch, with no OS time call.
std::string KeptTimeText(std::int64_t seconds);

}  // namespace dw::keep
