#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_entry.h"
#include "platform/platform_error.h"

namespace dw::platform {

// Facts about one entry of the root, for the evidence shown with a question.
struct EntryFacts {
  bool isFolder = false;
  bool isLink = false;
  std::optional<std::uint32_t> attributes;
  std::int64_t size = 0;
  std::int64_t lastWrite = 0;
};

// One entry of the root as one listing saw it, with what the scan's rules decide from.
struct ListedEntry {
  std::string name;       // as stored on the drive, no path
  bool isFolder = false;  // a folder of the drive; a link to one is not
  // The attribute word, all bits. Empty when the drive cannot tell (attributeError empty) or
  // when reading it failed (attributeError holds the platform's description).
  std::optional<std::uint32_t> attributes;
  std::string attributeError;
};

// Looking at a held root without changing it: its listing, its entries' attributes and facts,
// the first bytes of a file, the names in a folder. Every entry is reached by its own name
// exactly as the listing gave it. Every failure throws PlatformError.
class RootView {
 public:
  virtual ~RootView() = default;

  // Immediate subfolders and files of the root, as snapshots (see FileSystem).
  virtual std::vector<FolderEntry> ListSubfolders() = 0;
  virtual std::vector<FolderEntry> ListFiles() = 0;
  // Every file (not folder) of the root whose name equals `name` with letter case ignored, in
  // listing order; on a case-sensitive drive there may be several spellings.
  virtual std::vector<std::string> FindFiles(const std::string& name) = 0;

  // Every entry of the root, folders and files, each with its attributes, from one listing in
  // the order the drive gives. Throws PlatformError when the root cannot be listed; an entry
  // whose attributes cannot be read carries the reason instead. This fallback composes it from
  // the calls above (folders first).
  virtual std::vector<ListedEntry> ListEntries() {
    std::vector<ListedEntry> entries;
    for (FolderEntry& folder : ListSubfolders()) {
      ListedEntry& entry = entries.emplace_back();
      entry.name = std::move(folder.name);
      entry.isFolder = true;
      entry.attributes = folder.attributes;
      entry.attributeError = std::move(folder.attributeError);
      if (entry.attributes || !entry.attributeError.empty()) continue;
      try {
        entry.attributes = GetAttributes(entry.name);
      } catch (const PlatformError& error) {
        entry.attributeError = error.what();
      }
    }
    for (FolderEntry& file : ListFiles()) {
      ListedEntry& entry = entries.emplace_back();
      entry.name = std::move(file.name);
      entry.attributes = file.attributes;
      entry.attributeError = std::move(file.attributeError);
    }
    return entries;
  }
  // Whether the listed name `listed` is the one the drive's owner reaches by `wanted`, as
  // FindFiles matches names.
  virtual bool NameMatches(const std::string& listed, const std::string& wanted) const {
    return SameNameIgnoringCase(listed, wanted);
  }

  virtual std::uint32_t GetAttributes(const std::string& name) = 0;
  virtual EntryFacts Facts(const std::string& name) = 0;

  // The first `limit` names inside a root folder and how many there are in all.
  virtual std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                               std::size_t& total) = 0;
  // Up to `limit` bytes from the start of a root file.
  virtual std::string ReadHead(const std::string& name, std::size_t limit) = 0;

  // Whether a file lies at `parts` below the root (for "RECYCLER\x.exe": {"RECYCLER",
  // "x.exe"}), each part matched with letter case ignored as the drive's owner would find it,
  // links never followed. The fallback here sees two levels deep; a backend that can reach any
  // depth says so. Throws PlatformError when it cannot tell.
  virtual bool HasFile(const std::vector<std::string>& parts) {
    if (parts.empty()) return false;
    if (parts.size() == 1) return !FindFiles(parts[0]).empty();
    if (parts.size() > 2) throw PlatformError("Too deep to look up here.");
    for (const FolderEntry& folder : ListSubfolders()) {
      if (!SameNameIgnoringCase(folder.name, parts[0])) continue;
      std::size_t total = 0;
      for (const std::string& inside : FolderNames(folder.name, SIZE_MAX, total)) {
        if (SameNameIgnoringCase(inside, parts[1])) return true;
      }
    }
    return false;
  }

  // The name as the listing stores it of the root entry that the drive's file system also
  // reaches by `name` (an 8.3 short name such as "WINDOW~1" on FAT and NTFS, or another letter
  // case), or empty when `name` reaches no entry. Links are not followed. Throws PlatformError
  // when it cannot tell.
  virtual std::optional<std::string> StoredName(const std::string& name) {
    for (const ListedEntry& entry : ListEntries()) {
      if (SameNameIgnoringCase(entry.name, name)) return entry.name;
    }
    return std::nullopt;
  }

  // Where the entry really is, for people: "/media/ann/KINGSTON/Recycler" on Linux,
  // "E:\Recycler" on Windows.
  virtual std::string HostLocation(const std::string& name) const = 0;

  // ASCII letters compared without case, as FAT and NTFS compare the names the program looks for.
  static bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
      if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
  }
};

}  // namespace dw::platform
