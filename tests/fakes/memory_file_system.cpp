/*
 * Keeps each drive as a tree of shared nodes and carries out file operations by walking a path
 * from the drive down. An operation first goes through Before, which counts it, runs the test's
 * hook and raises a scripted failure; only then is the node to work on looked up, because the hook
 * may have changed the tree. Write protection is checked before a change is made, so a refused
 * operation leaves the tree as it was. The methods that build and inspect the tree skip Before, so
 * they neither count nor fail on script.
 */
#include "fakes/memory_file_system.h"

#include <algorithm>
#include <cctype>

#include "platform/attributes.h"
#include "platform/opened_root.h"
#include "platform/platform_error.h"

namespace dw::fakes {

using platform::PlatformError;

namespace {
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
// Drive names ignore letter case even when caseSensitive is set. The key is the name as given, so
// drives are added as "E:" without a separator, which is how Split yields them.
std::string DriveKey(const std::string& name) {
  return Lower(name);
}
}  // namespace

std::vector<std::string> MemoryFileSystem::Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last piece has no separator after it, so it is added here. This also gives an empty path
  // one empty part, so the result always has a front.
  parts.push_back(part);
  // Drop empty pieces after the drive part ("E:\" and "E:\\x" name the same things).
  std::vector<std::string> out{parts.front()};
  // Starts at 1 to keep an empty first part: "/a//b" gives "", "a" and "b", where the empty one
  // names the drive.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!parts[i].empty()) out.push_back(parts[i]);
  }
  return out;
}

bool MemoryFileSystem::SameName(const std::string& a, const std::string& b) const {
  return caseSensitive ? a == b : Lower(a) == Lower(b);
}

// Returns null when the drive or a part is missing. The shared pointer keeps the node usable after
// it has left the tree, which the raw pointer from Find does not.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::FindShared(
    const std::string& path) const {
  const auto parts = Split(path);
  const auto drive = drives_.find(DriveKey(parts.front()));
  if (drive == drives_.end()) return nullptr;
  std::shared_ptr<Node> node = drive->second;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // A link is not followed: it can be the end of a path, but a path that goes on beneath it
    // finds nothing.
    if (!node->folder || node->link) return nullptr;
    std::shared_ptr<Node> next;
    for (const auto& child : node->children) {
      if (SameName(child->name, parts[i])) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    node = next;
  }
  return node;
}

MemoryFileSystem::Node* MemoryFileSystem::Find(const std::string& path) const {
  return FindShared(path).get();
}

MemoryFileSystem::Node* MemoryFileSystem::FindParent(const std::string& path,
                                                     std::string* leaf) const {
  auto parts = Split(path);
  // A bare drive has no parent, and leaf is left untouched. Otherwise "E:\a\b" gives leaf "b" and
  // looks up "E:\a".
  if (parts.size() < 2) return nullptr;
  *leaf = parts.back();
  parts.pop_back();
  std::string parent = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) parent += "\\" + parts[i];
  if (parts.size() == 1) parent += "\\";
  return Find(parent);
}

MemoryFileSystem::Node& MemoryFileSystem::Require(const std::string& path) const {
  Node* node = Find(path);
  if (node == nullptr) throw PlatformError("Path not found");
  return *node;
}

void MemoryFileSystem::Before(Op op, const std::string& path) {
  ++counts_[op];
  // The hook runs before the failure is looked up, so a FailOn made inside it already applies to
  // this operation.
  if (beforeOperation) beforeOperation(op, path);
  const auto it = failures_.find({op, path});
  if (it != failures_.end() && it->second.remaining != 0) {
    // A positive count runs down to 0, which lets operations pass: with 2, two calls throw and the
    // third goes through. A negative count is not lowered, so the failure stays.
    if (it->second.remaining > 0) --it->second.remaining;
    throw PlatformError(it->second.message);
  }
}

void MemoryFileSystem::CheckWritable(const std::string& path) const {
  if (writeProtected_.count(DriveKey(Split(path).front())) != 0) {
    throw PlatformError("The media is write protected.");
  }
}

void MemoryFileSystem::AddDrive(const std::string& root) {
  auto node = std::make_shared<Node>();
  node->name = root;
  node->folder = true;
  node->attributes = platform::attr::kDirectory;
  drives_[DriveKey(root)] = std::move(node);
}

void MemoryFileSystem::AddFolder(const std::string& path, std::uint32_t attributes) {
  std::string leaf;
  Node* parent = FindParent(path, &leaf);
  if (parent == nullptr) throw PlatformError("Path not found");
  auto node = std::make_shared<Node>();
  node->name = leaf;
  node->folder = true;
  node->attributes = attributes | platform::attr::kDirectory;
  parent->children.push_back(std::move(node));
}

