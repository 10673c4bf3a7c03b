#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "platform/tree_item.h"

namespace dw::platform {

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
  // Whether the file was written to, or its length changed, since it was opened for this read:
  // a copy made meanwhile may lack what was written. False where the drive cannot tell.
  // Throws PlatformError.
  virtual bool ChangedSinceOpened() { return false; }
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
  // Whether Visit reads the items' attributes; a walk may then leave them unread (empty).
  virtual bool WantsAttributes() const { return true; }
};

// Reading one entry of a held root whole, for a copy of it or its size.
class RootTreeReader {
 public:
  virtual ~RootTreeReader() = default;

  // Walks the root entry `name` (a file, or a folder with everything in it) without following
  // links or crossing into another mount. Throws PlatformError.
  virtual void Walk(const std::string& name, TreeVisitor& visitor) = 0;
};

}  // namespace dw::platform
