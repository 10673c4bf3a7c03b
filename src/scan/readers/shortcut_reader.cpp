#include "scan/readers/shortcut_reader.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "scan/readers/windows_text.h"

namespace dw::scan {

namespace {

constexpr std::size_t kHeaderSize = 0x4C;
constexpr std::string_view kLinkClsid(
    "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);

constexpr std::uint32_t kHasLinkTargetIdList = 0x1;
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kIsUnicode = 0x80;

constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr std::size_t kLinkInfoHeaderSize = 0x1C;
constexpr std::size_t kLinkInfoUnicodeHeaderSize = 0x24;
constexpr std::size_t kNetworkLinkSize = 0x14;
constexpr std::size_t kNetworkLinkUnicodeSize = 0x1C;

constexpr std::uint32_t kEnvironmentBlock = 0xA0000001;
constexpr std::uint32_t kIconEnvironmentBlock = 0xA0000007;
constexpr std::size_t kEnvironmentBlockSize = 0x314;

constexpr std::uint32_t kFileEntryExtension = 0xBEEF0004;

// The part of the link info kept to read its header and the strings it points to.
constexpr std::size_t kMostLinkInfoRead = 64 * 1024;

// A malformed file: thrown inside the reader only, caught by ReadShortcut.
struct Unreadable {
  std::string problem;
};

bool Fits(std::string_view data, std::size_t offset, std::size_t count) {
  return offset <= data.size() && count <= data.size() - offset;
}

// The callers have checked the bytes are there.
std::uint16_t U16(std::string_view data, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[offset]) |
                                    (static_cast<unsigned char>(data[offset + 1]) << 8));
}

std::uint32_t U32(std::string_view data, std::size_t offset) {
  return static_cast<std::uint32_t>(U16(data, offset)) |
         (static_cast<std::uint32_t>(U16(data, offset + 2)) << 16);
}

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

// Path parts with one "\" between them, none added where a part already brings one ("C:\").
std::string JoinWindowsPath(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!path.empty() && path.back() != '\\' && part.front() != '\\') path += '\\';
    path += part;
  }
  return path;
}

// The bytes from `offset` up to (not including) the first NUL byte, or up to the end.
std::string_view UpToNul(std::string_view data, std::size_t offset) {
  if (offset >= data.size()) return {};
  const std::string_view rest = data.substr(offset);
  return rest.substr(0, rest.find('\0'));
}

// The bytes from `offset` up to the first NUL UTF-16 unit, or up to the last whole unit.
std::string_view UpToWideNul(std::string_view data, std::size_t offset) {
  std::size_t end = offset;
  while (Fits(data, end, 2) && U16(data, end) != 0) end += 2;
  return offset >= data.size() ? std::string_view() : data.substr(offset, end - offset);
}

std::string GuidText(std::string_view guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(U32(guid, 0)), static_cast<unsigned>(U16(guid, 4)),
                static_cast<unsigned>(U16(guid, 6)), static_cast<unsigned char>(guid[8]),
                static_cast<unsigned char>(guid[9]), static_cast<unsigned char>(guid[10]),
                static_cast<unsigned char>(guid[11]), static_cast<unsigned char>(guid[12]),
                static_cast<unsigned char>(guid[13]), static_cast<unsigned char>(guid[14]),
                static_cast<unsigned char>(guid[15]));
  return text;
}

// ---- Target ID list ----

// The long name in a file entry's 0xBEEF0004 extension block. Where it starts depends on the
// block's version (3: Windows XP, 7: Vista, 8: Windows 7, 9: Windows 8.1 and later); older
// versions hold none. The block ends with two bytes giving its own place in the item.
std::string LongName(std::string_view block) {
  const std::uint16_t version = U16(block, 2);
  if (version < 3) return {};
  const std::size_t offset = version >= 9 ? 0x2E : version >= 8 ? 0x2A : version >= 7 ? 0x26 : 0x14;
  if (block.size() < offset + 2) return {};
  return Utf16LeToUtf8(UpToWideNul(block.substr(0, block.size() - 2), offset));
}

