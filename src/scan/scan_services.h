#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"

namespace dw::scan {

class KeepBeforeRemoval;

// What a scan and the history need from the outside world. The window owns one.
struct ScanServices {
  platform::FileSystem& fs;
  platform::Dialogs& dialogs;
  platform::Clock& clock;
  std::string scanLogPath;  // the history file, scan.log
  // Keeps a copy of each confirmed entry before it is removed; none when not set.
  KeepBeforeRemoval* keeper = nullptr;
};

}  // namespace dw::scan
