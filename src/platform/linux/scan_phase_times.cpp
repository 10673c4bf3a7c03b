/*
 * Prints the time since the first mark for each scan phase; the environment is looked at once, on
 * the first call.
 */
#include "platform/linux/scan_phase_times.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace dw::platform::linux_backend {

void MarkScanPhase(const char* phase) {
  static const bool wanted = std::getenv("DW_SCAN_TIMES") != nullptr;
  if (!wanted) return;
  // Set by the first mark, which therefore shows about 0.0 ms.
  static const auto first = std::chrono::steady_clock::now();
  const std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - first;
  std::fprintf(stderr, "drivewarden-scan: %s %.1f ms\n", phase, since.count());
}

}  // namespace dw::platform::linux_backend