// An extension block of `item` starting at `offset`, or empty when none fits there.
std::string_view ExtensionBlockAt(std::string_view item, std::size_t offset) {
  if (!Fits(item, offset, 8)) return {};
  const std::uint16_t size = U16(item, offset);
  if (size < 8 || !Fits(item, offset, size)) return {};
  if ((U32(item, offset + 4) & 0xFFFF0000u) != 0xBEEF0000u) return {};
  return item.substr(offset, size);
}

std::string FileEntryLongName(std::string_view item, std::size_t blocksStart) {
  // Windows XP and later put the extension blocks straight after the primary name.
  std::size_t offset = blocksStart;
  for (std::string_view block = ExtensionBlockAt(item, offset); !block.empty();
       block = ExtensionBlockAt(item, offset)) {
    if (U32(block, 4) == kFileEntryExtension) return LongName(block);
    offset += block.size();
  }
  // Some writers put another name first; the item's last two bytes then still say where the
  // 0xBEEF0004 block starts.
  if (item.size() >= 2) {
    const std::string_view block = ExtensionBlockAt(item, U16(item, item.size() - 2));
    if (!block.empty() && U32(block, 4) == kFileEntryExtension) return LongName(block);
  }
  return {};
}

// A file entry item (class type 0x30-0x3F: 0x31 folder, 0x32 file, 0x04 added for a Unicode
// primary name): size, type, an unknown byte, file size, modification time and attributes,
// then the primary (usually short) name at offset 14, aligned to two bytes, then extension
// blocks.
std::string FileEntryName(std::string_view item) {
  constexpr std::size_t kNameOffset = 14;
  if (item.size() <= kNameOffset) return {};
  const bool unicode = (static_cast<unsigned char>(item[2]) & 0x04) != 0;
  std::string shortName;
  std::size_t next = kNameOffset;
  if (unicode) {
    const std::string_view raw = UpToWideNul(item, kNameOffset);
    shortName = Utf16LeToUtf8(raw);
    next += raw.size() + 2;
  } else {
    const std::string_view raw = UpToNul(item, kNameOffset);
    shortName = AnsiToUtf8(raw);
    next += raw.size() + 1;
    next += next % 2;
  }
  std::string longName = FileEntryLongName(item, next);
  return longName.empty() ? shortName : longName;
}

// Adds what one shell item says about the path. Items of unknown kinds add nothing.
void AddShellItem(std::string_view item, bool first, std::vector<std::string>& parts,
                  Shortcut& shortcut) {
  if (item.size() < 3) return;
  const auto type = static_cast<unsigned char>(item[2]);
  if (type == 0x1F) {
    // Root folder: a class identifier such as This PC's, no path part.
    if (first && item.size() >= 20) shortcut.idListRoot = GuidText(item.substr(4, 16));
  } else if (type >= 0x20 && type <= 0x2F) {
    // Volume: with flag 0x01 its name ("C:\") in 20 bytes from offset 3.
    if ((type & 0x01) == 0) return;
    std::string volume =
        AnsiToUtf8(UpToNul(item.substr(0, std::min<std::size_t>(item.size(), 23)), 3));
    if (volume.empty()) return;
    parts.assign(1, std::move(volume));
  } else if (type >= 0x30 && type <= 0x3F) {
    std::string name = FileEntryName(item);
    if (!name.empty()) parts.push_back(std::move(name));
  } else if (type == 0x42 || type == 0x43) {
    // Network server or share: its full UNC path ("\\server\share") from offset 5.
    std::string location = AnsiToUtf8(UpToNul(item, 5));
    if (location.empty()) return;
    parts.assign(1, std::move(location));
  }
}

