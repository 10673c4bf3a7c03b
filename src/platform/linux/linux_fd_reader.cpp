#include "platform/linux/linux_fd_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/errno_error.h"

namespace dw::platform::linux_backend::root_entries {

std::size_t FdReader::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) ThrowErrno();
  }
}

std::optional<std::vector<DataExtent>> FdReader::DataExtents() {
  // Blocks that cover the whole length leave no room for a hole worth finding, and most files
  // are such: they cost no look at all.
  const std::int64_t size = opened_.size;
  if (!S_ISREG(opened_.mode) || size <= 0 ||
      (opened_.allocated && *opened_.allocated >= static_cast<std::uint64_t>(size))) {
    return std::nullopt;
  }
  auto extents = FindExtents(static_cast<off_t>(size));
  // Looking moved the file's position; a read front to back starts at the front.
  if (::lseek(fd_, 0, SEEK_SET) != 0) ThrowErrno();
  return extents;
}

bool FdReader::ChangedSinceOpened() {
  // Any write moves the change time, with the fine-grained clock once the time was looked at.
  const Entry now = StatFd(fd_);
  return now.size != opened_.size || now.changeTime != opened_.changeTime;
}

void FdReader::SeekTo(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) ThrowErrno();
}

std::optional<std::vector<DataExtent>> FdReader::FindExtents(off_t end) {
  std::vector<DataExtent> extents;
  std::uint64_t held = 0;
  for (off_t at = 0; at < end;) {
    const off_t data = ::lseek(fd_, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      // A file system that cannot tell: read it whole.
      if (errno == EINVAL || errno == EOPNOTSUPP) return std::nullopt;
      ThrowErrno();
    }
    if (data >= end) break;
    off_t hole = ::lseek(fd_, data, SEEK_HOLE);
    if (hole < 0) {
      if (errno != ENXIO) ThrowErrno();
      hole = end;  // it became shorter: the rest reads short and says so
    }
    hole = std::min(hole, end);
    // Answers that do not move forward cannot be trusted: read it whole.
    if (data < at || hole <= data) return std::nullopt;
    if (extents.size() == kMostDataExtents) return std::nullopt;
    extents.push_back({static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole - data)});
    held += static_cast<std::uint64_t>(hole - data);
    at = hole;
  }
  if (held == static_cast<std::uint64_t>(end)) return std::nullopt;
  return extents;
}

}  // namespace dw::platform::linux_backend::root_entries
