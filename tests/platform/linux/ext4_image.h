#pragma once

#include <string>

#include "platform/linux/scratch_folder.h"

namespace dw::testing {

// A small ext4 file system in an image file, mounted through a loop device on a folder of the
// caller's choice. ext4 keeps user.DOSATTRIB and is case-sensitive, as a Linux-formatted stick
// is. Unmounted (lazily, as a pulled stick is) and deleted in every outcome.
class Ext4Image {
 public:
  // Why no ext4 image can be mounted here, or empty when it can.
  static std::string SkipReason();

  // The image file goes into `imageFolder` when one is given, else into a scratch folder.
  explicit Ext4Image(const std::string& imageFolder = {});
  ~Ext4Image();
  Ext4Image(const Ext4Image&) = delete;
  Ext4Image& operator=(const Ext4Image&) = delete;

  // Mounts the image on `folder`; false (with Error() set) when that fails.
  bool MountOn(const std::string& folder);
  // Detaches it from the folder at once, even while something still holds it open.
  void Unmount();
  // A plain umount, as the desktop's Eject does: false (with Error() set) while anything still
  // holds the file system open.
  bool Eject();
  const std::string& Error() const { return error_; }

 private:
  ScratchFolder folder_;
  std::string image_;
  std::string mountedOn_;
  std::string error_;
};

// A bind mount of `source` on `target`, undone at the end.
class BindMount {
 public:
  BindMount(const std::string& source, const std::string& target);
  ~BindMount();
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_ = false;
};

// A tmpfs of `size` (as mount's size= option takes it) mounted on `target`, undone at the end
// whatever the test's outcome.
class TmpfsMount {
 public:
  explicit TmpfsMount(const std::string& target, const std::string& size = "64m");
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;
  bool Mounted() const { return mounted_; }
  // Why it could not be mounted, for a skipped test.
  const std::string& Error() const { return error_; }

 private:
  std::string target_;
  std::string error_;
  bool mounted_ = false;
};

}  // namespace dw::testing