void ReadIdList(std::string_view list, Shortcut& shortcut) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < list.size()) {
    if (!Fits(list, at, 2)) throw Unreadable{"the target ID list ends inside an item's size"};
    const std::uint16_t size = U16(list, at);
    if (size == 0) break;  // the terminal item
    if (size < 2) throw Unreadable{"an item of the target ID list has an impossible size"};
    if (!Fits(list, at, size)) throw Unreadable{"an item of the target ID list runs past its end"};
    AddShellItem(list.substr(at, size), at == 0, parts, shortcut);
    at += size;
  }
  shortcut.idListPath = JoinWindowsPath(parts);
}

// ---- Link info ----

// A NUL-ended string at `offset` inside `data`, after its fixed part of `fixedSize` bytes.
std::string_view CString(std::string_view data, std::uint32_t offset, std::size_t fixedSize,
                         bool wide, const char* what) {
  if (offset < fixedSize || offset >= data.size()) {
    throw Unreadable{std::string("the link info's ") + what + " lies outside it"};
  }
  const std::string_view text = wide ? UpToWideNul(data, offset) : UpToNul(data, offset);
  const std::size_t terminator = wide ? 2 : 1;
  if (!Fits(data, offset + text.size(), terminator)) {
    throw Unreadable{std::string("the link info's ") + what + " has no end"};
  }
  return text;
}

// The ANSI string at `ansiOffset` and, when `wideOffset` is not 0, the Unicode one there,
// which is preferred. Both are checked.
std::string PreferredString(std::string_view data, std::size_t fixedSize, std::uint32_t ansiOffset,
                            std::uint32_t wideOffset, const char* what) {
  std::string ansi = AnsiToUtf8(CString(data, ansiOffset, fixedSize, false, what));
  if (wideOffset == 0) return ansi;
  std::string wide = Utf16LeToUtf8(CString(data, wideOffset, fixedSize, true, what));
  return wide.empty() ? ansi : wide;
}

// The share name ("\\server\share") of a CommonNetworkRelativeLink.
std::string NetworkName(std::string_view info, std::size_t infoHeaderSize, std::uint32_t offset) {
  if (offset < infoHeaderSize || !Fits(info, offset, kNetworkLinkSize)) {
    throw Unreadable{"the link info's network share lies outside it"};
  }
  const std::uint32_t size = U32(info, offset);
  if (size < kNetworkLinkSize || !Fits(info, offset, size)) {
    throw Unreadable{"the link info's network share has an impossible size"};
  }
  const std::string_view link = info.substr(offset, size);
  const std::uint32_t nameOffset = U32(link, 8);
  // A name offset past the fixed part means the Unicode offsets follow it.
  const bool hasWide = nameOffset > kNetworkLinkSize;
  if (hasWide && link.size() < kNetworkLinkUnicodeSize) {
    throw Unreadable{"the link info's network share is too short for its Unicode name"};
  }
  const std::size_t fixedSize = hasWide ? kNetworkLinkUnicodeSize : kNetworkLinkSize;
  return PreferredString(link, fixedSize, nameOffset, hasWide ? U32(link, 0x14) : 0,
                         "network share name");
}

void ReadLinkInfo(std::string_view info, Shortcut& shortcut) {
  if (info.size() < kLinkInfoHeaderSize) throw Unreadable{"the link info is cut short"};
  const std::uint32_t headerSize = U32(info, 4);
  if (headerSize < kLinkInfoHeaderSize || headerSize > info.size()) {
    throw Unreadable{"the link info's header size does not fit it"};
  }
  const std::uint32_t flags = U32(info, 8);
  if ((flags & (kVolumeIdAndLocalBasePath | kCommonNetworkRelativeLinkAndPathSuffix)) == 0) return;
  const bool hasWide = headerSize >= kLinkInfoUnicodeHeaderSize;
  std::string base;
  if ((flags & kVolumeIdAndLocalBasePath) != 0) {
    base = PreferredString(info, headerSize, U32(info, 0x10), hasWide ? U32(info, 0x1C) : 0,
                           "local base path");
  } else {
    base = NetworkName(info, headerSize, U32(info, 0x14));
  }
  const std::string suffix = PreferredString(info, headerSize, U32(info, 0x18),
                                             hasWide ? U32(info, 0x20) : 0, "common path suffix");
  shortcut.linkInfoPath = JoinWindowsPath({base, suffix});
}

