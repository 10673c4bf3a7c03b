#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/name_upcase_table.h"

namespace dw::platform {

// Names on FAT and NTFS drives compared the way those file systems compare them: characters are
// the same when their simple upper cases are (the file systems' upcase table); bytes that are no
// UTF-8 compare as they are. A folded name keeps ASCII letters in lower case, so it compares
// with lower-case literals, and is never longer than the name.
inline char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

namespace name_folding {

// A byte that is no part of a UTF-8 character stands for itself, apart from every character.
inline constexpr char32_t kRawByte = 0x110000;

// The character at `i` in `name`, stepping past it.
inline char32_t NextCharacter(std::string_view name, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(name[i + k]); };
  const auto continues = [&](std::size_t k) {
    return i + k < name.size() && (byte(k) & 0xC0) == 0x80;
  };
  const unsigned char lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF && continues(1)) {
    const char32_t c = (char32_t{lead & 0x1Fu} << 6) | (byte(1) & 0x3Fu);
    i += 2;
    return c;
  }
  if (lead >= 0xE0 && lead <= 0xEF && continues(1) && continues(2)) {
    const char32_t c =
        (char32_t{lead & 0x0Fu} << 12) | (char32_t{byte(1) & 0x3Fu} << 6) | (byte(2) & 0x3Fu);
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      i += 3;
      return c;
    }
  }
  if (lead >= 0xF0 && lead <= 0xF4 && continues(1) && continues(2) && continues(3)) {
    const char32_t c = (char32_t{lead & 0x07u} << 18) | (char32_t{byte(1) & 0x3Fu} << 12) |
                       (char32_t{byte(2) & 0x3Fu} << 6) | (byte(3) & 0x3Fu);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      i += 4;
      return c;
    }
  }
  ++i;
  return lead < 0x80 ? char32_t{lead} : kRawByte + lead;
}

// The one character of the character's case class that names fold to.
inline char32_t Folded(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(FoldAscii(static_cast<char>(c)));
  if (c >= 0x10000) return c;  // the file systems' upcase tables cover 16-bit characters only
  const auto* const end = std::end(kFoldedCharacters);
  const auto* const found = std::lower_bound(
      std::begin(kFoldedCharacters), end, c,
      [](const std::pair<char16_t, char16_t>& entry, char32_t key) { return entry.first < key; });
  if (found == end || found->first != c) return c;
  return found->second;
}

inline void AppendCharacter(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c >= kRawByte) {
    out += static_cast<char>(c - kRawByte);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace name_folding

// Appends `name` folded: two names are the same name when their folded forms are equal.
inline void AppendFolded(std::string& out, std::string_view name) {
  std::size_t i = 0;
  while (i < name.size()) {
    const char c = name[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      out += FoldAscii(c);
      ++i;
      continue;
    }
    name_folding::AppendCharacter(out, name_folding::Folded(name_folding::NextCharacter(name, i)));
  }
}

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    if (x < 0x80 && y < 0x80) {
      if (FoldAscii(static_cast<char>(x)) != FoldAscii(static_cast<char>(y))) return false;
      ++i;
      ++j;
      continue;
    }
    if (name_folding::Folded(name_folding::NextCharacter(a, i)) !=
        name_folding::Folded(name_folding::NextCharacter(b, j))) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

inline bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() &&
         SameNameIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

inline bool StartsWithIgnoringCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && SameNameIgnoringCase(text.substr(0, head.size()), head);
}

}  // namespace dw::platform
