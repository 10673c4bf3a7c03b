#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/linux_fd_reader.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/linux/linux_root_entries.h"
#include "platform/linux/scan_phase_times.h"
#include "platform/name_folding.h"

// Looking at the held root: listings, attributes, facts, a file's head, names as stored.

namespace dw::platform::linux_backend {

using namespace root_entries;

namespace {

// How many entries a FAT folder can hold at most: 32 bytes a slot, one slot or more an entry.
// Room for a whole listing is then made once, rather than grown a step at a time with every
// step's fresh pages to fault in. A folder of another file system says nothing here.
std::size_t MostEntriesOf(int folderFd, AttributeChannel channel) {
  if (channel != AttributeChannel::kFatIoctl && channel != AttributeChannel::kNone) return 0;
  struct stat st {};
  if (::fstat(folderFd, &st) != 0 || st.st_size <= 0) return 0;
  constexpr std::size_t kMostSlots = 65536;  // what a FAT folder can have
  return std::min(static_cast<std::size_t>(st.st_size) / 32, kMostSlots);
}

}  // namespace

std::vector<FolderEntry> LinuxOpenedRoot::ListSubfolders() {
  std::vector<FolderEntry> folders;
  EachEntry(RootFd(), [&](std::string_view name, unsigned char type) {
    if (type == DT_DIR) folders.push_back({std::string(name), std::nullopt, {}});
  });
  return folders;
}

std::vector<FolderEntry> LinuxOpenedRoot::ListFiles() {
  std::vector<FolderEntry> files;
  for (ListedEntry& entry : ListEntries()) {
    if (entry.isFolder) continue;
    files.push_back({std::move(entry.name), entry.attributes, std::move(entry.attributeError)});
  }
  return files;
}

std::vector<ListedEntry> LinuxOpenedRoot::ListEntries() {
  MarkScanPhase("listing the root");
  AttributeChannel channel = channel_;
  std::vector<ListedEntry> entries;
  const int fd = RootFd();
  entries.reserve(MostEntriesOf(fd, channel));
  ProcNames paths(fd);
  EachEntry(fd, [&](std::string_view name, unsigned char type) {
    ListedEntry& entry = entries.emplace_back();
    entry.name.assign(name);
    entry.isFolder = type == DT_DIR;
    if (channel == AttributeChannel::kNone) return;  // the drive cannot tell; nothing to ask
    try {
      const AttributeReading reading = ReadDosAttributes(
          channel,
          {fd, entry.name.c_str(), paths.Of(name), entry.name, entry.isFolder, type == DT_LNK, {}});
      // Unknown attributes stay empty, without an error: there is nothing to report.
      if (reading.servedBy != AttributeChannel::kNone) entry.attributes = reading.value;
      // A channel the whole file system lacks is not tried again for the next entries.
      if (reading.startUnsupported) channel = NextChannel(channel);
    } catch (const PlatformError& error) {
      entry.attributeError = error.what();
    }
  });
  MarkScanPhase("listed, attributes read");
  return entries;
}

std::vector<std::string> LinuxOpenedRoot::FindFiles(const std::string& name) {
  std::vector<std::string> found;
  EachEntry(RootFd(), [&](std::string_view entry, unsigned char type) {
    if (type != DT_DIR && platform::SameNameIgnoringCase(entry, name)) found.emplace_back(entry);
  });
  return found;
}

std::uint32_t LinuxOpenedRoot::GetAttributes(const std::string& name) {
  CheckName(name);
  const Entry entry = StatEntry(RootFd(), name);
  const std::string path = ProcPath(RootFd(), name);
  return ReadDosAttributes(channel_, {RootFd(), name.c_str(), path, name, entry.IsFolder(),
                                      entry.IsLink(), entry.mode})
      .value;
}

EntryFacts LinuxOpenedRoot::Facts(const std::string& name) {
  CheckName(name);
  const Entry entry = StatEntry(RootFd(), name);
  EntryFacts facts;
  facts.isFolder = entry.IsFolder();
  facts.isLink = entry.IsLink();
  facts.attributes = AttributesOf(channel_, RootFd(), name, entry);
  facts.size = entry.size;
  facts.lastWrite = entry.lastWrite;
  return facts;
}

std::vector<std::string> LinuxOpenedRoot::FolderNames(const std::string& name, std::size_t limit,
                                                      std::size_t& total) {
  CheckName(name);
  ScopedFd folder(::openat(RootFd(), name.c_str(), kFolderFlags));
  if (!folder.Valid()) ThrowErrno();
  std::vector<std::string> names;
  total = 0;
  EachEntry(folder.Get(), [&](std::string_view entry, unsigned char) {
    ++total;
    if (names.size() < limit) names.emplace_back(entry);
  });
  return names;
}

std::string LinuxOpenedRoot::ReadHead(const std::string& name, std::size_t limit) {
  CheckName(name);
  // A device or a pipe named like a file is never opened: opening some has effects.
  if (!S_ISREG(StatEntry(RootFd(), name).mode)) {
    throw PlatformError(name + " is not a plain file.");
  }
  ScopedFd file(
      ::openat(RootFd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.Valid()) ThrowErrno();
  const Entry opened = StatFd(file.Get());
  if (!S_ISREG(opened.mode)) throw PlatformError(name + " is not a plain file.");
  std::string head;
  char buffer[16384];
  FdReader reader(file.Get(), opened);
  while (head.size() < limit) {
    const std::size_t n = reader.Read(buffer, std::min(sizeof buffer, limit - head.size()));
    if (n == 0) break;
    head.append(buffer, n);
  }
  return head;
}

bool LinuxOpenedRoot::HasFile(const std::vector<std::string>& parts) {
  if (parts.empty()) return false;
  ScopedFd current(::openat(RootFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current.Valid()) ThrowErrno();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (!IsEntryName(part)) return false;
    const bool last = i + 1 == parts.size();
    // The exact spelling first, as that is the one a case-sensitive drive would give Windows;
    // most lookups end there without listing the folder.
    struct stat st {};
    std::string spelling;
    if (::fstatat(current.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode) != last) {
      spelling = part;
    } else {
      EachEntry(current.Get(), [&](std::string_view entry, unsigned char type) {
        if (spelling.empty() && (type == DT_DIR) != last &&
            platform::SameNameIgnoringCase(entry, part)) {
          spelling.assign(entry);
        }
      });
      if (spelling.empty()) {
        const auto capitals = ShortNameInCapitals(current.Get(), part, st);
        if (!capitals || S_ISDIR(st.st_mode) == last) return false;
        spelling = *capitals;
      }
    }
    if (last) return true;
    const Entry folder = StatEntry(current.Get(), spelling);
    if (!folder.IsFolder() || OtherMount(folder, identity_)) return false;
    current = EnterFolder(current.Get(), spelling, folder, identity_, false);
  }
  return false;
}

std::string LinuxOpenedRoot::HostLocation(const std::string& name) const {
  return hostPath_ == "/" ? "/" + name : hostPath_ + "/" + name;
}

std::optional<std::string> LinuxOpenedRoot::StoredName(const std::string& name) {
  if (!IsEntryName(name)) return std::nullopt;
  const int fd = RootFd();
  std::vector<std::string> listed;
  bool spelled = false;
  EachEntry(fd, [&](std::string_view entry, unsigned char) {
    spelled = spelled || entry == name;
    listed.emplace_back(entry);
  });
  if (spelled) return name;
  struct stat reached {};
  bool found = ::fstatat(fd, name.c_str(), &reached, AT_SYMLINK_NOFOLLOW) == 0;
  // Names that no entry could have are simply not there.
  if (!found && errno != ENOENT && errno != ENAMETOOLONG && errno != EINVAL && errno != EILSEQ) {
    ThrowErrno();
  }
  if (!found) found = ShortNameInCapitals(fd, name, reached).has_value();
  const auto sameEntry = [&](const std::string& candidate) {
    struct stat st {};
    return ::fstatat(fd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == reached.st_dev && st.st_ino == reached.st_ino;
  };
  // Another letter case of the name first: that is what most lookups are, and a root with very
  // many entries is then not looked up entry by entry.
  for (const std::string& candidate : listed) {
    if (!platform::SameNameIgnoringCase(candidate, name)) continue;
    // A case-sensitive drive reaches nothing by another case, where the owner's system would.
    if (!found || sameEntry(candidate)) return candidate;
  }
  if (!found) return std::nullopt;
  for (const std::string& candidate : listed) {
    if (sameEntry(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace dw::platform::linux_backend