void MemoryFileSystem::AddFile(const std::string& path, std::uint32_t attributes,
                               const std::string& content) {
  std::string leaf;
  Node* parent = FindParent(path, &leaf);
  if (parent == nullptr) throw PlatformError("Path not found");
  auto node = std::make_shared<Node>();
  node->name = leaf;
  node->attributes = attributes;
  node->content = content;
  parent->children.push_back(std::move(node));
}

void MemoryFileSystem::AddLink(const std::string& path, const std::string& target) {
  // Made as a file, so the folder flag stays false even when the target is a folder. The target is
  // stored without a check that it exists.
  AddFile(path, 0);
  Node* node = Find(path);
  node->link = true;
  node->linkTarget = target;
}

void MemoryFileSystem::RemoveDrive(const std::string& root) {
  drives_.erase(DriveKey(root));
}

// Write protection and scripted failures are kept by name, not by node, so they apply to the new
// drive as well.
void MemoryFileSystem::SwapDrive(const std::string& root) {
  RemoveDrive(root);
  AddDrive(root);
}

void MemoryFileSystem::AddFileNamed(const std::string& folder, const std::string& name,
                                    std::uint32_t attributes, const std::string& content) {
  // Folder and name come separately because a joined path would be split at the separators inside
  // the name. No path reaches such an entry, but listings still return it.
  Node& parent = Require(folder);
  auto node = std::make_shared<Node>();
  node->name = name;
  node->attributes = attributes;
  node->content = content;
  parent.children.push_back(std::move(node));
}

void MemoryFileSystem::SetShortName(const std::string& path, const std::string& shortName) {
  Require(path).shortName = shortName;
}

void MemoryFileSystem::SetWriteProtected(const std::string& root, bool on) {
  if (on) {
    writeProtected_.insert(DriveKey(root));
  } else {
    writeProtected_.erase(DriveKey(root));
  }
}

void MemoryFileSystem::FailOn(Op op, const std::string& path, const std::string& message,
                              int count) {
  // The path is compared as plain text, so a failure on "E:\A" does not catch "e:\a". A later call
  // for the same pair replaces the earlier one, and a count of 0 lifts it.
  failures_[{op, path}] = Failure{message, count};
}

bool MemoryFileSystem::Exists(const std::string& path) const {
  return Find(path) != nullptr;
}

std::optional<std::uint32_t> MemoryFileSystem::AttributesOf(const std::string& path) const {
  const Node* node = Find(path);
  if (node == nullptr) return std::nullopt;
  return node->attributes;
}

std::string MemoryFileSystem::ContentOf(const std::string& path) const {
  return Require(path).content;
}

std::vector<std::string> MemoryFileSystem::Names(const std::string& folder) const {
  std::vector<std::string> names;
  for (const auto& child : Require(folder).children) names.push_back(child->name);
  return names;
}

int MemoryFileSystem::OperationCount(Op op) const {
  const auto it = counts_.find(op);
  return it == counts_.end() ? 0 : it->second;
}

std::vector<platform::FolderEntry> MemoryFileSystem::ListNode(const Node& node,
                                                              const std::string& folder,
                                                              bool folders) const {
  if (!node.folder || node.link) throw PlatformError("Path not found");
  std::vector<platform::FolderEntry> entries;
  for (const auto& child : node.children) {
    // A link is listed among the files, whatever it points to.
    const bool isFolder = child->folder && !child->link;
    if (isFolder != folders) continue;
    platform::FolderEntry entry{child->name, child->attributes, {}};
    // Adds a separator only where one is lacking, so "E:\" and "E:" both give "E:\a", the text a
    // failure must have been set on. The folder must not be empty.
    const std::string childPath = folder + (folder.back() == '\\' ? "" : "\\") + child->name;
    const auto failure = failures_.find({Op::kGetAttributes, childPath});
    // A scripted attribute failure marks just this entry instead of ending the listing, and it
    // does not use up the failure's count.
    if (failure != failures_.end() && failure->second.remaining != 0) {
      entry.attributes.reset();
      entry.attributeError = failure->second.message;
    }
    entries.push_back(entry);
  }
  return entries;
}

std::vector<platform::FolderEntry> MemoryFileSystem::List(const std::string& folder, bool folders) {
  Before(Op::kList, folder);
  return ListNode(Require(folder), folder, folders);
}

