/*
 * Changes, removes or opens entries directly below the held root. The single-step changes share
 * one order: announce the operation, check the drive, find the child, check that writing is
 * allowed, then alter the tree, so a step that throws leaves it as it was. RemoveKeptEntries
 * instead works through a tree entry by entry and spares what does not match the record of the
 * copy.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fakes/memory_held_root.h"
#include "platform/attributes.h"
#include "platform/platform_error.h"

// Acting on an entry of the held root in memory: attributes, removal, renaming, opening a folder.

namespace dw::fakes {

using platform::PlatformError;

void MemoryFileSystem::HeldRoot::SetAttributes(const std::string& name, std::uint32_t attributes) {
  fs_.Before(Op::kSetAttributes, folder_ + name);
  CheckInPlace();
  Node& node = Child(name);
  fs_.CheckWritable(folder_);
  // A real folder keeps its directory bit whatever the caller passes: setting 0 on one stores just
  // kDirectory.
  node.attributes = attributes | (node.folder && !node.link ? platform::attr::kDirectory : 0);
  ++node.changes;
}

void MemoryFileSystem::HeldRoot::RemoveFile(const std::string& name) {
  fs_.Before(Op::kRemoveFile, folder_ + name);
  CheckInPlace();
  const Node& node = Child(name);
  // A link passes even when it stands for a folder, because only the link itself is removed.
  if (node.folder && !node.link) throw PlatformError("Path not found");
  fs_.CheckWritable(folder_);
  Detach(node);
}

void MemoryFileSystem::HeldRoot::RemoveFolderTree(const std::string& name) {
  fs_.Before(Op::kRemoveFolder, folder_ + name);
  CheckInPlace();
  const Node& node = Child(name);
  if (!node.folder && !node.link) throw PlatformError("Path not found");
  fs_.CheckWritable(folder_);
  // Taking out this one node takes everything below it out of the tree, with no entry checked.
  Detach(node);
}

std::vector<std::string> MemoryFileSystem::HeldRoot::RemoveKeptEntries(
    const std::string& name, const platform::KeptIdentities& kept,
    const std::function<void()>& beforeEach) {
  // Looked up before the operation is announced, since the entry's kind decides which operation it
  // is.
  const Node& top = Child(name);
  fs_.Before(top.folder && !top.link ? Op::kRemoveFolder : Op::kRemoveFile, folder_ + name);
  CheckInPlace();
  fs_.CheckWritable(folder_);
  std::vector<std::string> left;
  // Paths in `kept` and `left` are relative to the entry named, which is itself the empty path;
  // below it come "a" and then "a/b".
  if (RemoveKeptNode(Child(name), "", kept, beforeEach, left)) {
    beforeEach();
    Detach(Child(name));
  }
  return left;
}

void MemoryFileSystem::HeldRoot::Rename(const std::string& name, const std::string& newName) {
  fs_.Before(Op::kSetAttributes, folder_ + name);
  CheckInPlace();
  Node& node = Child(name);
  fs_.CheckWritable(folder_);
  // The entry being renamed is compared too, so giving it the name it already has also throws.
  for (const auto& child : Held().children) {
    if (fs_.SameName(child->name, newName)) throw PlatformError("The file exists.");
  }
  node.name = newName;
}

std::unique_ptr<platform::OpenedRoot> MemoryFileSystem::HeldRoot::OpenFolder(
    const std::string& name) {
  fs_.Before(Op::kOpenFolder, folder_ + name);
  // Searched here instead of through Child, because the new root needs the shared pointer and not
  // just a reference.
  for (const auto& child : Held().children) {
    if (child->name != name) continue;
    if (child->link) throw PlatformError(name + " is a link; links are not followed.");
    if (!child->folder) throw PlatformError("The directory name is invalid.");
    // The new root gets the drive as well as the folder, so its SameVolume still compares drives.
    // Opening "100" from inner "DCIM" gives "DCIM\100".
    return std::make_unique<HeldRoot>(fs_, root_, child, opened_.lock(),
                                      inner_.empty() ? name : inner_ + separator_ + name);
  }
  throw PlatformError("Path not found");
}

// Removes what the copy holds below `node`; true when `node` itself may go now.
bool MemoryFileSystem::HeldRoot::RemoveKeptNode(Node& node, const std::string& path,
                                                const platform::KeptIdentities& kept,
                                                const std::function<void()>& beforeEach,
                                                std::vector<std::string>& left) {
  const auto it = kept.find(path);
  if (it == kept.end() || !platform::SameKeptEntry(path, it->second.first, it->second.second,
                                                   KindOf(node), IdentityOf(node))) {
    // Nothing below a spared folder is visited, so only the folder's own path is reported.
    left.push_back(path);
    return false;
  }
  if (KindOf(node) != platform::TreeItem::Kind::kFolder) return true;
  // Children are erased during the loop and `beforeEach` may add some. The copy keeps the
  // iteration valid and later tells newcomers apart.
  const std::vector<std::shared_ptr<Node>> listed = node.children;
  for (const auto& child : listed) {
    const std::string childPath = path.empty() ? child->name : path + "/" + child->name;
    // Whatever kept the child back is already in `left`; a folder that merely still has contents
    // is not added itself.
    if (!RemoveKeptNode(*child, childPath, kept, beforeEach, left)) continue;
    // A true result means `childPath` was found in `kept`, so the `at` calls below find it.
    beforeEach();
    // Looked at again: it may have been written while `beforeEach` ran.
    if (KindOf(*child) != platform::TreeItem::Kind::kFolder &&
        !platform::SameKeptEntry(childPath, kept.at(childPath).first, kept.at(childPath).second,
                                 KindOf(*child), IdentityOf(*child))) {
      left.push_back(childPath);
      continue;
    }
    std::erase(node.children, child);
  }
  // Entries that appeared meanwhile are reported too. With "a" and "b" listed and removed while
  // "c" arrived, `left` gets "c" and the folder stays.
  for (const auto& child : node.children) {
    if (std::find(listed.begin(), listed.end(), child) == listed.end()) {
      left.push_back(path.empty() ? child->name : path + "/" + child->name);
    }
  }
  return node.children.empty();
}

}  // namespace dw::fakes
