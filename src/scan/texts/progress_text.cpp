/*
 * Puts the state of long work into words and into a bar position; in both, a total of 0 means that
 * it is not known.
 */
#include "scan/texts/progress_text.h"

#include <algorithm>

#include "scan/texts/size_text.h"

namespace dw::scan {

std::string ProgressCountText(std::uint64_t done, std::uint64_t total,
                              platform::WorkProgress::Unit unit) {
  if (unit == platform::WorkProgress::Unit::kBytes) {
    return total > 0 ? SizeText(done) + " of " + SizeText(total) : SizeText(done);
  }
  if (total > 0) return std::to_string(done) + " of " + std::to_string(total) + " items";
  return std::to_string(done) + (done == 1 ? " item" : " items");
}

int ProgressPermille(std::uint64_t done, std::uint64_t total) {
  // Also keeps the division below from dividing by zero.
  if (total == 0) return 0;
  // Done may pass the total when an entry grew after it was measured.
  const long double part = static_cast<long double>(std::min(done, total)) / total;
  // The cast cuts the fraction off: 1999 of 2000 gives 999, not 1000.
  return static_cast<int>(part * 1000);
}

}  // namespace dw::scan
