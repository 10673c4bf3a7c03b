/*
 * Answers questions about the held root without changing it. Every method but HasFile and
 * HostLocation first announces its operation and path to the file system. None checks that the
 * drive is still in place, so a drive that was pulled can still be read while it is held. Name
 * matching differs: Child wants the exact name, FindFiles ignores case, and HasFile and StoredName
 * accept short names too.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fakes/memory_held_root.h"
#include "platform/attributes.h"
#include "platform/platform_error.h"

// Looking at the held root in memory: listings, attributes, facts, a file's head, names as stored.

namespace dw::fakes {

using platform::PlatformError;

std::vector<platform::FolderEntry> MemoryFileSystem::HeldRoot::ListSubfolders() {
  fs_.Before(Op::kList, folder_);
  return fs_.ListNode(Held(), folder_, true);
}

std::vector<platform::FolderEntry> MemoryFileSystem::HeldRoot::ListFiles() {
  fs_.Before(Op::kList, folder_);
  return fs_.ListNode(Held(), folder_, false);
}

std::vector<platform::ListedEntry> MemoryFileSystem::HeldRoot::ListEntries() {
  fs_.Before(Op::kList, folder_);
  std::vector<platform::ListedEntry> entries;
  for (const auto& child : Held().children) {
    platform::ListedEntry& entry = entries.emplace_back();
    entry.name = child->name;
    entry.isFolder = child->folder && !child->link;
    entry.attributes = child->attributes;
    // A failure set up for one entry's attributes does not stop the listing: that entry carries
    // the message in place of its attributes. The failure is only looked at here, and its
    // remaining count is not lowered.
    const auto failure = fs_.failures_.find({Op::kGetAttributes, folder_ + child->name});
    if (failure != fs_.failures_.end() && failure->second.remaining != 0) {
      entry.attributes.reset();
      entry.attributeError = failure->second.message;
    }
  }
  return entries;
}

std::vector<std::string> MemoryFileSystem::HeldRoot::FindFiles(const std::string& name) {
  fs_.Before(Op::kFind, folder_ + name);
  std::vector<std::string> found;
  for (const auto& child : Held().children) {
    // Links count as files here, even those that stand for folders.
    if (!(child->folder && !child->link) && SameNameIgnoringCase(child->name, name)) {
      found.push_back(child->name);
    }
  }
  return found;
}

std::uint32_t MemoryFileSystem::HeldRoot::GetAttributes(const std::string& name) {
  fs_.Before(Op::kGetAttributes, folder_ + name);
  return Child(name).attributes;
}

platform::EntryFacts MemoryFileSystem::HeldRoot::Facts(const std::string& name) {
  fs_.Before(Op::kFacts, folder_ + name);
  const Node& node = Child(name);
  platform::EntryFacts facts;
  facts.isFolder = node.folder && !node.link;
  facts.isLink = node.link;
  // A failure set up for the attributes leaves just that fact unset; the size, time and kind are
  // still filled in.
  const auto failure = fs_.failures_.find({Op::kGetAttributes, folder_ + name});
  if (failure == fs_.failures_.end() || failure->second.remaining == 0) {
    facts.attributes = node.attributes;
  }
  facts.size = static_cast<std::int64_t>(node.content.size());
  facts.lastWrite = node.mtime;
  return facts;
}

std::vector<std::string> MemoryFileSystem::HeldRoot::FolderNames(const std::string& name,
                                                                 std::size_t limit,
                                                                 std::size_t& total) {
  fs_.Before(Op::kList, folder_ + name);
  const Node& node = Child(name);
  if (!node.folder || node.link) throw PlatformError("Path not found");
  std::vector<std::string> names;
  // The total counts every child, whatever the limit: five children with a limit of 3 give three
  // names and a total of 5.
  total = node.children.size();
  for (const auto& child : node.children) {
    if (names.size() >= limit) break;
    names.push_back(child->name);
  }
  return names;
}

std::string MemoryFileSystem::HeldRoot::ReadHead(const std::string& name, std::size_t limit) {
  fs_.Before(Op::kRead, folder_ + name);
  const Node& node = Child(name);
  if (node.folder || node.link) throw PlatformError("Access is denied.");
  // Content shorter than the limit comes back whole.
  return node.content.substr(0, limit);
}

// Follows one part per round from the held folder, so {"DCIM", "a.jpg"} needs a folder and then a
// file in it.
bool MemoryFileSystem::HeldRoot::HasFile(const std::vector<std::string>& parts) {
  const Node* node = &Held();
  for (const std::string& part : parts) {
    // A file or a link in the middle of the path ends the search, as nothing is reached through
    // either.
    if (!node->folder || node->link) return false;
    const Node* next = nullptr;
    for (const auto& child : node->children) {
      if (Reaches(*child, part)) next = child.get();
    }
    if (next == nullptr) return false;
    node = next;
  }
  // An empty list of parts leaves `node` at the held folder itself, which is no file.
  return !parts.empty() && !node->folder && !node->link;
}

// Works while the root is let go, as it uses only stored paths. With root "E:" mapped to "/tmp/e"
// and inner "DCIM\100", "a.jpg" gives "/tmp/e/DCIM/100/a.jpg"; with no mapping it gives
// "E:\DCIM\100\a.jpg".
std::string MemoryFileSystem::HeldRoot::HostLocation(const std::string& name) const {
  const auto host = fs_.hostFolders.find(root_);
  if (host == fs_.hostFolders.end()) return folder_ + name;
  std::string inner = inner_;
  std::replace(inner.begin(), inner.end(), separator_, '/');
  return host->second + "/" + (inner.empty() ? "" : inner + "/") + name;
}

// As FAT and NTFS reach entries: any letter case of the long name or of the short one.
std::optional<std::string> MemoryFileSystem::HeldRoot::StoredName(const std::string& name) {
  fs_.Before(Op::kList, folder_);
  const auto& children = Held().children;
  // An exact match is sought among all children first, so that an earlier one differing only in
  // case does not win.
  for (const auto& child : children) {
    if (child->name == name) return name;
  }
  for (const auto& child : children) {
    // The long name is returned even when the short one matched: "PROGRA~1" can give "Program
    // Files".
    if (Reaches(*child, name)) return child->name;
  }
  return std::nullopt;
}

}  // namespace dw::fakes
