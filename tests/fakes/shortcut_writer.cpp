/*
 * Builds the bytes of a Windows shortcut in memory from a ShortcutSpec. WriteShortcut first
 * derives the header flags from the parts that are not empty, then appends those parts in the
 * order the format fixes: ID list, link info, counted strings, environment block and terminal
 * block. Each part is built by its own helper as a string, with text decoded from UTF-8 and
 * written as UTF-16 or Windows-1252. Sizes and offsets that depend on later content are reserved
 * first and filled in by SetU16 or SetU32 once the content is there.
 */
#include "fakes/shortcut_writer.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace dw::fakes {

namespace {

// ---- Text ----

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string codes;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A continuation byte (0x80 to 0xBF) cannot start a sequence, so it gets length 0 and is
    // rejected below.
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    // A sequence cut off by the end of the text is invalid here, which keeps the loop from reading
    // past the end.
    bool valid = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by sequence length: a code below the smallest its length is meant for is overlong.
    // C0 80 decodes to 0, under 0x80, and is rejected.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!valid || code < kSmallest[length] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      // Only one byte is skipped, so decoding resumes at the very next one. A text ending in E2 82
      // gives two replacement characters.
      codes += U'\uFFFD';
      ++i;
    } else {
      codes += code;
      i += length;
    }
  }
  return codes;
}

// UTF-16 little-endian bytes.
std::string Utf16(std::string_view text) {
  std::string out;
  const auto unit = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (const char32_t code : DecodeUtf8(text)) {
    if (code >= 0x10000) {
      // Codes past 0xFFFF need a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D
      // and lower ten bits DE00.
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
  }
  return out;
}

// Counts 16-bit units, so a character outside the basic plane counts as two.
std::size_t Utf16Units(std::string_view text) {
  return Utf16(text).size() / 2;
}

// Windows-1252 bytes, "?" for what it lacks.
std::string Ansi(std::string_view text) {
  // Entry i is the character of byte 0x80 + i, and 0 marks a byte with no character. U+2122 is
  // entry 25, so it becomes 0x99.
  constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (const char32_t code : DecodeUtf8(text)) {
    char byte = '?';
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      byte = static_cast<char>(code);
    } else {
      for (std::size_t i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == code) byte = static_cast<char>(0x80 + i);
      }
    }
    out += byte;
  }
  return out;
}

// ---- Bytes ----

void PutU16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

// Overwrites two bytes that must already be in `out`, so callers put a placeholder there first.
// Throws instead of cutting a value that does not fit.
void SetU16(std::string& out, std::size_t at, std::size_t value) {
  if (value > 0xFFFF) throw std::length_error("a shortcut part is too long for its 16-bit size");
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8);
}

// A value above 32 bits leaves an upper half over 0xFFFF, so SetU16 throws for it too.
void SetU32(std::string& out, std::size_t at, std::size_t value) {
  SetU16(out, at, value & 0xFFFF);
  SetU16(out, at + 2, value >> 16);
}

// 2021-08-31 15:05:08 UTC, the time every written shortcut and item carries.
constexpr std::uint64_t kFileTime = (1630422308ull + 11644473600ull) * 10000000ull;
// Years since 1980, month and day packed into 16 bits: 41, 8 and 31 give 0x531F.
constexpr std::uint32_t kFatDate = ((2021 - 1980) << 9) | (8 << 5) | 31;
// Hours, minutes and two-second steps: 15, 5 and 4 give 0x78A4.
constexpr std::uint32_t kFatTime = (15 << 11) | (5 << 5) | (8 / 2);
// The date sits in the low half so that PutU32 writes it before the time.
constexpr std::uint32_t kFatDateTime = kFatDate | (kFatTime << 16);

// {20D04FE0-3AEA-1069-A2D8-08002B30309D}, This PC, as a GUID is stored.
constexpr std::string_view kThisPc(
    "\xE0\x4F\xD0\x20\xEA\x3A\x69\x10\xA2\xD8\x08\x00\x2B\x30\x30\x9D", 16);
