#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/memory_file_system.h"
#include "platform/opened_root.h"

namespace dw::fakes {

// A root held open: it keeps the drive it was opened on, as a directory descriptor does, and
// acts on entries by their own names. Writes check first that the drive is still in place. A
// folder opened through it is held the same way, `inner` (its parts joined with the separator)
// telling where it lies on the drive. Private to the memory file system's files.
class MemoryFileSystem::HeldRoot : public platform::OpenedRoot {
 public:
  HeldRoot(MemoryFileSystem& fs, std::string root, std::shared_ptr<Node> held)
      : HeldRoot(fs, std::move(root), held, held, {}) {}
  HeldRoot(MemoryFileSystem& fs, std::string root, std::shared_ptr<Node> held,
           const std::shared_ptr<Node>& drive, std::string inner);
  ~HeldRoot() override;

  // Holding the root (memory_held_root.cpp).
  bool SameVolume() override;
  void Release() override;
  void Retake() override;

  // Looking at the root (memory_root_view.cpp).
  std::vector<platform::FolderEntry> ListSubfolders() override;
  std::vector<platform::FolderEntry> ListFiles() override;
  std::vector<platform::ListedEntry> ListEntries() override;
  std::vector<std::string> FindFiles(const std::string& name) override;
  std::uint32_t GetAttributes(const std::string& name) override;
  platform::EntryFacts Facts(const std::string& name) override;
  std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                       std::size_t& total) override;
  std::string ReadHead(const std::string& name, std::size_t limit) override;
  bool HasFile(const std::vector<std::string>& parts) override;
  std::string HostLocation(const std::string& name) const override;
  // As FAT and NTFS reach entries: any letter case of the long name or of the short one.
  std::optional<std::string> StoredName(const std::string& name) override;

  // Acting on an entry (memory_root_actions.cpp).
  void SetAttributes(const std::string& name, std::uint32_t attributes) override;
  void RemoveFile(const std::string& name) override;
  void RemoveFolderTree(const std::string& name) override;
  std::vector<std::string> RemoveKeptEntries(const std::string& name,
                                             const platform::KeptIdentities& kept,
                                             const std::function<void()>& beforeEach) override;
  void Rename(const std::string& name, const std::string& newName) override;
  std::unique_ptr<platform::OpenedRoot> OpenFolder(const std::string& name) override;

  // Reading a tree for a copy (memory_root_tree_reader.cpp).
  void Walk(const std::string& name, platform::TreeVisitor& visitor) override;

 private:
  // What is reached through the root while it is held; nothing is while it is let go.
  Node& Held() const;
  Node& Child(const std::string& name) const;
  void CheckInPlace();
  static bool Reaches(const Node& node, const std::string& name);
  void Detach(const Node& node);
  static platform::TreeItem::Kind KindOf(const Node& node);
  static platform::EntryIdentity IdentityOf(const Node& node);
  // Removes what the copy holds below `node`; true when `node` itself may go now.
  bool RemoveKeptNode(Node& node, const std::string& path, const platform::KeptIdentities& kept,
                      const std::function<void()>& beforeEach, std::vector<std::string>& left);
  void WalkNode(const Node& node, const std::string& path, platform::TreeVisitor& visitor);

  MemoryFileSystem& fs_;
  std::string root_;
  std::shared_ptr<Node> held_;        // empty while let go
  std::weak_ptr<Node> opened_;        // the drive it was opened on
  std::weak_ptr<Node> openedFolder_;  // what it holds: the drive itself or a folder on it
  std::string inner_;                 // where that folder lies on the drive; empty for the drive
  char separator_ = '\\';
  std::string folder_;
};

}  // namespace dw::fakes
