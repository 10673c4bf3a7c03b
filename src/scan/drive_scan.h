#pragma once

#include <string>

#include "platform/controls.h"
#include "scan/scan_services.h"

namespace dw::scan {

// What a scan did, for the caller's own notes.
struct ScanOutcome {
  bool scanned = false;      // it passed its guard and ended with a summary
  bool rootRead = false;     // the root could be opened and listed: the rules had something to see
  int found = 0;             // entries offered for removal
  int removed = 0;           // entries removed
  int offeredVisible = 0;    // entries offered to be made visible again
  int revealed = 0;          // entries made visible again
  int failed = 0;            // actions that failed after the user asked for them
  int keptCopies = 0;        // copies kept of what was removed
  bool interrupted = false;  // the drive went away or was replaced before the scan ended
};

// Examines the root folder of one drive for autorun-worm traces, asks before every removal,
// removes what the user confirms and records one summary in the caption, scan.log and the list.
// Every rule's findings are put to the user in one review where the services offer one.
// Reports its own failures and never throws.
ScanOutcome StartScanning(const ScanServices& services, platform::CaptionControl& caption,
                          platform::HistoryListControl& history, const std::string& root);

}  // namespace dw::scan
