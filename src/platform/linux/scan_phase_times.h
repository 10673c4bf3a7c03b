#pragma once

namespace dw::platform::linux_backend {

// With DW_SCAN_TIMES set in the environment, writes "drivewarden-scan: <phase> <ms> ms" to
// standard error: the milliseconds from the first mark to this one. Shows where a scan's time
// goes on any machine, a test VM included, with no profiler at hand; silent otherwise.
void MarkScanPhase(const char* phase);

}  // namespace dw::platform::linux_backend
