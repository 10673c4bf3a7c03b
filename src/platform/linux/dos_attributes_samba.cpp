#include "platform/linux/dos_attributes_samba.h"

#include <cstddef>
#include <string_view>

namespace dw::platform::linux_backend {

namespace {

constexpr std::uint32_t kValidAttrib = 1;  // the record's attribute field is meaningful

std::size_t Align(std::size_t offset, std::size_t to) {
  return (offset + to - 1) / to * to;
}

// The caller has checked that four bytes are there.
std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

void WriteLe32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// "0x" and hex digits; leading zeros are allowed (a rewritten blob may widen the text with
// them), a value beyond 32 bits is not.
std::optional<std::uint32_t> ParseHex(std::string_view text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
    return std::nullopt;
  }
  std::uint32_t v = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    if ((v >> 28) != 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(digit);
  }
  return v;
}

std::string Hex(std::uint32_t v, std::size_t minDigits) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), digits[v & 0xf]);
    v >>= 4;
  } while (v != 0);
  while (out.size() < minDigits) out.insert(out.begin(), '0');
  return "0x" + out;
}

// The binary blob: the hex text and its NUL, padded to 2; a 16-bit version; padded to 4, the
// 32-bit record level; then the record, whose attribute field sits at a fixed place per version.
struct Blob {
  std::string_view hex;
  std::size_t recordStart = 0;
  std::uint16_t version = 0;
};

std::optional<Blob> SplitBlob(std::string_view value) {
  const auto nul = value.find('\0');
  if (nul == std::string::npos) return std::nullopt;
  const std::size_t versionAt = Align(nul + 1, 2);
  const std::size_t levelAt = Align(versionAt + 2, 4);
  if (value.size() < levelAt + 4) return std::nullopt;
  Blob blob;
  blob.hex = value.substr(0, nul);
  blob.version = static_cast<std::uint16_t>(static_cast<unsigned char>(value[versionAt]) |
                                            static_cast<unsigned char>(value[versionAt + 1]) << 8);
  blob.recordStart = levelAt + 4;
  return blob;
}

// Where the record keeps the attribute word, and whether a flags word says it is valid.
std::optional<std::size_t> AttribOffset(std::uint16_t version, bool& hasFlags) {
  hasFlags = false;
  switch (version) {
    case 1:
    case 0xffff:
      return 0;
    case 2:
      return 4;
    case 3:
    case 4:
    case 5:
      hasFlags = true;
      return 4;
    default:
      return std::nullopt;
  }
}

std::size_t RecordStartFor(std::size_t hexLength) {
  return Align(Align(hexLength + 1, 2) + 2, 4) + 4;
}

}  // namespace

std::optional<std::uint32_t> ParseDosAttrib(std::string_view value) {
  const auto blob = SplitBlob(value);
  if (!blob) {
    std::string_view text = value;
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return ParseHex(text);
  }
  bool hasFlags = false;
  const auto offset = AttribOffset(blob->version, hasFlags);
  // A record cut short (the flags word or the attribute word missing) leaves the hex text.
  if (offset && value.size() >= blob->recordStart + *offset + 4 &&
      (!hasFlags || value.size() >= blob->recordStart + 4)) {
    const bool valid = !hasFlags || (ReadLe32(value, blob->recordStart) & kValidAttrib) != 0;
    if (valid) return ReadLe32(value, blob->recordStart + *offset);
  }
  return ParseHex(blob->hex);
}

std::string ReplaceDosAttrib(std::string_view value, std::uint32_t attributes) {
  const auto blob = SplitBlob(value);
  if (!blob) {
    const bool nulTerminated = !value.empty() && value.back() == '\0';
    return Hex(attributes, 0) + (nulTerminated ? std::string(1, '\0') : std::string());
  }
  // Keep the record where its alignment was: widen the hex text with leading zeros until the
  // record starts at the same place modulo 8 as before.
  std::size_t digits = blob->hex.size() > 2 ? blob->hex.size() - 2 : 1;
  std::string hex = Hex(attributes, digits);
  while (RecordStartFor(hex.size()) % 8 != blob->recordStart % 8) hex = Hex(attributes, ++digits);

  std::string out = hex;
  out.push_back('\0');
  out.resize(Align(out.size(), 2), '\0');
  out.push_back(static_cast<char>(blob->version & 0xff));
  out.push_back(static_cast<char>(blob->version >> 8));
  out.resize(Align(out.size(), 4), '\0');
  out += value.substr(blob->recordStart - 4);  // the level and the record, unchanged

  bool hasFlags = false;
  const auto offset = AttribOffset(blob->version, hasFlags);
  const std::size_t recordStart = RecordStartFor(hex.size());
  if (offset && out.size() >= recordStart + *offset + 4) {
    WriteLe32(out, recordStart + *offset, attributes);
    if (hasFlags) WriteLe32(out, recordStart, ReadLe32(out, recordStart) | kValidAttrib);
  }
  return out;
}

}  // namespace dw::platform::linux_backend
