/*
 * Compares Windows paths and cuts command lines as text alone, without looking at the disk.
 * IsUnder folds both its paths with FoldedPath before comparing; Split keeps case and separators
 * as given.
 */
#include "computer/computer_paths.h"

namespace dw::computer {

std::string FoldedPath(std::string_view path) {
  if (path.starts_with("\\\\?\\") || path.starts_with("\\??\\")) path.remove_prefix(4);
  std::string folded;
  folded.reserve(path.size());
  for (const char c : path) {
    if (c == '/') {
      folded += '\\';
    } else if (c >= 'A' && c <= 'Z') {
      folded += static_cast<char>(c - 'A' + 'a');
    } else {
      folded += c;
    }
  }
  while (folded.size() > 1 && folded.back() == '\\') folded.pop_back();
  return folded;
}

// The character after the folder's name must be a separator, so "C:\Windows2\a.exe" is not under
// "C:\Windows".
bool IsUnder(std::string_view path, std::string_view folder) {
  const std::string place = FoldedPath(folder);
  if (place.empty()) return false;
  const std::string file = FoldedPath(path);
  if (!file.starts_with(place)) return false;
  return file.size() == place.size() || file[place.size()] == '\\' || place.back() == '\\';
}

SplitCommand Split(std::string_view command) {
  while (!command.empty() && (command.front() == ' ' || command.front() == '\t')) {
    command.remove_prefix(1);
  }
  SplitCommand split;
  std::size_t rest = 0;
  if (!command.empty() && command.front() == '"') {
    // A missing closing quote makes all the rest the program, with no arguments. For "a b" -c in
    // quotes as shown, the program is a b and the arguments are -c.
    const auto close = command.find('"', 1);
    split.program = std::string(
        command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    rest = close == std::string_view::npos ? command.size() : close + 1;
  } else {
    const auto space = command.find_first_of(" \t");
    split.program = std::string(command.substr(0, space));
    rest = space == std::string_view::npos ? command.size() : space;
  }
  std::string_view arguments = command.substr(rest);
  while (!arguments.empty() && (arguments.front() == ' ' || arguments.front() == '\t')) {
    arguments.remove_prefix(1);
  }
  split.arguments = std::string(arguments);
  return split;
}

}  // namespace dw::computer