// The explicit length keeps the zero bytes, at which a view built from a plain C string would
// stop.
constexpr std::string_view kLinkClsid(
    "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

// Keeps empty parts, so a doubled or trailing separator shows up as an empty string that callers
// can reject. The result has at least one part, even for an empty path.
std::vector<std::string> Split(std::string_view path, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find(separator, start);
    parts.emplace_back(path.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Setting bit 0x20 lowers the letter, so both cases pass. The size is tested before the second and
// third characters are read.
bool DrivePath(std::string_view path) {
  const char letter = path.empty() ? '\0' : static_cast<char>(path[0] | 0x20);
  return path.size() >= 3 && letter >= 'a' && letter <= 'z' && path[1] == ':' && path[2] == '\\';
}

// ---- Target ID list ----

// The 8.3 name Windows keeps beside a long one: the name itself where it already fits.
std::string ShortName(std::string_view name) {
  constexpr std::string_view kAllowed = "!#$%&'()-@^_`{}~";
  const auto allowed = [&](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kAllowed.find(c) != std::string_view::npos;
  };
  const std::size_t dot = name.rfind('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  // A name that fits is kept with its case unchanged; a trailing dot or an extension over three
  // characters makes it not fit.
  bool fits = !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
              (dot == std::string_view::npos || !extension.empty());
  for (const char c : base) fits = fits && allowed(c);
  for (const char c : extension) fits = fits && allowed(c);
  if (fits) return std::string(name);
  const auto shorten = [&](std::string_view from, std::size_t length) {
    std::string out;
    for (const char32_t code : DecodeUtf8(from)) {
      if (out.size() == length) break;
      if (code == ' ' || code == '.') continue;
      const char c = code < 0x80 ? static_cast<char>(code) : '_';
      const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      out += allowed(c) ? upper : '_';
    }
    return out;
  };
  // "My Report.docx" drops the space, keeps six characters of the base and three of the extension,
  // and becomes "MYREPO~1.DOC".
  std::string result = shorten(base, 6);
  // A name such as ".gitignore" has nothing before its dot and becomes "FILE~1.GIT".
  if (result.empty()) result = "FILE";
  result += "~1";
  const std::string shortExtension = shorten(extension, 3);
  if (!shortExtension.empty()) result += "." + shortExtension;
  return result;
}

std::string RootItem() {
  std::string item;
  // The size counts its own two bytes: 2 + 1 + 1 + 16 = 0x14.
  PutU16(item, 0x14);
  item += '\x1F';
  item += '\x50';  // This PC's sort place
  item += kThisPc;
  return item;
}

std::string VolumeItem(char letter) {
  std::string item;
  PutU16(item, 0x19);
  item += '\x2F';
  item += letter;
  item += ":\\";
  // Zeros fill the item up to the size declared at its start.
  item.resize(0x19, '\0');
  return item;
}

// A file entry item with the long name in a version 9 0xBEEF0004 block.
std::string FileEntryItem(const std::string& name, bool folder, std::uint32_t attributes) {
  std::string item;
  PutU16(item, 0);  // set below
  item += folder ? '\x31' : '\x32';
  item += '\0';
  PutU32(item, 0);  // file size
  PutU32(item, kFatDateTime);
  PutU16(item, attributes & 0xFFFF);
  item += ShortName(name);
  item += '\0';
  // The block after the short name has to start at an even offset.
  if (item.size() % 2 != 0) item += '\0';

  const std::size_t blockStart = item.size();
  PutU16(item, 0);  // set below
  PutU16(item, 9);
  PutU32(item, 0xBEEF0004);
  PutU32(item, kFatDateTime);  // created
  PutU32(item, kFatDateTime);  // accessed
  // The fields from the block's start up to the long name add up to 46 bytes, which is 0x2E;
  // adding or removing one moves the name and this value with it.
  PutU16(item, 0x2E);          // where the long name starts, as Windows 8.1 and later write it
  PutU16(item, 0);
  item.append(16, '\0');  // file reference and an unknown value
  PutU16(item, 0);        // no localized name
  PutU32(item, 0);
  PutU32(item, 0);
  item += Utf16(name);
  PutU16(item, 0);
  // The block ends with its own offset inside the item, and this field counts in both sizes, so
  // they are set only afterwards. For "cmd.exe" the block starts at 22 and takes 64 bytes, making
  // an item of 86.
  PutU16(item, blockStart);
  SetU16(item, blockStart, item.size() - blockStart);
  SetU16(item, 0, item.size());
  return item;
}

std::string IdList(const ShortcutSpec& spec) {
  // Checked first because the code below takes the letter from position 0 and skips three
  // characters.
  if (!DrivePath(spec.idListPath)) {
    throw std::invalid_argument("the ID list path must start with a drive: " + spec.idListPath);
  }
  std::string items = RootItem() + VolumeItem(spec.idListPath[0]);
  const std::string_view rest = std::string_view(spec.idListPath).substr(3);
  if (!rest.empty()) {
    const std::vector<std::string> names = Split(rest, '\\');
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i].empty()) throw std::invalid_argument("empty name in " + spec.idListPath);
      const bool last = i + 1 == names.size();
      // A name with another one after it must be a folder, so only the last takes its kind and
      // attributes from the spec.
      const bool folder = !last || (spec.fileAttributes & 0x10) != 0;
      items += FileEntryItem(names[i], folder, last ? spec.fileAttributes : 0x10);
    }
  }
  PutU16(items, 0);  // terminal item
  std::string list;
  PutU16(list, 0);
  // The list size covers the items and the terminal one but not itself: "C:\" alone gives 20 + 25
  // + 2 = 47.
  SetU16(list, 0, items.size());
  return list + items;
}

// ---- Link info ----

// A NUL-ended string, in UTF-16 when `wide`, placed at an even offset.
void PutString(std::string& out, std::string_view text, bool wide) {
  if (wide) {
    if (out.size() % 2 != 0) out += '\0';
    out += Utf16(text);
    PutU16(out, 0);
  } else {
    out += Ansi(text);
    out += '\0';
  }
}

std::string LinkInfo(const ShortcutSpec& spec) {
  const bool network = spec.linkInfoPath.rfind("\\\\", 0) == 0;
  if (!network && !DrivePath(spec.linkInfoPath)) {
    throw std::invalid_argument("the link info path must be a drive or UNC path: " +
                                spec.linkInfoPath);
  }
  // The larger header has room for the two offsets of the UTF-16 strings at 0x1C and 0x20.
  const std::size_t headerSize = spec.unicode ? 0x24 : 0x1C;
  // Starts as zeros, so the offsets of the kind of path not written stay 0.
  std::string info(headerSize, '\0');
  SetU32(info, 4, headerSize);
  SetU32(info, 8, network ? 2 : 1);
  std::string suffix;
  if (network) {
    // "\\server\share" is the share; the rest is the suffix.
    const std::vector<std::string> parts =
        Split(std::string_view(spec.linkInfoPath).substr(2), '\\');
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) {
      throw std::invalid_argument("the UNC path needs a server and a share: " + spec.linkInfoPath);
    }
    const std::string share = "\\\\" + parts[0] + "\\" + parts[1];
    // The extra 1 skips the backslash after the share; a path that is just the share has an empty
    // suffix.
    suffix =
        spec.linkInfoPath.size() > share.size() ? spec.linkInfoPath.substr(share.size() + 1) : "";
    const std::size_t linkHeaderSize = spec.unicode ? 0x1C : 0x14;
    std::string link(linkHeaderSize, '\0');
    SetU32(link, 4, 2);            // the provider type is valid
    SetU32(link, 16, 0x00020000);  // Microsoft Windows Network
    SetU32(link, 8, link.size());
    PutString(link, share, false);
    if (spec.unicode) {
      // Rounded up to match the padding byte PutString adds at an odd size. For "\\srv\docs" the
      // ANSI text ends at 39, so the wide one starts at 40.
      SetU32(link, 0x14, link.size() + link.size() % 2);
      PutString(link, share, true);
    }
    SetU32(link, 0, link.size());
    // Taken before the append, while the size is still the offset where the link will start.
    SetU32(info, 0x14, info.size());
    info += link;
  } else {
    SetU32(info, 0x0C, info.size());
    // Four 4-byte fields and the single NUL of the empty label make 17 bytes.
    PutU32(info, 0x11);  // volume ID size
    PutU32(info, 3);     // a fixed disk
    PutU32(info, 0x1C0FFEE5);
    PutU32(info, 0x10);  // the label follows
    info += '\0';        // no label
    SetU32(info, 0x10, info.size());
    PutString(info, spec.linkInfoPath, false);
  }
  // The suffix is written even when empty, as a lone NUL, so its offset points at a real string.
  // For a drive path the base path already holds everything.
  SetU32(info, 0x18, info.size());
  PutString(info, suffix, false);
  if (spec.unicode) {
    if (!network) {
      SetU32(info, 0x1C, info.size() + info.size() % 2);
      PutString(info, spec.linkInfoPath, true);
    }
    SetU32(info, 0x20, info.size() + info.size() % 2);
    PutString(info, suffix, true);
  }
  // The total size can only be set once the last string is in place.
  SetU32(info, 0, info.size());
  return info;
}

