/*
 * Tells whether a name would show as nothing, spells such a name out, and finds a free folder
 * name. Both walks over a name step alike: a byte below 0x80 is its own character, a higher one
 * goes through DecodeUtf8, where a length of 0 means no valid sequence starts there.
 */
#include "scan/readers/blank_names.h"

#include <cstdint>

#include "scan/readers/utf8_decode.h"

namespace dw::scan {

namespace {

bool DrawsNothing(std::uint32_t c) {
  return c == 0x20 || c == 0xa0 || c == 0xad || c == 0x034f || c == 0x115f || c == 0x1160 ||
         c == 0x1680 || c == 0x180e || (c >= 0x2000 && c <= 0x200f) ||
         (c >= 0x2028 && c <= 0x202f) || (c >= 0x205f && c <= 0x206f) || c == 0x2800 ||
         c == 0x3000 || c == 0x3164 || c == 0xfeff || c == 0xffa0;
}

}  // namespace

bool IsBlankLookingName(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    std::uint32_t c = static_cast<unsigned char>(name[i]);
    std::size_t length = 1;
    if (c >= 0x80) {
      length = DecodeUtf8(name, i, c);
      if (length == 0) return false;
    }
    if (!DrawsNothing(c)) return false;
    i += length;
  }
  return true;
}

std::string BlankNameText(std::string_view name) {
  if (name.empty()) return "(empty)";
  static const char* hex = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < name.size();) {
    std::uint32_t c = static_cast<unsigned char>(name[i]);
    std::size_t length = 1;
    const char* prefix = "U+";
    int digits = 4;
    if (c >= 0x80) {
      length = DecodeUtf8(name, i, c);
      if (length == 0) {  // a byte outside UTF-8 shows as the byte
        length = 1;
        // The byte is read again, so nothing rests on what a failed decoding leaves in c.
        c = static_cast<unsigned char>(name[i]);
        prefix = "\\x";
        digits = 2;
      }
    }
    if (c > 0xffff) digits = 6;
    if (!text.empty()) text += ' ';
    text += prefix;
    // The highest digit comes first: four digits start at shift 12, so 0xA0 gives 0, 0, A, 0.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += hex[(c >> shift) & 0xf];
    i += length;
  }
  return text;
}

std::string RecoveredFolderName(const std::function<bool(const std::string&)>& taken) {
  std::string name = "Recovered files";
  // The search ends only when `taken` returns false.
  for (int n = 2; taken(name); ++n) name = "Recovered files " + std::to_string(n);
  return name;
}

}  // namespace dw::scan
