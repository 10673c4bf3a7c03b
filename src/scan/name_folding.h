#pragma once

#include <string>
#include <string_view>

namespace dw::scan {

// Names on FAT and NTFS drives compared the way the program looks them up: ASCII letters without
// case, every other byte as it is.
inline char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline void AppendFolded(std::string& out, std::string_view name) {
  for (const char c : name) out += FoldAscii(c);
}

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

inline bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         SameNameIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

inline bool StartsWithIgnoringCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && SameNameIgnoringCase(text.substr(0, head.size()), head);
}

// The extension after the last dot, without the dot; empty when there is none.
inline std::string_view Extension(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace dw::scan
