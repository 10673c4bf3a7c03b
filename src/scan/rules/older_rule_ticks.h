#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/rules/root_survey.h"

namespace dw::scan {

// How many files a folder may hold for its content to be judged file by file.
inline constexpr std::size_t kMostFilesTicked = 1000;

// The tick a review row of the older rules (named folders and files, marked files) starts with,
// and why: those rules go by a name or by attributes alone, which an owner's entry can have.
struct OlderRuleTick {
  bool ticked = false;
  std::string reason;  // one line ending in "\n", drive names escaped
};

// A file: ticked only when it is a program or script by its content.
OlderRuleTick TickForFile(std::string_view head, std::string_view name);

// A folder, from every file in it (empty when it could not be read whole or held more than
// kMostFilesTicked): ticked only when it holds files and each is a program or script.
OlderRuleTick TickForFolder(const std::optional<std::vector<InsideFile>>& files);

}  // namespace dw::scan
