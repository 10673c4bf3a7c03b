#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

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

}  // namespace dw::platform
