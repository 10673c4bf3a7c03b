#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/name_folding.h"
#include "scan/shortcut_reader.h"

namespace dw::scan {

// One entry of a drive's root as the scan's single listing saw it.
struct RootEntry {
  std::string name;  // as stored on the drive
  bool isFolder = false;
  // The attribute word (read-only 1, hidden 2, system 4, folder 16, archive 32); empty when the
  // drive could not tell.
  std::optional<std::uint32_t> attributes;
  // For a root file whose name ends in ".lnk" (any case): the shortcut as read, readable or not.
  std::optional<Shortcut> shortcut;
};

// One look at a drive's root: what the rules against shortcut worms decide from.
struct RootSurvey {
  std::vector<RootEntry> entries;  // in listing order
  std::string label;               // the volume's name; empty when unknown
  // Whether a file lies at `parts` below the root, two parts or more ({"rootdir",
  // "x817994.vbs"}), each part matched with letter case ignored (OpenedRoot::HasFile answers
  // this). What it throws ends the look for worms and reaches the caller.
  std::function<bool(const std::vector<std::string>& parts)> exists;
  // The first kMagicHeadBytes (document_magic.h) of the root file `name`, or fewer when it is
  // shorter. What it throws reaches the caller, as for `exists`.
  std::function<std::string(const std::string& name)> readHead;
};

// True when a root file of this name is a shortcut the survey reads (".lnk", any case).
inline bool IsShortcutName(std::string_view name) {
  return EndsWithIgnoringCase(name, ".lnk");
}

}  // namespace dw::scan
