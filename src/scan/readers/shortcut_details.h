#pragma once

#include <string>

#include "scan/readers/shortcut_reader.h"

namespace dw::scan {

// What a shortcut holds, for people: each place it points to, its arguments, working folder and
// icon, one line each ending in "\n", texts escaped and very long ones cut; for an unreadable
// shortcut, why it cannot be read. Nothing is resolved or loaded.
std::string DescribeShortcut(const Shortcut& shortcut);

}  // namespace dw::scan
