#include "platform/windows/reparse_data.h"

#include <cstring>

namespace dw::platform::windows {

namespace {

// The head every link's reparse data starts with, little-endian as the system keeps it.
struct ReparseHeader {
  std::uint32_t tag;
  std::uint16_t dataLength;
  std::uint16_t reserved;
  std::uint16_t substituteOffset;
  std::uint16_t substituteLength;
  std::uint16_t printOffset;
  std::uint16_t printLength;
};

}  // namespace

std::wstring ReparseTargetText(const unsigned char* data, std::size_t size) {
  ReparseHeader header;
  if (size < sizeof header) return {};
  std::memcpy(&header, data, sizeof header);
  // The names follow the head; a symbolic link has a word of flags before them.
  std::size_t names = sizeof header;
  if (header.tag == kSymbolicLinkTag) {
    names += sizeof(std::uint32_t);
  } else if (header.tag != kJunctionTag) {
    return {};
  }
  const bool usePrint = header.printLength != 0;
  const std::size_t offset = names + (usePrint ? header.printOffset : header.substituteOffset);
  const std::size_t length = usePrint ? header.printLength : header.substituteLength;
  if (offset + length > size) return {};
  std::wstring text(length / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data + offset, text.size() * sizeof(wchar_t));
  return text;
}

}  // namespace dw::platform::windows
