#pragma once

#include <cstdint>
#include <string>

#include "platform/long_work.h"

namespace dw::scan {

// How far a piece of long work is, as the progress window and the terminal show it:
// "1.4 MB of 195.0 MB", "12 of 2000 items", or "12 items" while the total is not known.
std::string ProgressCountText(std::uint64_t done, std::uint64_t total,
                              platform::WorkProgress::Unit unit);

// The whole number of thousandths done, for a progress bar; 0 while the total is not known.
int ProgressPermille(std::uint64_t done, std::uint64_t total);

}  // namespace dw::scan
