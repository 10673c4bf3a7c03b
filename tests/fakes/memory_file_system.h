#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace dw::fakes {

// An in-memory tree of drives, folders and files with DOS attribute words. Paths are split at
// "\" and "/"; the first part names the drive ("E:", "C:", or "" for an absolute "/..." path).
// Lookups ignore letter case like FAT and NTFS unless caseSensitive is set.
class MemoryFileSystem : public platform::FileSystem {
 public:
  enum class Op {
    kList,
    kGetAttributes,
    kSetAttributes,
    kFind,
    kRemoveFile,
    kRemoveFolder,
    kDelete,
    kLastWrite,
    kLength,
    kRead,
    kAppend,
    kFacts,
    kWalk,
    kOpenRoot,
    kOpenFolder
  };

  bool caseSensitive = false;

  // Building the tree.
  void AddDrive(const std::string& root);
  void AddFolder(const std::string& path, std::uint32_t attributes = 16);
  void AddFile(const std::string& path, std::uint32_t attributes = 32,
               const std::string& content = {});
  void AddLink(const std::string& path, const std::string& target);
  // A file whose own name is `name` exactly, even with "\\" or "/" in it, inside `folder`.
  void AddFileNamed(const std::string& folder, const std::string& name,
                    std::uint32_t attributes = 32, const std::string& content = {});

  // An 8.3 name (such as "WINDOW~1") by which the held root's lookups also reach the entry at
  // `path`, as FAT and NTFS keep one beside a long name; listings never show it.
  void SetShortName(const std::string& path, const std::string& shortName);

  // A drive that is unplugged vanishes with everything on it.
  void RemoveDrive(const std::string& root);
  // Another, empty drive takes the place of `root`, as when a stick is pulled and another one
  // is mounted on the same folder. A root held open still holds the old one.
  void SwapDrive(const std::string& root);
  void SetWriteProtected(const std::string& root, bool on);
  // The next operations of that kind on that exact path fail with `message` (count < 0: always).
  void FailOn(Op op, const std::string& path, const std::string& message, int count = -1);
  // Runs before every operation, so a test can change the world in the middle of a scan.
  std::function<void(Op, const std::string&)> beforeOperation;
  // Where a drive really is, for HostLocation ("/media/ann/KINGSTON" for "E:"); by default an
  // entry's location is its drive path.
  std::map<std::string, std::string> hostFolders;

  // Inspection.
  bool Exists(const std::string& path) const;
  std::optional<std::uint32_t> AttributesOf(const std::string& path) const;
  std::string ContentOf(const std::string& path) const;
  std::vector<std::string> Names(const std::string& folder) const;
  int OperationCount(Op op) const;
  // How many roots are held open now (OpenRoot or a held root's OpenFolder, not yet let go or
  // released).
  int HeldRoots() const { return heldRoots_; }

  // platform::FileSystem
  std::unique_ptr<platform::OpenedRoot> OpenRoot(const std::string& root) override;
  bool AttributesReadable(const std::string& root) override {
    return attributesUnreadable.count(root) == 0;
  }
  // Drive roots whose attributes cannot be read, as exFAT on some Linux kernels.
  std::set<std::string> attributesUnreadable;
  std::vector<platform::FolderEntry> ListSubfolders(const std::string& folder) override;
  std::vector<platform::FolderEntry> ListFiles(const std::string& folder) override;
  std::uint32_t GetAttributes(const std::string& path) override;
  void SetAttributes(const std::string& path, std::uint32_t attributes) override;
  std::vector<std::string> FindFiles(const std::string& folder, const std::string& name) override;
  void RemoveFile(const std::string& path) override;
  void RemoveFolderTree(const std::string& path) override;
  void DeleteFile(const std::string& path) override;
  std::int64_t LastWriteTime(const std::string& path) override;
  std::int64_t FileLength(const std::string& path) override;
  std::string ReadWholeText(const std::string& path) override;
  void AppendText(const std::string& path, const std::string& text) override;
  void AppendLine(const std::string& path, const std::string& line) override;

 private:
  struct Node {
    std::string name;
    bool folder = false;
    bool link = false;
    std::string linkTarget;
    std::string shortName;
    std::uint32_t attributes = 0;
    std::string content;
    std::int64_t mtime = 1'600'000'000;
    std::vector<std::shared_ptr<Node>> children;
    // Who the node is, as an inode number is, and a count that any change moves, as a change
    // time does.
    std::uint64_t id = ++lastId;
    std::int64_t changes = 0;
    static inline std::uint64_t lastId = 0;
  };
  struct Failure {
    std::string message;
    int remaining;
  };

  static std::vector<std::string> Split(const std::string& path);
  bool SameName(const std::string& a, const std::string& b) const;
  Node* Find(const std::string& path) const;
  Node* FindParent(const std::string& path, std::string* leaf) const;
  Node& Require(const std::string& path) const;
  void Before(Op op, const std::string& path);
  void CheckWritable(const std::string& path) const;
  void Detach(const std::string& path);
  std::vector<platform::FolderEntry> List(const std::string& folder, bool folders);
  std::vector<platform::FolderEntry> ListNode(const Node& node, const std::string& folder,
                                              bool folders) const;
  std::shared_ptr<Node> FindShared(const std::string& path) const;

  class HeldRoot;
  friend class HeldRoot;

  std::map<std::string, std::shared_ptr<Node>> drives_;
  std::set<std::string> writeProtected_;
  std::map<std::pair<Op, std::string>, Failure> failures_;
  std::map<Op, int> counts_;
  int heldRoots_ = 0;
};

}  // namespace dw::fakes
