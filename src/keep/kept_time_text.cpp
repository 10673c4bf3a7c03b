/*
 * Formats epoch seconds through the scan code's shared UTC formatter.
 */
#include "keep/kept_time_text.h"

#include "scan/utc_text.h"

namespace dw::keep {

std::string KeptTimeText(std::int64_t seconds) {
  return scan::UtcText(seconds, true);
}

}  // namespace dw::keep
