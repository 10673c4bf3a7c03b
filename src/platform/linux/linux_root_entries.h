#pragma once

// How the parts of a held root reach the entries of an open folder: by descriptor and own name,
// links never followed. Private to LinuxOpenedRoot's files.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/dos_attributes.h"
#include "platform/linux/errno_error.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/linux/scoped_fd.h"
#include "platform/tree_item.h"

namespace dw::platform::linux_backend::root_entries {

inline constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// What statx tells about an entry, links not followed.
struct Entry {
  mode_t mode = 0;
  FolderIdentity identity;
  bool mountRoot = false;
  std::int64_t size = 0;
  std::int64_t lastWrite = 0;
  std::int64_t changeTime = 0;             // nanoseconds
  std::int64_t writeTime = 0;              // nanoseconds
  std::uint64_t links = 1;                 // names of a file: more than one for a hard link
  std::optional<std::uint64_t> allocated;  // bytes of blocks, when the file system tells
  bool IsFolder() const { return S_ISDIR(mode); }
  bool IsLink() const { return S_ISLNK(mode); }
};

// statx of `name` in `dirFd` with `flags`; throws ErrnoError.
Entry StatAt(int dirFd, const char* name, int flags);
// The entry itself when it is a link.
Entry StatEntry(int dirFd, const std::string& name);
Entry StatFd(int fd);

// Only an entry's own name reaches the file system: never a path, never "." or "..".
void CheckName(const std::string& name);
bool IsEntryName(const std::string& name);

// The entry by a path that goes through the open folder itself, for the calls that take a
// path only (the attribute xattrs); a final link is still not followed by the l* calls.
std::string ProcPath(int dirFd, const std::string& name);

// The same for every entry of one listing: the folder's part is made once and each entry's
// name put in place of the one before, so a long listing builds no string per entry.
class ProcNames {
 public:
  explicit ProcNames(int dirFd);
  const std::string& Of(std::string_view name);

 private:
  std::string path_;
  std::size_t prefix_;
};

struct Listed {
  std::string name;
  unsigned char type;
};

// Reads a folder through a descriptor of its own (the caller's stays where it is), calling
// visit(name, type) for every entry but "." and "..". Types the listing does not give are
// looked up without following links.
template <class Visit>
void EachEntry(int folderFd, Visit&& visit) {
  ScopedFd own(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own.Valid()) ThrowErrno();
  DIR* dir = ::fdopendir(own.Get());
  if (dir == nullptr) ThrowErrno();
  own.Release();
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{dir};
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      if (errno != 0) ThrowErrno();
      return;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
    }
    visit(std::string_view(name), type);
  }
}

std::vector<Listed> Snapshot(int folderFd);

// The attribute word through `channel`, or empty when the drive cannot tell or reading fails.
std::optional<std::uint32_t> AttributesOf(AttributeChannel channel, int dirFd,
                                          const std::string& name, const Entry& entry);

// Another file system, or another mount of the same one, sits on this folder.
bool OtherMount(const Entry& folder, const FolderIdentity& root);

// Opens the folder `name` of `parentFd` that `seen` describes, making it readable and writable
// for its owner where it is not and `makeWritable` asks so (it is about to be emptied anyway).
// Throws when what was opened is not that folder (it was replaced meanwhile) or lies on another
// mount.
ScopedFd EnterFolder(int parentFd, const std::string& name, const Entry& seen,
                     const FolderIdentity& root, bool makeWritable);

// One folder on the way down a tree: its name in the folder above, who it is, what it held
// when it was entered and how far through that the walk is.
struct Level {
  std::string name;
  std::string relativePath;
  FolderIdentity identity;
  std::vector<Listed> entries;
  std::size_t next = 0;
  bool keep = false;  // something inside it stays, so it stays too
};

// Goes from the folder `fd` up to its parent, which must be `parent`.
ScopedFd GoUp(int fd, const FolderIdentity& parent);

EntryIdentity IdentityOf(const Entry& entry);
// The kind a walk gives the entry.
TreeItem::Kind KindOf(const Entry& entry, const FolderIdentity& root);

// ntfs-3g reaches a short name ("WINDOW~1") only in the capitals it is stored in, where Windows
// takes any case: those capitals, with what they reach in `st`, when they reach an entry.
std::optional<std::string> ShortNameInCapitals(int dirFd, const std::string& name, struct stat& st);

}  // namespace dw::platform::linux_backend::root_entries
