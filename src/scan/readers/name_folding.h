#pragma once

#include <string_view>

#include "platform/name_folding.h"

namespace dw::scan {

// Names are compared as the drive's file system compares them; the platform's backends compare
// them the same way.
using platform::AppendFolded;
using platform::EndsWithIgnoringCase;
using platform::FoldAscii;
using platform::SameNameIgnoringCase;
using platform::StartsWithIgnoringCase;
namespace name_folding = platform::name_folding;

// The extension after the last dot, without the dot; empty when there is none.
inline std::string_view Extension(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace dw::scan
