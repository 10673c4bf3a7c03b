#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dw::scan {

inline constexpr std::size_t kMaxShortcutBytes = 1024 * 1024;

struct Shortcut {
  bool readable = false;
  std::string problem;
  std::uint32_t linkFlags = 0, fileAttributes = 0;
  std::int32_t iconIndex = 0;
  std::string idListPath, linkInfoPath, environmentTarget;
  std::string name, relativePath, workingFolder, arguments, iconLocation;
  // link info, ID list, env target, relative path; non-empty, deduplicated
  std::vector<std::string> Targets() const;
};

Shortcut ReadShortcut(std::string_view bytes);

}  // namespace dw::scan