// ---- Extra data ----

// The ANSI target in 260 bytes, then the Unicode one in 520, preferred.
std::string ExpandableTarget(std::string_view block) {
  std::string wide = Utf16LeToUtf8(block.substr(8 + 260, 520));
  return wide.empty() ? AnsiToUtf8(block.substr(8, 260)) : wide;
}

// The file read front to back, only as far as Windows reads it: what lies in blocks it passes
// over, and anything after the terminal block, is skipped through a small buffer, so a file
// padded to any size is read in bounded memory.
class Cursor {
 public:
  explicit Cursor(platform::ContentReader& in) : in_(in) {}

  // Exactly `count` bytes.
  std::string Take(std::size_t count, const char* what) {
    std::string bytes(count, '\0');
    if (Fill(bytes.data(), count) != count) throw Unreadable{std::string("the file ends ") + what};
    return bytes;
  }
  // Up to `count` bytes: fewer only at the end of the file.
  std::string TakeUpTo(std::size_t count) {
    std::string bytes(count, '\0');
    bytes.resize(Fill(bytes.data(), count));
    return bytes;
  }
  // Exactly `count` bytes, or false at the very end of the file.
  bool TakeOrEnd(std::size_t count, std::string& bytes, const char* what) {
    bytes.assign(count, '\0');
    const std::size_t got = Fill(bytes.data(), count);
    if (got == 0) return false;
    if (got != count) throw Unreadable{std::string("the file ends ") + what};
    return true;
  }
  void Skip(std::uint64_t count, const char* what) {
    while (count > 0) {
      if (next_ == end_ && !Refill()) throw Unreadable{std::string("the file ends ") + what};
      const std::size_t step =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, end_ - next_));
      next_ += step;
      count -= step;
    }
  }

 private:
  // The file is read a buffer at a time: a shortcut's many small parts cost one read.
  bool Refill() {
    next_ = 0;
    end_ = in_.Read(buffer_.data(), buffer_.size());
    return end_ != 0;
  }
  std::size_t Fill(char* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
      if (next_ == end_ && !Refill()) break;
      const std::size_t step = std::min(count - got, end_ - next_);
      std::copy_n(buffer_.data() + next_, step, into + got);
      next_ += step;
      got += step;
    }
    return got;
  }

  platform::ContentReader& in_;
  std::string buffer_ = std::string(64 * 1024, '\0');
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

void ReadExtraData(Cursor& in, Shortcut& shortcut) {
  bool environmentSeen = false;
  bool iconSeen = false;
  for (std::string head;;) {
    // A missing terminal block is forgiven.
    if (!in.TakeOrEnd(4, head, "inside an extra data block's size")) return;
    const std::uint32_t size = U32(head, 0);
    if (size < 4) return;  // the terminal block: Windows reads nothing after it
    if (size < 8) throw Unreadable{"an extra data block is too short for its signature"};
    head += in.Take(4, "inside an extra data block: it runs past the end of the file");
    const std::uint32_t signature = U32(head, 4);
    if (signature != kEnvironmentBlock && signature != kIconEnvironmentBlock) {
      in.Skip(size - 8, "inside an extra data block: it runs past the end of the file");
      continue;
    }
    if (size < kEnvironmentBlockSize) {
      throw Unreadable{"an environment variable block is shorter than its fixed size"};
    }
    const std::string block =
        head + in.Take(kEnvironmentBlockSize - 8, "inside an environment variable block");
    in.Skip(size - kEnvironmentBlockSize, "inside an environment variable block");
    // Windows takes the first block of each kind.
    bool& seen = signature == kEnvironmentBlock ? environmentSeen : iconSeen;
    if (!seen) {
      (signature == kEnvironmentBlock ? shortcut.environmentTarget : shortcut.iconEnvironment) =
          ExpandableTarget(block);
      seen = true;
    }
  }
}

