#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/drive_source.h"
#include "platform/file_system.h"
#include "platform/long_work.h"
#include "platform/scan_observer.h"
#include "platform/sha256.h"
#include "platform/worm_review.h"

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
  // Runs the keeping and removal of a confirmed entry while the window keeps painting; when not
  // set they run on the calling thread.
  platform::LongWork* work = nullptr;
  // Puts all of a drive's worm findings to the user at once; when not set, each is asked about
  // on its own.
  platform::WormReview* review = nullptr;
  // Where the copies kept by a scan are restored, said after the scan in the same box as what
  // was made visible; nothing is said when not set.
  std::function<std::string(std::size_t copies)> keptCopiesNote = nullptr;
  // Names drives as people know them; when not set, a drive is named by its root.
  platform::DriveSource* drives = nullptr;
  // Hears each finding and what was done about it; none hears nothing.
  platform::ScanObserver* observer = nullptr;
  // Tells copies of the worm's program apart from the owner's programs by their whole bytes;
  // without it only programs a worm shortcut names are the worm's.
  platform::Sha256* digest = nullptr;
};

}  // namespace dw::scan
