#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dw::platform::linux_backend {

// Where a file system keeps the DOS attribute word. Each channel falls back to the next one
// that can serve an entry: FAT ioctl -> none; NTFS xattr -> user.DOSATTRIB -> POSIX.
enum class AttributeChannel {
  kFatIoctl,        // vfat, and exFAT on kernels that serve the FAT ioctls there (6.12, not 6.1)
  kNtfsXattr,       // ntfs-3g and ntfs3: system.ntfs_attrib_be, 4 bytes big-endian
  kDosAttribXattr,  // user.DOSATTRIB kept by Samba and Wine
  kPosix,  // directory from the type, hidden for a leading dot, read-only without write bits
  // The drive keeps real attributes that this kernel gives no way to read (exFAT without the FAT
  // ioctls). The POSIX view of such a drive would be a guess, so none is made: readings through
  // this channel are unknown and writes are refused with ENOTSUP.
  kNone,
};

// The channel to start with for a file system, from its statfs f_type.
AttributeChannel ChannelForFsType(long fsType);
// The same for the file system holding an open descriptor (a drive's root folder, say); kNone
// when that is a FAT-family drive whose driver does not answer the attribute ioctl, kPosix when
// fstatfs fails.
AttributeChannel ChannelForFd(int fd);

// One entry: `at` is relative to `dirFd` (AT_FDCWD with a full path works too), `path` is its
// full path for the calls that take one, `name` its own name.
struct EntryRef {
  int dirFd;
  const char* at;
  const std::string& path;
  const std::string& name;
  bool directory;
  bool symlink;
  std::optional<mode_t> mode;  // filled on demand when the POSIX channel needs it
};

struct AttributeReading {
  std::uint32_t value = 0;  // only the directory bit when servedBy is kNone
  AttributeChannel servedBy = AttributeChannel::kPosix;
  // The starting channel is not supported by this file system at all (not just for this
  // entry): a listing can start the rest of its entries further down the chain.
  bool startUnsupported = false;
};

// Reads the attribute word, directory bit included; servedBy says kNone when it is unknown.
// Throws ErrnoError.
AttributeReading ReadDosAttributes(AttributeChannel start, EntryRef entry);

// Writes the attribute word through `channel` (the one that served the last reading). Throws
// ErrnoError.
void WriteDosAttributes(AttributeChannel channel, EntryRef entry, std::uint32_t value);

// Sets the attribute word through the channel that serves the entry when read from `start`,
// the one its current value came from. A clear to 0 that the file system refuses is not an
// error: it never decides whether the entry can be removed. Throws ErrnoError.
void RewriteDosAttributes(AttributeChannel start, EntryRef entry, std::uint32_t value);

// The channel that comes after `channel` when it cannot serve an entry.
AttributeChannel NextChannel(AttributeChannel channel);

}  // namespace dw::platform::linux_backend
