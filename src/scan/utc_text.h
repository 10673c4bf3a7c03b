#pragma once

#include <cstdint>
#include <string>

namespace dw::scan {

// "2026-12-13 21:35 UTC" (or "2026-12-13 21:35:07 UTC" with seconds) for seconds since the
// Unix epoch, worked out without any OS time call.
std::string UtcText(std::int64_t seconds, bool withSeconds);

}  // namespace dw::scan
