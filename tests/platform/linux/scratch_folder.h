#pragma once

#include <string>

namespace dw::testing {

// A fresh folder on the build tree's disk (not tmpfs, which keeps no user xattrs), removed with
// everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  // One inside `base` in place of the build tree's scratch folder.
  explicit ScratchFolder(const std::string& base);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A small NTFS image made with mkntfs and mounted with ntfs-3g through FUSE; unmounted and
// deleted in every outcome.
class NtfsMount {
 public:
  // Why no NTFS volume can be mounted here, or empty when it can.
  static std::string SkipReason();

  NtfsMount();
  ~NtfsMount();
  NtfsMount(const NtfsMount&) = delete;
  NtfsMount& operator=(const NtfsMount&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Root() const { return root_; }
  const std::string& Error() const { return error_; }

 private:
  ScratchFolder folder_;
  std::string root_;
  std::string error_;
  bool mounted_ = false;
};

// Writes a file with some content; creates a folder; a symbolic link; reads an xattr.
void WriteFile(const std::string& path, const std::string& content = "x");
// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void MakeFolder(const std::string& path);
void MakeLink(const std::string& target, const std::string& path);
bool Exists(const std::string& path);  // without following a final link

// Plants a DOS attribute word the way the file system keeps it.
void SetNtfsAttributes(const std::string& path, unsigned value);
// user.DOSATTRIB as text; false when the file system keeps no user xattrs.
bool SetDosAttrib(const std::string& path, const std::string& value);
// The same for an attribute word, written as "0x26" as Samba writes it.
bool SetDosAttrib(const std::string& path, unsigned value);
// True when the file system holding `folder` keeps user.DOSATTRIB (tmpfs, for one, does not).
bool KeepsDosAttrib(const std::string& folder);
// user.DOSATTRIB of `path` as stored, the link itself for a link; "-" when it has none.
std::string DosAttribOf(const std::string& path);

}  // namespace dw::testing
