#pragma once

#include <string_view>

namespace dw::scan {

// Whether `a` comes before `b` in a list people read: letters without regard to case, and runs
// of digits by their number, so "Essay 8" comes before "Essay 43" as a file window shows them.
// Names equal in that order fall back to their bytes, so the order is total.
bool NameBefore(std::string_view a, std::string_view b);

}  // namespace dw::scan
