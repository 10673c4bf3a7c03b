#pragma once

#include <string>
#include <string_view>

namespace dw::computer {

// A Windows path in the form two names of one place share: ASCII letters in lower case, "/" as
// "\", no trailing separator, no "\\?\" prefix.
std::string FoldedPath(std::string_view path);

// Whether `path` is `folder` itself or lies somewhere inside it; false for an empty folder.
bool IsUnder(std::string_view path, std::string_view folder);

// A command line cut into its program and the rest, as Windows starts it: a quoted first word,
// or the text up to the first space.
struct SplitCommand {
  std::string program;
  std::string arguments;
};
SplitCommand Split(std::string_view command);

}  // namespace dw::computer
