#include "platform/linux/mount_table.h"

#include <charconv>
#include <string_view>

namespace dw::platform::linux_backend {

namespace {

// The fields of one line. The kernel separates them by exactly one space and escapes the
// blanks inside a field, but leaves other white space (form feed, vertical tab, carriage
// return) as it is, so splitting at any blank would cut a folder name apart.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = line.find(' ', start);
    if (space == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, space - start));
    start = space + 1;
  }
}

template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseDevice(std::string_view text, unsigned& major, unsigned& minor) {
  const std::size_t colon = text.find(':');
  return colon != std::string_view::npos && ParseNumber(text.substr(0, colon), major) &&
         ParseNumber(text.substr(colon + 1), minor);
}

}  // namespace

std::string DecodeMountEscapes(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t k) {
      return k < field.size() && field[k] >= '0' && field[k] <= '7';
    };
    // Only the three-digit form the kernel writes, and only values that fit a byte.
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3) && field[i + 1] <= '3') {
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;

    // id parent major:minor root mount-point options [optional fields...] - type source options
    const std::vector<std::string_view> f = SplitFields(line);
    std::size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (f.size() < 6 || dash + 2 >= f.size()) continue;

    MountEntry m;
    if (!ParseNumber(f[0], m.mountId) || !ParseDevice(f[2], m.major, m.minor)) continue;
    m.root = DecodeMountEscapes(f[3]);
    m.mountPoint = DecodeMountEscapes(f[4]);
    if (m.mountPoint.empty() || m.mountPoint[0] != '/') continue;  // never what the kernel writes
    m.fsType = DecodeMountEscapes(f[dash + 1]);
    m.source = DecodeMountEscapes(f[dash + 2]);
    mounts.push_back(std::move(m));
  }
  return mounts;
}

}  // namespace dw::platform::linux_backend
