#pragma once

#include <string>
#include <string_view>

namespace dw::scan {

// Text as Windows files store it, turned into UTF-8. Both stop at the first NUL character, as
// every Windows reader of such a string does.

// UTF-16 little-endian bytes. Surrogate pairs are joined; a lone surrogate, and an odd last
// byte, become U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// Bytes in an unknown ANSI code page: below 0x80 as ASCII, the rest as Windows-1252, whose five
// unassigned bytes become U+FFFD.
std::string AnsiToUtf8(std::string_view bytes);

// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF goes in as U+FFFD.
void AppendUtf8(std::string& out, char32_t code);

}  // namespace dw::scan