// ---- String data and extra data ----

void PutCountedString(std::string& out, std::string_view text, bool unicode) {
  const std::string bytes = unicode ? Utf16(text) : Ansi(text);
  // The count is in characters, or 16-bit units for UTF-16, and no NUL follows: "/c" in UTF-16 is
  // a count of 2 and four bytes.
  const std::size_t count = unicode ? bytes.size() / 2 : bytes.size();
  if (count > 0xFFFF) throw std::length_error("string data longer than 65535 characters");
  PutU16(out, count);
  out += bytes;
}

std::string EnvironmentBlock(std::string_view target) {
  // The limit leaves room for a NUL in both 260-character fields; without it the resizes below
  // would cut a longer target.
  if (Utf16Units(target) > 259 || Ansi(target).size() > 259) {
    throw std::length_error("environment target longer than 259 characters");
  }
  std::string block;
  // The block size is fixed: 8 + 260 + 520 = 0x314.
  PutU32(block, 0x314);
  PutU32(block, 0xA0000001);
  std::string ansi = Ansi(target);
  ansi.resize(260, '\0');
  std::string wide = Utf16(target);
  wide.resize(520, '\0');
  return block + ansi + wide;
}

}  // namespace

std::string WriteShortcut(const ShortcutSpec& spec) {
  std::uint32_t flags = 0;
  if (!spec.idListPath.empty()) flags |= 0x1;
  if (!spec.linkInfoPath.empty()) flags |= 0x2;
  // The order matters twice: position i sets flag 0x4 << i, and the strings are written in this
  // same order. The arguments, at position 3, set 0x20.
  const std::string* strings[] = {&spec.name, &spec.relativePath, &spec.workingFolder,
                                  &spec.arguments, &spec.iconLocation};
  for (std::size_t i = 0; i < 5; ++i) {
    if (!strings[i]->empty()) flags |= 0x4u << i;
  }
  if (spec.unicode) flags |= 0x80;
  if (!spec.environmentTarget.empty()) flags |= 0x200;  // HasExpString

  std::string file;
  // The header's own size, 76 bytes, which the fields up to the reserved ones add up to.
  PutU32(file, 0x4C);
  file += kLinkClsid;
  PutU32(file, flags);
  PutU32(file, spec.fileAttributes);
  for (int i = 0; i < 3; ++i) {  // creation, access and write times
    PutU32(file, static_cast<std::uint32_t>(kFileTime & 0xFFFFFFFF));
    PutU32(file, static_cast<std::uint32_t>(kFileTime >> 32));
  }
  PutU32(file, 0);  // target size
  // The cast keeps the bits of a negative index: -1 is written as FF FF FF FF.
  PutU32(file, static_cast<std::uint32_t>(spec.iconIndex));
  PutU32(file, spec.showCommand);
  file.append(2 + 2 + 4 + 4, '\0');  // hot key and reserved fields

  // A reader learns from the flags alone which parts follow, so each condition here must match the
  // one that set its flag.
  if (!spec.idListPath.empty()) file += IdList(spec);
  if (!spec.linkInfoPath.empty()) file += LinkInfo(spec);
  for (const std::string* text : strings) {
    if (!text->empty()) PutCountedString(file, *text, spec.unicode);
  }
  if (!spec.environmentTarget.empty()) file += EnvironmentBlock(spec.environmentTarget);
  PutU32(file, 0);  // terminal block
  return file;
}

}  // namespace dw::fakes