// ---- The file ----

void Read(Cursor& in, Shortcut& shortcut) {
  const std::string header = in.TakeUpTo(kHeaderSize);
  if (header.size() < kHeaderSize) throw Unreadable{"the file is too short for a shortcut header"};
  if (U32(header, 0) != kHeaderSize) throw Unreadable{"the file does not start as a shortcut does"};
  if (std::string_view(header).substr(4, 16) != kLinkClsid) {
    throw Unreadable{"the file does not carry the shortcut class identifier"};
  }
  shortcut.linkFlags = U32(header, 0x14);
  shortcut.fileAttributes = U32(header, 0x18);
  shortcut.iconIndex = static_cast<std::int32_t>(U32(header, 0x38));
  shortcut.showCommand = U32(header, 0x3C);

  if ((shortcut.linkFlags & kHasLinkTargetIdList) != 0) {
    const std::uint16_t size = U16(in.Take(2, "before the target ID list"), 0);
    ReadIdList(in.Take(size, "inside the target ID list: it runs past the end of the file"),
               shortcut);
  }

  if ((shortcut.linkFlags & kHasLinkInfo) != 0) {
    std::string info = in.Take(4, "before the link info");
    const std::uint32_t size = U32(info, 0);
    if (size < 4) throw Unreadable{"the link info is cut short"};
    // Its header and the strings it points to lie at its start; what a worm pads it with is
    // passed over.
    const std::size_t kept = std::min<std::size_t>(size, kMostLinkInfoRead);
    info += in.Take(kept - 4, "inside the link info: it runs past the end of the file");
    in.Skip(size - kept, "inside the link info: it runs past the end of the file");
    ReadLinkInfo(info, shortcut);
  }

  const bool unicode = (shortcut.linkFlags & kIsUnicode) != 0;
  const std::pair<std::uint32_t, std::string*> strings[] = {{0x04, &shortcut.name},
                                                            {0x08, &shortcut.relativePath},
                                                            {0x10, &shortcut.workingFolder},
                                                            {0x20, &shortcut.arguments},
                                                            {0x40, &shortcut.iconLocation}};
  for (const auto& [flag, text] : strings) {
    if ((shortcut.linkFlags & flag) == 0) continue;
    const std::size_t length =
        std::size_t{U16(in.Take(2, "inside its strings"), 0)} * (unicode ? 2 : 1);
    const std::string raw = in.Take(length, "inside a string: it runs past the end of the file");
    *text = unicode ? Utf16LeToUtf8(raw) : AnsiToUtf8(raw);
  }

  ReadExtraData(in, shortcut);
}

// Bytes in memory, read as a file is.
class BytesReader : public platform::ContentReader {
 public:
  explicit BytesReader(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size());
    std::copy_n(bytes_.data(), n, buffer);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
};

}  // namespace

std::vector<std::string> Shortcut::Targets() const {
  std::vector<std::string> targets;
  for (const std::string* path : {&linkInfoPath, &idListPath, &environmentTarget, &relativePath}) {
    if (path->empty()) continue;
    const bool repeated = std::any_of(targets.begin(), targets.end(), [&](const std::string& seen) {
      return SameIgnoringAsciiCase(seen, *path);
    });
    if (!repeated) targets.push_back(*path);
  }
  return targets;
}

Shortcut ReadShortcut(platform::ContentReader& content) {
  Shortcut shortcut;
  try {
    Cursor in(content);
    Read(in, shortcut);
  } catch (Unreadable& unreadable) {
    // Nothing half-read is kept: a caller sees either the whole file or the reason it failed.
    Shortcut failed;
    failed.problem = std::move(unreadable.problem);
    return failed;
  }
  shortcut.readable = true;
  return shortcut;
}

Shortcut ReadShortcut(std::string_view bytes) {
  BytesReader reader(bytes);
  return ReadShortcut(reader);
}

}  // namespace dw::scan