std::vector<platform::FolderEntry> MemoryFileSystem::ListSubfolders(const std::string& folder) {
  return List(folder, true);
}

std::vector<platform::FolderEntry> MemoryFileSystem::ListFiles(const std::string& folder) {
  return List(folder, false);
}

std::uint32_t MemoryFileSystem::GetAttributes(const std::string& path) {
  Before(Op::kGetAttributes, path);
  return Require(path).attributes;
}

void MemoryFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  Before(Op::kSetAttributes, path);
  Node& node = Require(path);
  CheckWritable(path);
  // A folder keeps its directory bit even when the new word leaves it out.
  node.attributes = attributes | (node.folder ? platform::attr::kDirectory : 0);
}

std::vector<std::string> MemoryFileSystem::FindFiles(const std::string& folder,
                                                     const std::string& name) {
  // A plain join: for folder "E:\" and name "a.txt", a scripted failure has to name "E:\a.txt".
  Before(Op::kFind, folder + name);
  std::vector<std::string> found;
  const Node* node = Find(folder);
  // A missing folder gives an empty result here, where listing it throws.
  if (node == nullptr || !node->folder) return found;
  // Letter case is ignored even on a case-sensitive root, as the held-open root does.
  for (const auto& child : node->children) {
    if (!(child->folder && !child->link) &&
        platform::OpenedRoot::SameNameIgnoringCase(child->name, name)) {
      found.push_back(child->name);
    }
  }
  return found;
}

void MemoryFileSystem::Detach(const std::string& path) {
  std::string leaf;
  Node* parent = FindParent(path, &leaf);
  if (parent == nullptr) throw PlatformError("Path not found");
  auto& kids = parent->children;
  const auto it = std::find_if(kids.begin(), kids.end(),
                               [&](const auto& child) { return SameName(child->name, leaf); });
  if (it == kids.end()) throw PlatformError("Path not found");
  // This may free the node and everything below it, so callers must not use a reference to it
  // afterwards.
  kids.erase(it);
}

void MemoryFileSystem::RemoveFile(const std::string& path) {
  Before(Op::kRemoveFile, path);
  const Node& node = Require(path);
  if (node.folder && !node.link) throw PlatformError("Path not found");
  CheckWritable(path);
  Detach(path);
}

void MemoryFileSystem::RemoveFolderTree(const std::string& path) {
  Before(Op::kRemoveFolder, path);
  const Node& node = Require(path);
  if (!node.folder && !node.link) throw PlatformError("Path not found");
  CheckWritable(path);
  Detach(path);
}

void MemoryFileSystem::DeleteFile(const std::string& path) {
  Before(Op::kDelete, path);
  const Node& node = Require(path);
  if (node.folder) throw PlatformError("Path not found");
  CheckWritable(path);
  // The read-only bit stops this removal, while RemoveFile and RemoveFolderTree do not look at it.
  if ((node.attributes & platform::attr::kReadOnly) != 0) throw PlatformError("Permission denied");
  Detach(path);
}

std::int64_t MemoryFileSystem::LastWriteTime(const std::string& path) {
  Before(Op::kLastWrite, path);
  return Require(path).mtime;
}

std::int64_t MemoryFileSystem::FileLength(const std::string& path) {
  Before(Op::kLength, path);
  return static_cast<std::int64_t>(Require(path).content.size());
}

std::string MemoryFileSystem::ReadWholeText(const std::string& path) {
  Before(Op::kRead, path);
  return Require(path).content;
}

void MemoryFileSystem::AppendText(const std::string& path, const std::string& text) {
  Before(Op::kAppend, path);
  // Checked before a missing file is created, so a refused append leaves no empty file behind.
  CheckWritable(path);
  Node* node = Find(path);
  if (node == nullptr) {
    AddFile(path, platform::attr::kArchive);
    node = Find(path);
  }
  if (node->folder || (node->attributes & platform::attr::kReadOnly) != 0) {
    throw PlatformError("Permission denied");
  }
  node->content += text;
  ++node->changes;
}

void MemoryFileSystem::AppendLine(const std::string& path, const std::string& line) {
  const Node* node = Find(path);
  // Text that stops in the middle of a line gets that line ended first: "a" plus line "b" becomes
  // "a\r\nb\r\n", while an empty or missing file gets just "b\r\n".
  const bool ownLine = node == nullptr || node->content.empty() || node->content.ends_with("\r\n");
  // Whole or not at all: a failure is raised before anything is written.
  AppendText(path, (ownLine ? "" : "\r\n") + line + "\r\n");
}

}  // namespace dw::fakes
