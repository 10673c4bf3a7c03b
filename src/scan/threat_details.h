#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace dw::scan {

// "archive, hidden, system (38)"; "none (0)" for a plain entry.
std::string DescribeAttributes(std::uint32_t attributes);

// The evidence a person needs to decide about a questioned entry: its attributes, size and last
// change, the first entries inside a folder, and what an autorun file starts. Lines end in "\n".
// Never fails: what cannot be read is said so.
std::string DescribeThreat(platform::FileSystem& fs, const std::string& path, bool isFolder);

}  // namespace dw::scan
