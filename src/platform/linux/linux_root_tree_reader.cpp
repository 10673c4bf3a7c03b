#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/linux/linux_fd_reader.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/linux/linux_root_entries.h"

// Reading an entry of the held root whole, for a copy: depth first with a handful of
// descriptors, links never followed, no other mount entered.

namespace dw::platform::linux_backend {

using namespace root_entries;

namespace {

std::string LinkText(int dirFd, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(dirFd, name.c_str(), target.data(), target.size());
    if (n < 0) ThrowErrno();
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

void LinuxOpenedRoot::Walk(const std::string& name, TreeVisitor& visitor) {
  CheckName(name);
  // Visits one entry of the folder `dirFd`; true when it is a folder to go into.
  const auto visit = [&](int dirFd, const std::string& entryName, const std::string& relative,
                         const Entry& entry) {
    TreeItem item;
    item.relativePath = relative;
    if (visitor.WantsAttributes())
      item.attributes = AttributesOf(channel_, dirFd, entryName, entry);
    item.lastWrite = entry.lastWrite;
    item.identity = IdentityOf(entry);
    if (entry.IsFolder() && !OtherMount(entry, identity_)) {
      item.kind = TreeItem::Kind::kFolder;
      visitor.Visit(item, nullptr);
      return true;
    }
    if (entry.IsLink()) {
      item.kind = TreeItem::Kind::kLink;
      item.linkTarget = LinkText(dirFd, entryName);
      visitor.Visit(item, nullptr);
      return false;
    }
    item.kind = TreeItem::Kind::kOther;  // devices, pipes, sockets, other mounts
    if (S_ISREG(entry.mode)) {
      item.kind = TreeItem::Kind::kFile;
      item.size = entry.size;
      item.allocated = entry.allocated;
      // A walk that only measures or lists opens nothing.
      if (!visitor.WantsContent(item)) {
        visitor.Visit(item, nullptr);
        return false;
      }
      ScopedFd file(::openat(dirFd, entryName.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (!file.Valid()) ThrowErrno();
      const Entry opened = StatFd(file.Get());
      if (!S_ISREG(opened.mode) || opened.identity.inode != entry.identity.inode) {
        throw PlatformError("The file " + relative + " changed while it was being read.");
      }
      item.size = opened.size;
      item.allocated = opened.allocated;
      item.identity = IdentityOf(opened);
      FdReader reader(file.Get(), opened);
      visitor.Visit(item, &reader);
      return false;
    }
    visitor.Visit(item, nullptr);
    return false;
  };

  const Entry top = StatEntry(RootFd(), name);
  // A copy of another file system's root would hold nothing of the drive and restore nothing.
  if (top.IsFolder() && OtherMount(top, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  if (!visit(RootFd(), name, "", top)) return;
  ScopedFd current = EnterFolder(RootFd(), name, top, identity_, false);
  std::vector<Level> levels;
  levels.push_back({name, "", top.identity, Snapshot(current.Get())});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.entries.size()) {
      const std::string child = level.entries[level.next++].name;
      const std::string relative =
          level.relativePath.empty() ? child : level.relativePath + "/" + child;
      const Entry entry = StatEntry(current.Get(), child);
      if (!visit(current.Get(), child, relative, entry)) continue;
      ScopedFd inside = EnterFolder(current.Get(), child, entry, identity_, false);
      levels.push_back({child, relative, entry.identity, Snapshot(inside.Get())});
      current = std::move(inside);
      continue;
    }
    levels.pop_back();
    if (!levels.empty()) current = GoUp(current.Get(), levels.back().identity);
  }
}

}  // namespace dw::platform::linux_backend
