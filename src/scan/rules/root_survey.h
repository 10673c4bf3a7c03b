#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/readers/name_folding.h"
#include "scan/readers/shortcut_reader.h"
#include "scan/rules/heap_optional.h"

namespace dw::scan {

// One entry of a drive's root as the scan's single listing saw it.
struct RootEntry {
  std::string name;  // as stored on the drive
  bool isFolder = false;
  // The attribute word (read-only 1, hidden 2, system 4, folder 16, archive 32); empty when the
  // drive could not tell.
  std::optional<std::uint32_t> attributes;
  // For a root file whose name ends in ".lnk" (any case): the shortcut as read, readable or not.
  HeapOptional<Shortcut> shortcut;
};

// A file inside a root folder, for judging whether all the folder holds is a worm's.
struct InsideFile {
  std::vector<std::string> parts;  // below the folder, stored names
  std::string head;                // its first bytes
};

// One look at a drive's root: what the rules against shortcut worms decide from.
struct RootSurvey {
  std::vector<RootEntry> entries;  // in listing order
  std::string label;               // the volume's name; empty when unknown
  // The names as stored of the file at `parts` below the root, two parts or more
  // ({"rootdir", "x817994.vbs"}), each part found as the drive's file system finds it (letter
  // case ignored, short names accepted); empty when there is no such file. What it throws ends
  // the look for worms and reaches the caller.
  std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>& parts)>
      resolve;
  // The stored name of the root entry the drive also reaches by `name` when the listing does
  // not hold that spelling (a short name such as "WINDOW~1"); empty when there is none.
  std::function<std::optional<std::string>(const std::string& name)> storedName;
  // Up to `limit` bytes from the start of the file at `parts` (stored names; one part for a
  // root file). What it throws reaches the caller, as for `resolve`.
  std::function<std::string(const std::vector<std::string>& parts, std::size_t limit)> readHead;
  // Every file inside the root folder `name`, at any depth, each with the first
  // kScriptHeadBytes of its content; empty when it holds more than `most` files or cannot be
  // read whole.
  std::function<std::optional<std::vector<InsideFile>>(const std::string& name, std::size_t most)>
      folderFiles;
  // The size of the root file `name`; empty when the drive cannot tell.
  std::function<std::optional<std::uint64_t>(const std::string& name)> fileSize;
  // A digest of all of the root file `name`, read once front to back through a buffer of fixed
  // size: equal digests mean equal bytes. Empty when it cannot be read or no digest is to hand.
  std::function<std::optional<std::string>(const std::string& name)> digest;
};

// True when a root file of this name is a shortcut the survey reads (".lnk", any case).
inline bool IsShortcutName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".lnk");
}

}  // namespace dw::scan
