#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform_error.h"

namespace dw::platform {

// What tells one entry of a drive from any other: the volume and the file's own number (device
// and inode, or volume serial and file id), with its size and change time, which any write or
// attribute change moves.
struct EntryIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::int64_t size = 0;
  std::int64_t changeTime = 0;  // nanoseconds, in the drive's own count
  bool operator==(const EntryIdentity&) const = default;
};

// What a walk through one entry meets. Paths are relative to the walked entry, their parts
// joined with "/" (a character no drive lets into a name); the entry itself has the path "".
struct TreeItem {
  enum class Kind { kFolder, kFile, kLink, kOther };
  Kind kind = Kind::kFile;
  std::string relativePath;
  std::optional<std::uint32_t> attributes;  // empty when the drive cannot tell
  std::int64_t size = 0;                    // files only
  std::optional<std::uint64_t> allocated;   // files only: bytes of its blocks, when told
  std::int64_t lastWrite = 0;               // seconds since the Unix epoch
  std::string linkTarget;                   // links only: the target text, never followed
  std::optional<EntryIdentity> identity;    // empty when the drive cannot tell
};

// What a copy holds of one walked entry: each item's identity by its relative path ("" for the
// entry itself), as the walk gave it.
using KeptIdentities = std::map<std::string, std::pair<TreeItem::Kind, EntryIdentity>>;

// Whether the entry now at a kept path is the one the copy holds. A folder is told by its
// number alone (removing what it holds changes its size and time); the entry itself had its
// attributes cleared just before its removal, which moves its change time, so its size stands
// in; anything else must be unchanged since it was copied.
inline bool SameKeptEntry(const std::string& relativePath, TreeItem::Kind kind,
                          const EntryIdentity& kept, TreeItem::Kind nowKind,
                          const EntryIdentity& now) {
  if (kind != nowKind || kept.volume != now.volume || kept.file != now.file) return false;
  if (kind == TreeItem::Kind::kFolder) return true;
  if (relativePath.empty()) return kept.size == now.size;
  return kept == now;
}

// A run of bytes a file really holds. Between runs lie holes: they read as zeros and take no
// room on the drive.
struct DataExtent {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool operator==(const DataExtent&) const = default;
};

// Above this many runs a file is read whole: one cut into millions of tiny runs would otherwise
// cost a record for each.
inline constexpr std::size_t kMostDataExtents = 65536;

// The bytes of one file met by a walk, read front to back, or run by run when it has holes.
class ContentReader {
 public:
  virtual ~ContentReader() = default;
  // Up to `size` bytes into `buffer`; 0 at the end. Throws PlatformError on a read failure.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // Where the file's data lies, in order and apart, when it has holes and the drive can tell.
  // Empty (nullopt) when it has none, when the drive cannot tell, or when there are more than
  // kMostDataExtents runs: then it is read front to back. Throws PlatformError.
  virtual std::optional<std::vector<DataExtent>> DataExtents() { return std::nullopt; }
  // The next Read starts `offset` bytes from the file's start. Only a reader that gave
  // DataExtents needs to move.
  virtual void SeekTo(std::uint64_t /*offset*/) {
    throw PlatformError("This file can only be read front to back.");
  }
};

class TreeVisitor {
 public:
  virtual ~TreeVisitor() = default;
  // Called in pre-order (a folder before what it holds). `content` is set for files only and is
  // valid during the call.
  virtual void Visit(const TreeItem& item, ContentReader* content) = 0;
  // Whether Visit reads this file's content; a walk may then leave the file unopened and give
  // no content.
  virtual bool WantsContent(const TreeItem& /*item*/) const { return true; }
};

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

// Why a write to a held root was refused: the drive it was opened on is gone, or another one
// now sits where it was.
inline constexpr const char* kDriveReplaced =
    "The drive was removed or replaced since the scan began.";

// A drive's root folder held open for the whole of one scan. Every entry is reached through this
// root and the entry's own name exactly as the listing gave it; a display path such as
// "E:\Recycler" is never parsed again to find an entry. Every failure throws PlatformError.
class OpenedRoot {
 public:
  virtual ~OpenedRoot() = default;

  // True while the root is still reachable and is still the very volume that was opened (not
  // another drive mounted in its place). Never throws.
  virtual bool SameVolume() = 0;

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

  // Lets go of the root so that the drive can be ejected while the user is asked something;
  // nothing may be reached through the root until Retake. Retake holds it again, and throws
  // PlatformError with kDriveReplaced when the root is gone or is another volume now. The
  // fallback holds nothing, so it only checks.
  virtual void Release() {}
  virtual void Retake() {
    if (!SameVolume()) throw PlatformError(kDriveReplaced);
  }

  virtual std::uint32_t GetAttributes(const std::string& name) = 0;
  virtual void SetAttributes(const std::string& name, std::uint32_t attributes) = 0;
  virtual EntryFacts Facts(const std::string& name) = 0;

  // Forced removals of a root entry, checked against SameVolume first. A folder goes with all it
  // holds; links are removed as themselves, no other mount is entered, and the number of open
  // handles stays bounded however deep the tree is.
  virtual void RemoveFile(const std::string& name) = 0;
  virtual void RemoveFolderTree(const std::string& name) = 0;
  // As above, calling `beforeEach` before each entry inside the tree is deleted (a backend may
  // call it less often, but at least once before it begins). What `beforeEach` throws stops the
  // removal there: what is gone stays gone, the rest stays on the drive.
  virtual void RemoveFolderTreeWithCheck(const std::string& name,
                                         const std::function<void()>& beforeEach) {
    beforeEach();
    RemoveFolderTree(name);
  }

  // Removes from the root entry `name` only what a copy holds (`kept`, as SameKeptEntry matches
  // it): each file and link still unchanged, then each kept folder that became empty, the entry
  // itself last. Anything else stays, and so does every folder on its way. `beforeEach` as
  // above. Returns the relative paths of what stayed because the copy does not hold it (a
  // folder that is not the kept one is named alone, not what it holds); empty when the entry
  // is gone. Checked against SameVolume first.
  virtual std::vector<std::string> RemoveKeptEntries(const std::string& /*name*/,
                                                     const KeptIdentities& /*kept*/,
                                                     const std::function<void()>& /*beforeEach*/) {
    throw PlatformError("This drive cannot tell its entries apart, so nothing was removed.");
  }

  // Gives a root entry a new name in the root, checked against SameVolume first; never replaces
  // an entry that already has the new name (in any letter case the drive tells apart).
  virtual void Rename(const std::string& /*name*/, const std::string& /*newName*/) {
    throw PlatformError("Entries cannot be renamed on this drive.");
  }

  // The first `limit` names inside a root folder and how many there are in all.
  virtual std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                               std::size_t& total) = 0;
  // Up to `limit` bytes from the start of a root file.
  virtual std::string ReadHead(const std::string& name, std::size_t limit) = 0;
  // Walks the entry (a file, or a folder with everything in it) without following links or
  // crossing into another mount.
  virtual void Walk(const std::string& name, TreeVisitor& visitor) = 0;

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

  // The root folder `name` held as a root of its own, so that what it holds is reached by its
  // own name as the root's entries are: opened through this root without following a link or
  // entering another mount, and answering SameVolume, Release and Retake for the same volume as
  // this root. HostLocation names entries inside it by their real place. Throws PlatformError.
  virtual std::unique_ptr<OpenedRoot> OpenFolder(const std::string& /*name*/) {
    throw PlatformError("Folders cannot be opened on this drive.");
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

// The fallback for file systems that cannot hold a folder open.
#include "platform/path_opened_root.h"  // IWYU pragma: keep
