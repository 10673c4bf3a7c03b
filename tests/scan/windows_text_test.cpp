/*
 * Checks how text bytes from Windows files become UTF-8: one reader takes UTF-16 little-endian,
 * the other single-byte Windows-1252. Both stop at the first NUL and put U+FFFD in place of what
 * cannot be decoded.
 */
#include "scan/readers/windows_text.h"

#include <gtest/gtest.h>

namespace dw::scan {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// A pair joins as 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00): D83D DE00 gives 1F600. A
// high half followed by another high half is replaced alone, so the second can still start a pair.
TEST(WindowsText, DecodesUtf16WithBrokenSurrogatesReplaced) {
  const struct {
    // Lengths are given explicitly where the data holds NUL bytes, which would end a plain literal
    // early.
    std::string bytes;
    std::string text;
  } cases[] = {
      {std::string("A\0\xE9\0", 4), "A\xC3\xA9"},
      {std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},  // U+1F600
      {std::string("\xFF\xDB\xFF\xDF", 4), "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {std::string("\x00\xD8"
                   "A\0",
                   4),
       kReplacement + "A"},                                               // lone high
      {std::string("A\0\x00\xDC", 4), "A" + kReplacement},                // lone low
      {std::string("\x00\xDE\x3D\xD8", 4), kReplacement + kReplacement},  // reversed
      {std::string("\x3D\xD8", 2), kReplacement},                         // high at end
      {std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), kReplacement + "\xF0\x9F\x98\x80"},
      {std::string("A\0\0\0B\0", 6), "A"},           // NUL ends
      {std::string("A\0B", 3), "A" + kReplacement},  // odd byte
      {std::string("\xAC\x20\x00\x08", 4), "\xE2\x82\xAC\xE0\xA0\x80"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16LeToUtf8(c.bytes), c.text);
}

TEST(WindowsText, DecodesAnsiAsWindows1252) {
  EXPECT_EQ(AnsiToUtf8("plain ASCII ~\x7F"), "plain ASCII ~\x7F");
  EXPECT_EQ(AnsiToUtf8("\x80\x8A\x99\x9F"), "\xE2\x82\xAC\xC5\xA0\xE2\x84\xA2\xC5\xB8");
  // These five bytes have no character in Windows-1252.
  for (const char unassigned : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    EXPECT_EQ(AnsiToUtf8(std::string(1, unassigned)), kReplacement);
  }
  EXPECT_EQ(AnsiToUtf8("\xA0\xE9\xFF"), "\xC2\xA0\xC3\xA9\xC3\xBF");
  EXPECT_EQ(AnsiToUtf8(std::string("ab\0cd", 5)), "ab");
}

}  // namespace
}  // namespace dw::scan
