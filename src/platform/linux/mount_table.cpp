#include "platform/linux/mount_table.h"

#include <cstdio>
#include <sstream>

namespace dw::platform::linux_backend {

std::string DecodeMountEscapes(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto isOctal = [&](std::size_t k) {
      return k < field.size() && field[k] >= '0' && field[k] <= '7';
    };
    if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source options
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (f.size() < 6 || dash + 2 >= f.size()) continue;

    MountEntry m;
    unsigned major = 0, minor = 0;
    char tail = 0;
    if (std::sscanf(f[2].c_str(), "%u:%u%c", &major, &minor, &tail) != 2) continue;
    try {
      m.mountId = std::stoi(f[0]);
    } catch (const std::logic_error&) {
      continue;
    }
    m.major = major;
    m.minor = minor;
    m.root = DecodeMountEscapes(f[3]);
    m.mountPoint = DecodeMountEscapes(f[4]);
    m.fsType = DecodeMountEscapes(f[dash + 1]);
    m.source = DecodeMountEscapes(f[dash + 2]);
    mounts.push_back(std::move(m));
  }
  return mounts;
}

}  // namespace dw::platform::linux_backend
