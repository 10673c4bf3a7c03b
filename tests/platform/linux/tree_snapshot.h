#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace dw::testing {

// What one entry of a folder tree is on the disk, read without following links: everything a
// scan, a keep or a restore could change by mistake.
struct EntryState {
  enum class Kind { kFile, kFolder, kLink, kOther };
  Kind kind = Kind::kOther;
  unsigned mode = 0;                          // permission, set-id and sticky bits
  std::uint64_t size = 0;                     // files only
  std::uint64_t contentHash = 0;              // files only
  std::int64_t mtimeNs = 0;                   // nanoseconds since the Unix epoch
  std::string linkTarget;                     // links only
  std::map<std::string, std::string> xattrs;  // every extended attribute, by name

  bool operator==(const EntryState&) const = default;
};

// A tree by path relative to its root: "" for the root itself, "/a/b" below it. A root that is
// not there gives an empty tree; any other failure to read throws.
using TreeSnapshot = std::map<std::string, EntryState>;

TreeSnapshot SnapshotTree(const std::string& root);

// `expected` with the time of `path` taken from `actual`, where the entry is in both and its
// time did not go back: for an entry the test expects to be written after the snapshot, as a
// folder whose entries changed or a link made anew. Anything else of it is still compared.
TreeSnapshot Touched(TreeSnapshot expected, const TreeSnapshot& actual, const std::string& path);

// One line per path that is only in one tree or differs between them, naming what differs;
// empty when the trees are the same. For failure messages that point at the change.
std::string Differences(const TreeSnapshot& expected, const TreeSnapshot& actual);

void PrintTo(const EntryState& entry, std::ostream* out);

}  // namespace dw::testing
