#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/opened_root.h"
#include "platform/windows/entry_place.h"

namespace dw::platform::windows {

// A drive root ("E:", or a folder path) held open through a directory handle for one scan.
// Entries are reached by the root's path, "\" and their own listed name (with the long-path
// prefix, so names ending in a dot or a blank stay exact), and each handle opened on an entry
// must resolve to that very place before anything is changed through it.
class WindowsOpenedRoot : public OpenedRoot {
 public:
  explicit WindowsOpenedRoot(const std::string& root);

  // Holding the root (windows_opened_root.cpp).
  bool SameVolume() override;
  // Closes the root's handle, so the drive can be ejected meanwhile; Retake opens the root
  // again and accepts it only with the same volume serial number and file id.
  void Release() override;
  void Retake() override;

  // Looking at the root (windows_root_view.cpp).
  std::vector<FolderEntry> ListSubfolders() override;
  std::vector<FolderEntry> ListFiles() override;
  std::vector<std::string> FindFiles(const std::string& name) override;
  // One listing of the held folder: the attributes come with it.
  std::vector<ListedEntry> ListEntries() override;
  // Letter case ignored as the system compares names, as FindFiles does.
  bool NameMatches(const std::string& listed, const std::string& wanted) const override;
  std::uint32_t GetAttributes(const std::string& name) override;
  EntryFacts Facts(const std::string& name) override;
  std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                       std::size_t& total) override;
  std::string ReadHead(const std::string& name, std::size_t limit) override;
  // Any depth: each part is looked up in the listing of the folder before it, letter case
  // ignored, and only plain folders are gone into.
  bool HasFile(const std::vector<std::string>& parts) override;
  // The long name the system finds for `name` in this folder (it matches short names too), as
  // the listing stores it.
  std::optional<std::string> StoredName(const std::string& name) override;
  std::string HostLocation(const std::string& name) const override;

  // Acting on an entry (windows_root_actions.cpp).
  void SetAttributes(const std::string& name, std::uint32_t attributes) override;
  void RemoveFile(const std::string& name) override;
  void RemoveFolderTree(const std::string& name) override;
  void RemoveFolderTreeWithCheck(const std::string& name,
                                 const std::function<void()>& beforeEach) override;
  std::vector<std::string> RemoveKeptEntries(const std::string& name, const KeptIdentities& kept,
                                             const std::function<void()>& beforeEach) override;
  void Rename(const std::string& name, const std::string& newName) override;
  // Opened as OpenEntry opens an entry (a reparse point as itself, refused). SameVolume then
  // asks whether the folder's path still leads to that very folder (same volume serial number
  // and file id), and Retake finds it again from the drive's root by the same names, each
  // checked to be the very folder that was opened.
  std::unique_ptr<OpenedRoot> OpenFolder(const std::string& name) override;

  // Reading a tree for a copy (windows_root_tree_reader.cpp).
  void Walk(const std::string& name, TreeVisitor& visitor) override;

 private:
  // What identifies the opened volume and its root folder.
  struct Identity {
    unsigned long serial = 0;
    std::uint64_t fileIndex = 0;
    bool operator==(const Identity&) const = default;
  };
  // One folder on the way from the drive's root down to a folder held as a root of its own.
  struct Step {
    std::wstring name;
    Identity identity;
  };

  // A folder of `parent`, already opened as `folder` and checked to be `identity`.
  WindowsOpenedRoot(const WindowsOpenedRoot& parent, const std::string& name,
                    const std::wstring& wide, FileHandle folder, const Identity& identity);

  std::vector<FolderEntry> List(bool folders);
  // The wide form of a listed name; throws for names that cannot be reached.
  std::wstring Name(const std::string& name) const;
  std::wstring PathOf(const std::string& name) const;
  void RequireSameVolume();
  // The held root's handle; throws kDriveReplaced while it is let go.
  void* Held() const;

  std::string display_;  // the root as given, without a trailing "\"
  FolderPlace place_;
  FileHandle handle_;
  Identity identity_;
  // The drive's root (this folder itself unless it was opened through one) as Retake reaches it
  // and what it was when opened, and the folders from there down to this one. SameVolume checks
  // the held folder's own path: entries are changed through paths below it.
  std::wstring volumePath_;
  Identity volumeIdentity_;
  std::vector<Step> trail_;
};

}  // namespace dw::platform::windows
