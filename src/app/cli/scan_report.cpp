/*
 * Maps each kind of scan action to the fixed word used in reports.
 */
#include "app/cli/scan_report.h"

namespace dw::app::cli {

const char* ActionName(platform::ScanActionKind kind) {
  switch (kind) {
    case platform::ScanActionKind::kDeleted:
      return "deleted";
    case platform::ScanActionKind::kMadeVisible:
      return "made-visible";
    case platform::ScanActionKind::kRenamed:
      return "renamed";
    case platform::ScanActionKind::kLeft:
      return "left";
    case platform::ScanActionKind::kFailed:
      return "failed";
  }
  // With no default case a compiler can warn about an unhandled kind; a value outside the
  // enumerators reads as "left".
  return "left";
}

}  // namespace dw::app::cli
