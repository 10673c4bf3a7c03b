#pragma once

#include <string>

#include "platform/controls.h"
#include "scan/scan_services.h"

namespace dw::scan {

// Examines the root folder of one drive for autorun-worm traces, asks before every removal,
// removes what the user confirms and records one summary in the caption, scan.log and the list.
// Reports its own failures and never throws.
void StartScanning(const ScanServices& services, platform::CaptionControl& caption,
                   platform::HistoryListControl& history, const std::string& root);

}  // namespace dw::scan
