#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "platform/linux/linux_opened_root.h"
#include "platform/linux/linux_root_entries.h"

// Acting on an entry of the held root: its attributes, its removal, its name, opening it as a
// root of its own.

namespace dw::platform::linux_backend {

using namespace root_entries;

namespace {

// Removes a non-folder entry, read-only ones too: a file system that refuses (vfat with the
// read-only bit) gets the entry's attributes cleared first.
void UnlinkForced(int dirFd, const std::string& name, mode_t mode) {
  if (::unlinkat(dirFd, name.c_str(), 0) == 0) return;
  const int first = errno;
  if ((first != EPERM && first != EACCES) || S_ISLNK(mode)) throw ErrnoError(first);
  try {
    const std::string path = ProcPath(dirFd, name);
    const EntryRef entry{dirFd, name.c_str(), path, name, false, false, mode};
    const AttributeReading reading = ReadDosAttributes(ChannelForFd(dirFd), entry);
    if (reading.value == 0) throw ErrnoError(first);
    WriteDosAttributes(reading.servedBy, entry, 0);
  } catch (const PlatformError&) {
    throw ErrnoError(first);
  }
  if (::unlinkat(dirFd, name.c_str(), 0) != 0) ThrowErrno();
}

}  // namespace

void LinuxOpenedRoot::SetAttributes(const std::string& name, std::uint32_t attributes) {
  CheckName(name);
  CheckInPlace();
  const Entry st = StatEntry(RootFd(), name);
  // A link's own attributes are part of how some file systems store it (ntfs-3g keeps its
  // links as system files); changing them would damage the link, and it is removed as it is.
  if (st.IsLink()) return;
  // The root of another file system mounted here is not the drive's to change.
  if (st.IsFolder() && OtherMount(st, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  const std::string path = ProcPath(RootFd(), name);
  RewriteDosAttributes(
      channel_, {RootFd(), name.c_str(), path, name, st.IsFolder(), false, st.mode}, attributes);
}

void LinuxOpenedRoot::RemoveFile(const std::string& name) {
  CheckName(name);
  CheckInPlace();
  const Entry entry = StatEntry(RootFd(), name);
  if (entry.IsFolder()) throw ErrnoError(EISDIR);
  UnlinkForced(RootFd(), name, entry.mode);
}

// Depth first with the current folder's descriptor only: the names still to do at each level
// are kept in memory, and the way back up is "..", checked against the folder remembered.
void LinuxOpenedRoot::RemoveFolderTree(const std::string& name) {
  RemoveFolderTreeWithCheck(name, [] {});
}

void LinuxOpenedRoot::RemoveFolderTreeWithCheck(const std::string& name,
                                                const std::function<void()>& beforeEach) {
  CheckName(name);
  CheckInPlace();
  const Entry top = StatEntry(RootFd(), name);
  if (!top.IsFolder()) {
    beforeEach();
    return UnlinkForced(RootFd(), name, top.mode);
  }
  if (OtherMount(top, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  ScopedFd current = EnterFolder(RootFd(), name, top, identity_, true);
  std::vector<Level> levels;
  levels.push_back({name, {}, top.identity, Snapshot(current.Get())});
  bool leftAlone = false;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.entries.size()) {
      const std::string child = level.entries[level.next++].name;
      const Entry entry = StatEntry(current.Get(), child);
      if (!entry.IsFolder()) {
        beforeEach();
        UnlinkForced(current.Get(), child, entry.mode);
        continue;
      }
      if (OtherMount(entry, identity_)) {
        level.keep = true;
        leftAlone = true;
        continue;
      }
      ScopedFd inside = EnterFolder(current.Get(), child, entry, identity_, true);
      levels.push_back({child, {}, entry.identity, Snapshot(inside.Get())});
      current = std::move(inside);
      continue;
    }
    const Level done = std::move(levels.back());
    levels.pop_back();
    ScopedFd parent;
    int parentFd = RootFd();
    if (!levels.empty()) {
      parent = GoUp(current.Get(), levels.back().identity);
      parentFd = parent.Get();
    }
    current.Reset();
    if (done.keep) {
      if (!levels.empty()) levels.back().keep = true;
    } else {
      beforeEach();
      if (::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0) ThrowErrno();
    }
    current = std::move(parent);
  }
  if (leftAlone) {
    throw PlatformError("Another file system is mounted inside " + name +
                        "; it and the folders that hold it were left alone.");
  }
}

// As RemoveFolderTreeWithCheck, but each entry goes only when the copy holds it as it is now.
// A folder is listed again once emptied: what appeared in it meanwhile stays, and the folder too.
std::vector<std::string> LinuxOpenedRoot::RemoveKeptEntries(
    const std::string& name, const KeptIdentities& kept, const std::function<void()>& beforeEach) {
  CheckName(name);
  CheckInPlace();
  // Removing one name of a hard link moves the change time its other names show. For a file
  // whose other name went here, as the copy held it, an unchanged length and write time stand
  // in: a write since moves the write time, an unlink does not.
  struct Unlinked {
    std::int64_t size;
    std::int64_t writeTime;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, Unlinked> unlinked;
  const auto isKept = [&](const std::string& relative, const Entry& entry) {
    const auto it = kept.find(relative);
    if (it == kept.end()) return false;
    EntryIdentity now = IdentityOf(entry);
    const auto other = unlinked.find({now.volume, now.file});
    if (other != unlinked.end() && other->second.size == entry.size &&
        other->second.writeTime == entry.writeTime) {
      now.changeTime = it->second.second.changeTime;
    }
    return SameKeptEntry(relative, it->second.first, it->second.second, KindOf(entry, identity_),
                         now);
  };
  const auto unlinkFile = [&](int dirFd, const std::string& child, const Entry& entry) {
    UnlinkForced(dirFd, child, entry.mode);
    if (entry.links > 1) {
      const EntryIdentity was = IdentityOf(entry);
      unlinked[{was.volume, was.file}] = {entry.size, entry.writeTime};
    }
  };
  const Entry top = StatEntry(RootFd(), name);
  if (!isKept("", top)) return {""};
  if (!top.IsFolder()) {
    beforeEach();
    const Entry again = StatEntry(RootFd(), name);
    if (!isKept("", again)) return {""};
    UnlinkForced(RootFd(), name, again.mode);
    return {};
  }
  std::vector<std::string> left;
  ScopedFd current = EnterFolder(RootFd(), name, top, identity_, true);
  std::vector<Level> levels;
  levels.push_back({name, "", top.identity, Snapshot(current.Get())});
  while (!levels.empty()) {
    Level& level = levels.back();
    const auto relativeOf = [&](const std::string& child) {
      return level.relativePath.empty() ? child : level.relativePath + "/" + child;
    };
    if (level.next < level.entries.size()) {
      const std::string child = level.entries[level.next++].name;
      const std::string relative = relativeOf(child);
      Entry entry;
      try {
        entry = StatEntry(current.Get(), child);
      } catch (const ErrnoError& e) {
        if (e.Code() == ENOENT) continue;  // gone meanwhile
        throw;
      }
      if (!isKept(relative, entry)) {
        left.push_back(relative);
        level.keep = true;
        continue;
      }
      if (!entry.IsFolder()) {
        beforeEach();
        // Looked at again: it may have been written while `beforeEach` ran.
        const Entry again = StatEntry(current.Get(), child);
        if (!isKept(relative, again)) {
          left.push_back(relative);
          level.keep = true;
          continue;
        }
        unlinkFile(current.Get(), child, again);
        continue;
      }
      ScopedFd inside = EnterFolder(current.Get(), child, entry, identity_, true);
      levels.push_back({child, relative, entry.identity, Snapshot(inside.Get())});
      current = std::move(inside);
      continue;
    }
    // Whatever the folder holds now was not there when it was listed, or stayed above.
    for (const Listed& now : Snapshot(current.Get())) {
      const bool seen = std::any_of(level.entries.begin(), level.entries.end(),
                                    [&](const Listed& was) { return was.name == now.name; });
      if (!seen) left.push_back(relativeOf(now.name));
      level.keep = true;
    }
    const Level done = std::move(levels.back());
    levels.pop_back();
    ScopedFd parent;
    int parentFd = RootFd();
    if (!levels.empty()) {
      parent = GoUp(current.Get(), levels.back().identity);
      parentFd = parent.Get();
    }
    current.Reset();
    bool stays = done.keep;
    if (!stays) {
      beforeEach();
      if (::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0) {
        if (errno != ENOTEMPTY && errno != EEXIST) ThrowErrno();
        // Filled again between the last look and now.
        left.push_back(done.relativePath.empty() ? std::string() : done.relativePath);
        stays = true;
      }
    }
    if (stays && !levels.empty()) levels.back().keep = true;
    current = std::move(parent);
  }
  return left;
}

void LinuxOpenedRoot::Rename(const std::string& name, const std::string& newName) {
  CheckName(name);
  CheckName(newName);
  CheckInPlace();
  if (::renameat2(RootFd(), name.c_str(), RootFd(), newName.c_str(), RENAME_NOREPLACE) == 0) {
    return;
  }
  // FUSE file systems such as ntfs-3g may not take the flag: look first, then rename.
  if (errno != EINVAL && errno != ENOSYS) ThrowErrno();
  struct stat st {};
  if (::fstatat(RootFd(), newName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    throw ErrnoError(EEXIST);
  }
  if (errno != ENOENT) ThrowErrno();
  if (::renameat(RootFd(), name.c_str(), RootFd(), newName.c_str()) != 0) ThrowErrno();
}

std::unique_ptr<OpenedRoot> LinuxOpenedRoot::OpenFolder(const std::string& name) {
  CheckName(name);
  const int fd = RootFd();
  const Entry seen = StatEntry(fd, name);
  if (seen.IsLink()) throw PlatformError(name + " is a link; links are not followed.");
  if (!seen.IsFolder()) throw ErrnoError(ENOTDIR);
  if (OtherMount(seen, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  ScopedFd folder(::openat(fd, name.c_str(), kFolderFlags));
  if (!folder.Valid()) ThrowErrno();
  const Entry opened = StatFd(folder.Get());
  if (!opened.IsFolder() || !opened.identity.SameAs(seen.identity) ||
      OtherMount(opened, identity_)) {
    throw PlatformError("The folder " + name + " changed while it was being opened.");
  }
  return std::unique_ptr<OpenedRoot>(
      new LinuxOpenedRoot(*this, name, std::move(folder), opened.identity));
}

}  // namespace dw::platform::linux_backend
