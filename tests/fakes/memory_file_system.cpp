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
  parts.push_back(part);
  // Drop empty pieces after the drive part ("E:\" and "E:\\x" name the same things).
  std::vector<std::string> out{parts.front()};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!parts[i].empty()) out.push_back(parts[i]);
  }
  return out;
}

bool MemoryFileSystem::SameName(const std::string& a, const std::string& b) const {
  return caseSensitive ? a == b : Lower(a) == Lower(b);
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::FindShared(
    const std::string& path) const {
  const auto parts = Split(path);
  const auto drive = drives_.find(DriveKey(parts.front()));
  if (drive == drives_.end()) return nullptr;
  std::shared_ptr<Node> node = drive->second;
  for (std::size_t i = 1; i < parts.size(); ++i) {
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
  if (beforeOperation) beforeOperation(op, path);
  const auto it = failures_.find({op, path});
  if (it != failures_.end() && it->second.remaining != 0) {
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
  AddFile(path, 0);
  Node* node = Find(path);
  node->link = true;
  node->linkTarget = target;
}

void MemoryFileSystem::RemoveDrive(const std::string& root) {
  drives_.erase(DriveKey(root));
}

void MemoryFileSystem::SwapDrive(const std::string& root) {
  RemoveDrive(root);
  AddDrive(root);
}

void MemoryFileSystem::AddFileNamed(const std::string& folder, const std::string& name,
                                    std::uint32_t attributes, const std::string& content) {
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
    const bool isFolder = child->folder && !child->link;
    if (isFolder != folders) continue;
    platform::FolderEntry entry{child->name, child->attributes, {}};
    const std::string childPath = folder + (folder.back() == '\\' ? "" : "\\") + child->name;
    const auto failure = failures_.find({Op::kGetAttributes, childPath});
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
  node.attributes = attributes | (node.folder ? platform::attr::kDirectory : 0);
}

std::vector<std::string> MemoryFileSystem::FindFiles(const std::string& folder,
                                                     const std::string& name) {
  Before(Op::kFind, folder + name);
  std::vector<std::string> found;
  const Node* node = Find(folder);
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
  const bool ownLine = node == nullptr || node->content.empty() || node->content.ends_with("\r\n");
  // Whole or not at all: a failure is raised before anything is written.
  AppendText(path, (ownLine ? "" : "\r\n") + line + "\r\n");
}

// A root held open: it keeps the drive it was opened on, as a directory descriptor does, and
// acts on entries by their own names. Writes check first that the drive is still in place. A
// folder opened through it is held the same way, `inner` (its parts joined with the separator)
// telling where it lies on the drive.
class MemoryFileSystem::HeldRoot : public platform::OpenedRoot {
 public:
  HeldRoot(MemoryFileSystem& fs, std::string root, std::shared_ptr<Node> held)
      : HeldRoot(fs, std::move(root), held, held, {}) {}
  HeldRoot(MemoryFileSystem& fs, std::string root, std::shared_ptr<Node> held,
           const std::shared_ptr<Node>& drive, std::string inner)
      : fs_(fs),
        root_(std::move(root)),
        held_(std::move(held)),
        opened_(drive),
        openedFolder_(held_),
        inner_(std::move(inner)) {
    const bool driveStyle = root_.size() >= 2 && root_[1] == ':';
    separator_ = driveStyle || root_.find('\\') != std::string::npos ? '\\' : '/';
    folder_ = root_ + separator_ + (inner_.empty() ? "" : inner_ + separator_);
    ++fs_.heldRoots_;
  }
  ~HeldRoot() override {
    if (held_ != nullptr) --fs_.heldRoots_;
  }

  // The drive opened is still the one at the root; a drive let go is told by whether its
  // tree still lives, so one that was pulled is never taken for the one now in its place.
  bool SameVolume() override {
    const std::shared_ptr<Node> now = fs_.FindShared(root_);
    return now != nullptr && now == opened_.lock();
  }

  void Release() override {
    if (held_ == nullptr) return;
    held_.reset();
    --fs_.heldRoots_;
  }
  void Retake() override {
    if (held_ != nullptr) return;
    if (!SameVolume()) throw PlatformError(platform::kDriveReplaced);
    std::shared_ptr<Node> again = openedFolder_.lock();
    if (!inner_.empty() && (again == nullptr || fs_.FindShared(folder_) != again)) {
      throw PlatformError("The folder " + inner_ + " was moved or replaced since the scan began.");
    }
    held_ = std::move(again);
    ++fs_.heldRoots_;
  }

  std::vector<platform::FolderEntry> ListSubfolders() override {
    fs_.Before(Op::kList, folder_);
    return fs_.ListNode(Held(), folder_, true);
  }
  std::vector<platform::FolderEntry> ListFiles() override {
    fs_.Before(Op::kList, folder_);
    return fs_.ListNode(Held(), folder_, false);
  }
  std::vector<platform::ListedEntry> ListEntries() override {
    fs_.Before(Op::kList, folder_);
    std::vector<platform::ListedEntry> entries;
    for (const auto& child : Held().children) {
      platform::ListedEntry& entry = entries.emplace_back();
      entry.name = child->name;
      entry.isFolder = child->folder && !child->link;
      entry.attributes = child->attributes;
      const auto failure = fs_.failures_.find({Op::kGetAttributes, folder_ + child->name});
      if (failure != fs_.failures_.end() && failure->second.remaining != 0) {
        entry.attributes.reset();
        entry.attributeError = failure->second.message;
      }
    }
    return entries;
  }
  std::vector<std::string> FindFiles(const std::string& name) override {
    fs_.Before(Op::kFind, folder_ + name);
    std::vector<std::string> found;
    for (const auto& child : Held().children) {
      if (!(child->folder && !child->link) && SameNameIgnoringCase(child->name, name)) {
        found.push_back(child->name);
      }
    }
    return found;
  }

  std::uint32_t GetAttributes(const std::string& name) override {
    fs_.Before(Op::kGetAttributes, folder_ + name);
    return Child(name).attributes;
  }
  void SetAttributes(const std::string& name, std::uint32_t attributes) override {
    fs_.Before(Op::kSetAttributes, folder_ + name);
    CheckInPlace();
    Node& node = Child(name);
    fs_.CheckWritable(folder_);
    node.attributes = attributes | (node.folder && !node.link ? platform::attr::kDirectory : 0);
    ++node.changes;
  }
  platform::EntryFacts Facts(const std::string& name) override {
    fs_.Before(Op::kFacts, folder_ + name);
    const Node& node = Child(name);
    platform::EntryFacts facts;
    facts.isFolder = node.folder && !node.link;
    facts.isLink = node.link;
    const auto failure = fs_.failures_.find({Op::kGetAttributes, folder_ + name});
    if (failure == fs_.failures_.end() || failure->second.remaining == 0) {
      facts.attributes = node.attributes;
    }
    facts.size = static_cast<std::int64_t>(node.content.size());
    facts.lastWrite = node.mtime;
    return facts;
  }

  void RemoveFile(const std::string& name) override {
    fs_.Before(Op::kRemoveFile, folder_ + name);
    CheckInPlace();
    const Node& node = Child(name);
    if (node.folder && !node.link) throw PlatformError("Path not found");
    fs_.CheckWritable(folder_);
    Detach(node);
  }
  void RemoveFolderTree(const std::string& name) override {
    fs_.Before(Op::kRemoveFolder, folder_ + name);
    CheckInPlace();
    const Node& node = Child(name);
    if (!node.folder && !node.link) throw PlatformError("Path not found");
    fs_.CheckWritable(folder_);
    Detach(node);
  }

  std::vector<std::string> RemoveKeptEntries(const std::string& name,
                                             const platform::KeptIdentities& kept,
                                             const std::function<void()>& beforeEach) override {
    const Node& top = Child(name);
    fs_.Before(top.folder && !top.link ? Op::kRemoveFolder : Op::kRemoveFile, folder_ + name);
    CheckInPlace();
    fs_.CheckWritable(folder_);
    std::vector<std::string> left;
    if (RemoveKeptNode(Child(name), "", kept, beforeEach, left)) {
      beforeEach();
      Detach(Child(name));
    }
    return left;
  }

  void Rename(const std::string& name, const std::string& newName) override {
    fs_.Before(Op::kSetAttributes, folder_ + name);
    CheckInPlace();
    Node& node = Child(name);
    fs_.CheckWritable(folder_);
    for (const auto& child : Held().children) {
      if (fs_.SameName(child->name, newName)) throw PlatformError("The file exists.");
    }
    node.name = newName;
  }

  std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                       std::size_t& total) override {
    fs_.Before(Op::kList, folder_ + name);
    const Node& node = Child(name);
    if (!node.folder || node.link) throw PlatformError("Path not found");
    std::vector<std::string> names;
    total = node.children.size();
    for (const auto& child : node.children) {
      if (names.size() >= limit) break;
      names.push_back(child->name);
    }
    return names;
  }
  std::string ReadHead(const std::string& name, std::size_t limit) override {
    fs_.Before(Op::kRead, folder_ + name);
    const Node& node = Child(name);
    if (node.folder || node.link) throw PlatformError("Access is denied.");
    return node.content.substr(0, limit);
  }
  void Walk(const std::string& name, platform::TreeVisitor& visitor) override {
    fs_.Before(Op::kWalk, folder_ + name);
    WalkNode(Child(name), "", visitor);
  }
  bool HasFile(const std::vector<std::string>& parts) override {
    const Node* node = &Held();
    for (const std::string& part : parts) {
      if (!node->folder || node->link) return false;
      const Node* next = nullptr;
      for (const auto& child : node->children) {
        if (Reaches(*child, part)) next = child.get();
      }
      if (next == nullptr) return false;
      node = next;
    }
    return !parts.empty() && !node->folder && !node->link;
  }
  std::string HostLocation(const std::string& name) const override {
    const auto host = fs_.hostFolders.find(root_);
    if (host == fs_.hostFolders.end()) return folder_ + name;
    std::string inner = inner_;
    std::replace(inner.begin(), inner.end(), separator_, '/');
    return host->second + "/" + (inner.empty() ? "" : inner + "/") + name;
  }

  std::unique_ptr<platform::OpenedRoot> OpenFolder(const std::string& name) override {
    fs_.Before(Op::kOpenFolder, folder_ + name);
    for (const auto& child : Held().children) {
      if (child->name != name) continue;
      if (child->link) throw PlatformError(name + " is a link; links are not followed.");
      if (!child->folder) throw PlatformError("The directory name is invalid.");
      return std::make_unique<HeldRoot>(fs_, root_, child, opened_.lock(),
                                        inner_.empty() ? name : inner_ + separator_ + name);
    }
    throw PlatformError("Path not found");
  }

  // As FAT and NTFS reach entries: any letter case of the long name or of the short one.
  std::optional<std::string> StoredName(const std::string& name) override {
    fs_.Before(Op::kList, folder_);
    const auto& children = Held().children;
    for (const auto& child : children) {
      if (child->name == name) return name;
    }
    for (const auto& child : children) {
      if (Reaches(*child, name)) return child->name;
    }
    return std::nullopt;
  }

 private:
  class StringReader : public platform::ContentReader {
   public:
    explicit StringReader(const std::string& text) : text_(text) {}
    std::size_t Read(char* buffer, std::size_t size) override {
      const std::size_t n = std::min(size, text_.size() - at_);
      std::copy_n(text_.data() + at_, n, buffer);
      at_ += n;
      return n;
    }

   private:
    const std::string& text_;
    std::size_t at_ = 0;
  };

  // What is reached through the root while it is held; nothing is while it is let go.
  Node& Held() const {
    if (held_ == nullptr) throw PlatformError(platform::kDriveReplaced);
    return *held_;
  }
  Node& Child(const std::string& name) const {
    for (const auto& child : Held().children) {
      if (child->name == name) return *child;
    }
    throw PlatformError("Path not found");
  }
  void CheckInPlace() {
    if (!SameVolume()) throw PlatformError(platform::kDriveReplaced);
  }
  static bool Reaches(const Node& node, const std::string& name) {
    return SameNameIgnoringCase(node.name, name) ||
           (!node.shortName.empty() && SameNameIgnoringCase(node.shortName, name));
  }
  void Detach(const Node& node) {
    auto& kids = Held().children;
    kids.erase(std::find_if(kids.begin(), kids.end(),
                            [&](const auto& child) { return child.get() == &node; }));
  }
  static platform::TreeItem::Kind KindOf(const Node& node) {
    return node.link     ? platform::TreeItem::Kind::kLink
           : node.folder ? platform::TreeItem::Kind::kFolder
                         : platform::TreeItem::Kind::kFile;
  }
  static platform::EntryIdentity IdentityOf(const Node& node) {
    return {1, node.id, static_cast<std::int64_t>(node.content.size()), node.changes};
  }
  // Removes what the copy holds below `node`; true when `node` itself may go now.
  bool RemoveKeptNode(Node& node, const std::string& path, const platform::KeptIdentities& kept,
                      const std::function<void()>& beforeEach, std::vector<std::string>& left) {
    const auto it = kept.find(path);
    if (it == kept.end() || !platform::SameKeptEntry(path, it->second.first, it->second.second,
                                                     KindOf(node), IdentityOf(node))) {
      left.push_back(path);
      return false;
    }
    if (KindOf(node) != platform::TreeItem::Kind::kFolder) return true;
    const std::vector<std::shared_ptr<Node>> listed = node.children;
    for (const auto& child : listed) {
      const std::string childPath = path.empty() ? child->name : path + "/" + child->name;
      if (!RemoveKeptNode(*child, childPath, kept, beforeEach, left)) continue;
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
    for (const auto& child : node.children) {
      if (std::find(listed.begin(), listed.end(), child) == listed.end()) {
        left.push_back(path.empty() ? child->name : path + "/" + child->name);
      }
    }
    return node.children.empty();
  }
  void WalkNode(const Node& node, const std::string& path, platform::TreeVisitor& visitor) {
    platform::TreeItem item;
    item.kind = KindOf(node);
    item.identity = IdentityOf(node);
    item.relativePath = path;
    item.attributes = node.attributes;
    item.size = item.kind == platform::TreeItem::Kind::kFile
                    ? static_cast<std::int64_t>(node.content.size())
                    : 0;
    item.lastWrite = node.mtime;
    item.linkTarget = node.linkTarget;
    if (item.kind == platform::TreeItem::Kind::kFile) {
      StringReader reader(node.content);
      visitor.Visit(item, &reader);
      return;
    }
    visitor.Visit(item, nullptr);
    if (item.kind != platform::TreeItem::Kind::kFolder) return;
    for (const auto& child : node.children) {
      WalkNode(*child, path.empty() ? child->name : path + "/" + child->name, visitor);
    }
  }

  MemoryFileSystem& fs_;
  std::string root_;
  std::shared_ptr<Node> held_;        // empty while let go
  std::weak_ptr<Node> opened_;        // the drive it was opened on
  std::weak_ptr<Node> openedFolder_;  // what it holds: the drive itself or a folder on it
  std::string inner_;                 // where that folder lies on the drive; empty for the drive
  char separator_ = '\\';
  std::string folder_;
};

std::unique_ptr<platform::OpenedRoot> MemoryFileSystem::OpenRoot(const std::string& root) {
  Before(Op::kOpenRoot, root);
  std::shared_ptr<Node> node = FindShared(root);
  if (node == nullptr || !node->folder || node->link) throw PlatformError("Path not found");
  return std::make_unique<HeldRoot>(*this, root, std::move(node));
}

}  // namespace dw::fakes
