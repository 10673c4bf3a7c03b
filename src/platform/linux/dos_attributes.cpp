#include "platform/linux/dos_attributes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/attributes.h"
#include "platform/linux/dos_attributes_samba.h"
#include "platform/linux/errno_error.h"
#include "platform/linux/scoped_fd.h"

namespace dw::platform::linux_backend {

namespace {

// Some of these are missing from older kernel headers.
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kNtfs3Magic = 0x7366746e;
constexpr long kNtfsMagic = 0x5346544e;
constexpr long kFuseMagic = 0x65735546;

constexpr const char* kNtfsAttribXattr = "system.ntfs_attrib_be";

bool Unsupported(int code) {
  return code == ENOTSUP || code == EOPNOTSUPP || code == ENOTTY;
}
// The entry simply does not carry this channel's data.
bool Absent(int code) {
  return code == ENODATA || code == ELOOP || code == EPERM;
}

std::uint32_t WithType(std::uint32_t value, const EntryRef& e) {
  value &= ~attr::kDirectory;
  return e.directory ? value | attr::kDirectory : value;
}

// getxattrat (Linux 6.13) reads an entry's xattr relative to its folder's descriptor, without
// walking a path again; a kernel without it says ENOSYS once and the path serves from then on.
// The path through /proc/self/fd leaves the fast lookup, which makes it several times dearer on a
// long listing.
constexpr long kGetxattrat = 464;  // one number on every architecture since such calls were unified
struct XattrArgs {
  std::uint64_t value;
  std::uint32_t size;
  std::uint32_t flags;
};
std::atomic<bool> noGetxattrat{false};

ssize_t GetXattr(const EntryRef& e, const char* name, void* value, std::size_t size) {
  if (!noGetxattrat.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<std::uintptr_t>(value), static_cast<std::uint32_t>(size), 0};
    const long n =
        ::syscall(kGetxattrat, e.dirFd, e.at, AT_SYMLINK_NOFOLLOW, name, &args, sizeof args);
    // A sandbox may refuse calls it does not know with EPERM, which for an xattr also means
    // "not on this kind of entry": the path decides.
    if (n >= 0 || (errno != ENOSYS && errno != EPERM)) return n;
    if (errno == ENOSYS) noGetxattrat.store(true, std::memory_order_relaxed);
  }
  return ::lgetxattr(e.path.c_str(), name, value, size);
}

mode_t ModeOf(EntryRef& e) {
  if (!e.mode) {
    struct stat st {};
    if (::fstatat(e.dirFd, e.at, &st, AT_SYMLINK_NOFOLLOW) != 0) ThrowErrno();
    e.mode = st.st_mode;
  }
  return *e.mode;
}

std::uint32_t ReadPosix(EntryRef& e) {
  std::uint32_t value = e.directory ? attr::kDirectory : 0;
  if (!e.name.empty() && e.name[0] == '.') value |= attr::kHidden;
  if (!e.symlink && (ModeOf(e) & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) value |= attr::kReadOnly;
  return value;
}

ScopedFd OpenForIoctl(const EntryRef& e) {
  ScopedFd fd(::openat(e.dirFd, e.at, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.Valid()) ThrowErrno();
  return fd;
}

// errno when the channel cannot serve the entry, 0 when `value` was read.
int ReadFat(const EntryRef& e, std::uint32_t& value) {
  if (e.symlink) return ELOOP;
  ScopedFd fd = OpenForIoctl(e);
  std::uint32_t word = 0;
  if (::ioctl(fd.Get(), FAT_IOCTL_GET_ATTRIBUTES, &word) != 0) {
    if (Unsupported(errno) || errno == EINVAL) return ENOTTY;
    ThrowErrno();
  }
  value = word;
  return 0;
}

int ReadNtfs(const EntryRef& e, std::uint32_t& value) {
  unsigned char be[4] = {};
  const ssize_t n = GetXattr(e, kNtfsAttribXattr, be, sizeof be);
  if (n < 0) {
    if (Unsupported(errno) || Absent(errno)) return errno;
    ThrowErrno();
  }
  if (n != 4) return ENODATA;
  value = std::uint32_t{be[0]} << 24 | std::uint32_t{be[1]} << 16 | std::uint32_t{be[2]} << 8 |
          std::uint32_t{be[3]};
  return 0;
}

// The raw value, or the errno that says why there is none.
int ReadDosAttribValue(const EntryRef& e, std::string& raw) {
  char buffer[256];
  ssize_t n = GetXattr(e, kDosAttribXattr, buffer, sizeof buffer);
  if (n < 0 && errno == ERANGE) {
    const ssize_t size = GetXattr(e, kDosAttribXattr, nullptr, 0);
    if (size < 0) ThrowErrno();
    raw.resize(static_cast<std::size_t>(size));
    n = GetXattr(e, kDosAttribXattr, raw.data(), raw.size());
    if (n >= 0) raw.resize(static_cast<std::size_t>(n));
  } else if (n >= 0) {
    raw.assign(buffer, static_cast<std::size_t>(n));
  }
  if (n < 0) {
    if (Unsupported(errno) || Absent(errno)) return errno;
    ThrowErrno();
  }
  return 0;
}

int ReadDosAttrib(const EntryRef& e, std::uint32_t& value) {
  std::string raw;
  if (const int why = ReadDosAttribValue(e, raw); why != 0) return why;
  const auto parsed = ParseDosAttrib(raw);
  if (!parsed) return ENODATA;  // a value nobody we know wrote: fall back to POSIX
  value = *parsed;
  return 0;
}

void WriteFat(const EntryRef& e, std::uint32_t value) {
  ScopedFd fd = OpenForIoctl(e);
  if (::ioctl(fd.Get(), FAT_IOCTL_SET_ATTRIBUTES, &value) != 0) ThrowErrno();
}

void WriteNtfs(const EntryRef& e, std::uint32_t value) {
  const unsigned char be[4] = {
      static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  if (::lsetxattr(e.path.c_str(), kNtfsAttribXattr, be, sizeof be, 0) != 0) ThrowErrno();
}

void WriteDosAttrib(const EntryRef& e, std::uint32_t value) {
  std::string raw;
  ReadDosAttribValue(e, raw);
  const std::string updated = ReplaceDosAttrib(raw, value);
  if (::lsetxattr(e.path.c_str(), kDosAttribXattr, updated.data(), updated.size(), 0) != 0) {
    ThrowErrno();
  }
}

// Only read-only has a POSIX form; hidden and system have none and are left as they are.
void WritePosix(EntryRef& e, std::uint32_t value) {
  if (e.symlink) return;
  const mode_t mode = ModeOf(e) & 07777;
  const mode_t wanted = (value & attr::kReadOnly) != 0 ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                        : (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? mode | S_IWUSR
                                                                      : mode;
  if (wanted == mode) return;
  if (::fchmodat(e.dirFd, e.at, wanted, AT_SYMLINK_NOFOLLOW) != 0) ThrowErrno();
  e.mode = (*e.mode & ~07777) | wanted;
}

}  // namespace

AttributeChannel ChannelForFsType(long fsType) {
  switch (fsType) {
    case MSDOS_SUPER_MAGIC:
    case kExfatMagic:
      return AttributeChannel::kFatIoctl;
    case kNtfs3Magic:
    case kNtfsMagic:
    case kFuseMagic:  // ntfs-3g; other FUSE file systems fall through to the next channels
      return AttributeChannel::kNtfsXattr;
    default:
      return AttributeChannel::kDosAttribXattr;
  }
}

AttributeChannel ChannelForFd(int fd) {
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return AttributeChannel::kPosix;
  const AttributeChannel channel = ChannelForFsType(static_cast<long>(info.f_type));
  if (channel != AttributeChannel::kFatIoctl) return channel;
  // exFAT drivers before 6.12 (the 6.1 of Debian 12, for one) know nothing of the FAT ioctls;
  // asking once on the descriptor tells, as the drivers that serve them serve folders too.
  std::uint32_t word = 0;
  if (::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &word) != 0 &&
      (Unsupported(errno) || errno == EINVAL)) {
    return AttributeChannel::kNone;
  }
  return channel;
}

AttributeChannel NextChannel(AttributeChannel channel) {
  switch (channel) {
    case AttributeChannel::kNtfsXattr:
      return AttributeChannel::kDosAttribXattr;
    case AttributeChannel::kFatIoctl:
    case AttributeChannel::kNone:
      return AttributeChannel::kNone;
    default:
      return AttributeChannel::kPosix;
  }
}

AttributeReading ReadDosAttributes(AttributeChannel start, EntryRef entry) {
  AttributeReading reading;
  AttributeChannel channel = start;
  while (channel != AttributeChannel::kPosix && channel != AttributeChannel::kNone) {
    std::uint32_t value = 0;
    int why = 0;
    switch (channel) {
      case AttributeChannel::kFatIoctl:
        why = ReadFat(entry, value);
        break;
      case AttributeChannel::kNtfsXattr:
        why = ReadNtfs(entry, value);
        break;
      default:
        why = ReadDosAttrib(entry, value);
        break;
    }
    if (why == 0) {
      reading.value = WithType(value, entry);
      reading.servedBy = channel;
      return reading;
    }
    if (channel == start && Unsupported(why)) reading.startUnsupported = true;
    channel = NextChannel(channel);
  }
  if (channel == AttributeChannel::kNone) {
    reading.value = WithType(0, entry);
    reading.servedBy = AttributeChannel::kNone;
    return reading;
  }
  reading.value = ReadPosix(entry);
  reading.servedBy = AttributeChannel::kPosix;
  return reading;
}

void RewriteDosAttributes(AttributeChannel start, EntryRef entry, std::uint32_t value) {
  const AttributeChannel channel = ReadDosAttributes(start, entry).servedBy;
  try {
    WriteDosAttributes(channel, entry, value);
  } catch (const ErrnoError& error) {
    // exFAT keeps the system bit without CAP_LINUX_IMMUTABLE yet deletes the file.
    const int code = error.Code();
    const bool refused = code == EPERM || code == EACCES || code == ENOTSUP || code == EOPNOTSUPP ||
                         code == ENOTTY || code == EINVAL;
    if (value == 0 && refused) return;
    throw;
  }
}

void WriteDosAttributes(AttributeChannel channel, EntryRef entry, std::uint32_t value) {
  switch (channel) {
    case AttributeChannel::kFatIoctl:
      return WriteFat(entry, value);
    case AttributeChannel::kNtfsXattr:
      return WriteNtfs(entry, value);
    case AttributeChannel::kDosAttribXattr:
      return WriteDosAttrib(entry, WithType(value, entry));
    case AttributeChannel::kPosix:
      return WritePosix(entry, value);
    case AttributeChannel::kNone:
      throw ErrnoError(ENOTSUP);
  }
}

}  // namespace dw::platform::linux_backend
