/*
 * Turns stored Windows strings into UTF-8 one character at a time. Both converters pass their
 * non-ASCII code points to AppendUtf8, which builds the multi-byte sequences and swaps a surrogate
 * for U+FFFD. Malformed text thus never stops a conversion; only a NUL or the end of the bytes
 * does.
 */
#include "scan/readers/windows_text.h"

namespace dw::scan {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 from 0x80 to 0x9F; 0 marks the unassigned bytes.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool HighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool LowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
  // Comes before the length is chosen, so the branches below see only encodable values.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacement;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  const auto unitAt = [&](std::size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[i]) |
           (static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8);
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  // Both bytes of a unit must be there. Writing it as i + 1 avoids the wraparound that size() - 1
  // would have on empty input.
  while (i + 1 < bytes.size()) {
    const char32_t unit = unitAt(i);
    i += 2;
    if (unit == 0) return out;
    // The next unit is only peeked at: when it is no low surrogate, it stays for the next round
    // and is decoded by itself.
    if (HighSurrogate(unit) && i + 1 < bytes.size() && LowSurrogate(unitAt(i))) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i) - 0xDC00));
      i += 2;
    } else {
      // A lone surrogate turns into U+FFFD here.
      AppendUtf8(out, unit);
    }
  }
  // A NUL has returned by now, so an odd byte after the terminator adds nothing.
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::string AnsiToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) break;
    if (byte < 0x80) {
      out += c;
    } else if (byte < 0xA0) {
      // An unassigned byte has to be caught here, or its 0 would put a NUL into the text.
      const char16_t mapped = kWindows1252High[byte - 0x80];
      AppendUtf8(out, mapped == 0 ? kReplacement : mapped);
    } else {
      AppendUtf8(out, byte);  // Latin-1 and Windows-1252 agree from 0xA0 on.
    }
  }
  return out;
}

}  // namespace dw::scan
