#include "scan/paths.h"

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

std::string DrivePath(const std::string& root, const std::string& name) {
  const std::string folder = RootFolder(root);
  if (folder.back() != '\\') return folder + name;
  std::string shown = folder;
  for (const char c : name) {
    if (c == '\\') {
      shown += "\\x5c";
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string EntryForPeople(const std::string& root, const std::string& name,
                           const std::string& hostLocation) {
  return hostLocation == JoinPath(root, name) ? DrivePath(root, name) : hostLocation;
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace dw::scan
