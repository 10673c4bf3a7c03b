/*
 * Walks the text once from the front, taking one byte or one decoded UTF-8 sequence per turn, and
 * appends either the original bytes or an escape to the result. Every turn moves the index on by
 * at least one byte, so the walk also ends on malformed input.
 */
#include "scan/texts/escaped_text.h"

#include <cstdint>

#include "scan/readers/utf8_decode.h"

namespace dw::scan {

namespace {

// Writes the lowest `digits` hex digits of the value, highest first: 0x202e with four digits
// starts at shift 12 and gives "202e". Higher digits would be cut off, so the caller must pass a
// count that fits.
void AppendHex(std::string& out, const char* prefix, std::uint32_t value, int digits) {
  static const char* hex = "0123456789abcdef";
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xf];
}

bool ReordersOrBreaksLines(std::uint32_t c) {
  return (c >= 0x80 && c <= 0x9f) ||      // C1 controls
         c == 0x061c ||                   // Arabic letter mark
         c == 0x200e || c == 0x200f ||    // left-to-right and right-to-left marks
         c == 0x2028 || c == 0x2029 ||    // line and paragraph separators
         (c >= 0x202a && c <= 0x202e) ||  // embeddings and overrides
         (c >= 0x2066 && c <= 0x2069);    // isolates
}

// The C names of the control characters people know.
const char* NamedControl(unsigned char c) {
  switch (c) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    case 0x1b:
      return "\\e";
    default:
      return nullptr;
  }
}

}  // namespace

std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast and land in the
    // control character branch.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x80) {
      if (const char* named = NamedControl(c)) {
        out += named;
      } else {
        AppendHex(out, "\\x", c, 2);
      }
      ++i;
    } else {
      std::uint32_t codePoint = 0;
      const std::size_t length = DecodeUtf8(text, i, codePoint);
      if (length == 0) {
        // Only this one byte is escaped, so decoding starts again at the very next one.
        AppendHex(out, "\\x", c, 2);
        ++i;
      } else {
        if (ReordersOrBreaksLines(codePoint)) {
          // Four digits are enough: the largest code point the test accepts is 0x2069.
          AppendHex(out, "\\u", codePoint, 4);
        } else {
          out.append(text.substr(i, length));
        }
        i += length;
      }
    }
  }
  return out;
}

}  // namespace dw::scan
