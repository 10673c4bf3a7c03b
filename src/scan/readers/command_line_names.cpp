/*
 * Splits a path into views of the caller's text without copying it. Blanks and quotes are trimmed
 * first, then forms that name no place below a drive's root are refused, and only what remains is
 * cut at slashes, so the result stays valid just as long as the text behind `path`.
 */
#include "scan/readers/command_line_names.h"

namespace dw::scan {

namespace {

std::string_view TrimBlanksAndQuotes(std::string_view text) {
  constexpr std::string_view kTrimmed = " \t\r\n\"";
  const auto first = text.find_first_not_of(kTrimmed);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

}  // namespace

std::vector<std::string_view> PartsBelowRoot(std::string_view path) {
  path = TrimBlanksAndQuotes(path);
  if (path.find('%') != std::string_view::npos) return {};
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/')) {
    return {};  // \\server\share, \\?\ and \\.\ device paths
  }
  const bool driveLetter =
      path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (driveLetter) path.remove_prefix(2);
  // The drive's own colon is gone by now, so "E:\a.vbs" passes while "E:\a.vbs:b" is refused.
  if (path.find(':') != std::string_view::npos) return {};  // URLs, streams, "vbscript:"
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find_first_of("\\/");
    const std::string_view part = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return {};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

}  // namespace dw::scan
