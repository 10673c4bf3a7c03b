#include "scan/paths.h"

#include <algorithm>

namespace dw::scan {

namespace {
bool IsDriveRoot(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
}  // namespace

char SeparatorFor(const std::string& path) {
  return IsDriveRoot(path) || path.find('\\') != std::string::npos ? '\\' : '/';
}

std::string RootFolder(const std::string& root) {
  return root + SeparatorFor(root);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  const char sep = SeparatorFor(folder);
  if (!folder.empty() && folder.back() == sep) return folder + name;
  return folder + sep + name;
}

namespace {
// Every "\" of a name as the escape "\x5c", so no name reads as another one or as a path.
std::string BackslashesEscaped(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    if (c == '\\') {
      shown += "\\x5c";
    } else {
      shown += c;
    }
  }
  return shown;
}
}  // namespace

std::string DrivePath(const std::string& root, const std::string& name) {
  const std::string folder = RootFolder(root);
  if (folder.back() != '\\') return folder + name;
  return folder + BackslashesEscaped(name);
}

std::string EntryForPeople(const std::string& root, const std::string& name,
                           const std::string& hostLocation) {
  if (hostLocation == JoinPath(root, name)) return DrivePath(root, name);
  // The host's folder as it is, the name with its backslashes escaped as on a drive path: an
  // escape the name holds itself then never reads as a letter it stands for.
  const std::size_t folder = hostLocation.size() - std::min(hostLocation.size(), name.size());
  if (hostLocation.compare(folder, std::string::npos, name) != 0) return hostLocation;
  return hostLocation.substr(0, folder) + BackslashesEscaped(name);
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace dw::scan
