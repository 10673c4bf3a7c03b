#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/opened_root.h"

namespace dw::scan {

// "archive, hidden, system (38)"; "none (0)" for a plain entry.
std::string DescribeAttributes(std::uint32_t attributes);

// The evidence a person needs to decide about the root entry `name`, shown as `drivePath`:
// where it really is, its attributes, size and last change, the first entries inside a folder,
// and what an autorun file starts, with whether each started file is on the drive. Lines end in
// "\n"; every name in them is escaped, so that none can break a line or forge one. The last
// change is in the user's local time; a folder's size is the total of the files in it. Never
// fails: what cannot be read is said so.
std::string DescribeThreat(platform::OpenedRoot& root, platform::Clock& clock,
                           const std::string& drivePath, const std::string& name, bool isFolder);

}  // namespace dw::scan
