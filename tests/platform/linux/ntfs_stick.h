#pragma once

#include <string>

#include "platform/linux/scratch_folder.h"

namespace dw::testing {

// An NTFS stick: an image made by mkntfs with the given label and its serial set to `serial`
// (16 hex digits), on a loop device of its own, mounted with ntfs-3g on a folder of the caller's
// choice. Two of them with one label and different serials are two sticks a name cannot tell
// apart. Unmounted, detached and deleted in every outcome.
class NtfsStick {
 public:
  // Why no such stick can be had here, or empty when it can.
  static std::string SkipReason();

  NtfsStick(const std::string& label, const std::string& serial);
  ~NtfsStick();
  NtfsStick(const NtfsStick&) = delete;
  NtfsStick& operator=(const NtfsStick&) = delete;

  bool MountOn(const std::string& folder);
  void Unmount();
  const std::string& Error() const { return error_; }

 private:
  ScratchFolder folder_;
  std::string device_;
  std::string mountedOn_;
  std::string error_;
};

}  // namespace dw::testing
