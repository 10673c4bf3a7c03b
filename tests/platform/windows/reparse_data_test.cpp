// The reading of a link's reparse data, on buffers made here: Wine keeps its host's links as
// links of the host, so the drive tests never reach it.
#include "platform/windows/reparse_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dw::platform::windows {
namespace {

void Put16(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<unsigned char>(value);
  out[at + 1] = static_cast<unsigned char>(value >> 8);
}

// Reparse data as the system lays it out: tag, data length, a reserved word, the offsets and
// lengths of the substitute and print names (bytes, from the start of the names), the flags of
// a symbolic link, then the substitute name followed by the print name, both UTF-16.
struct Layout {
  std::uint32_t tag;
  std::u16string substitute;
  std::u16string print;
  // Replacements for the recorded print name's offset and length, to lie about them.
  int printOffset = -1;
  int printLength = -1;
  std::size_t cut = 0;  // bytes taken off the end
};

std::vector<unsigned char> Build(const Layout& l) {
  const std::size_t head = 16 + (l.tag == kSymbolicLinkTag ? 4 : 0);
  const std::size_t substituteBytes = l.substitute.size() * 2;
  const std::size_t printBytes = l.print.size() * 2;
  std::vector<unsigned char> out(head + substituteBytes + printBytes, 0);
  Put16(out, 0, l.tag);
  Put16(out, 2, l.tag >> 16);
  Put16(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  Put16(out, 8, 0);
  Put16(out, 10, static_cast<std::uint32_t>(substituteBytes));
  Put16(out, 12,
        static_cast<std::uint32_t>(l.printOffset >= 0 ? static_cast<std::size_t>(l.printOffset)
                                                      : substituteBytes));
  Put16(out, 14,
        static_cast<std::uint32_t>(l.printLength >= 0 ? static_cast<std::size_t>(l.printLength)
                                                      : printBytes));
  std::size_t at = head;
  for (const std::u16string* name : {&l.substitute, &l.print}) {
    for (char16_t c : *name) {
      Put16(out, at, c);
      at += 2;
    }
  }
  out.resize(out.size() - l.cut);
  return out;
}

TEST(ReparseDataTest, TargetsOfLinksAndJunctionsAndNothingFromBadData) {
  struct Case {
    const char* what;
    Layout layout;
    std::wstring target;
  } cases[] = {
      {"symbolic link", {kSymbolicLinkTag, u"\\??\\C:\\target", u"C:\\target"}, L"C:\\target"},
      {"relative symbolic link", {kSymbolicLinkTag, u"..\\x.exe", u"..\\x.exe"}, L"..\\x.exe"},
      {"no print name", {kSymbolicLinkTag, u"\\??\\C:\\only", u""}, L"\\??\\C:\\only"},
      {"junction", {kJunctionTag, u"\\??\\D:\\folder", u"D:\\folder"}, L"D:\\folder"},
      {"junction without a print name", {kJunctionTag, u"\\??\\D:\\f", u""}, L"\\??\\D:\\f"},
      {"another tag", {0x80000017, u"\\??\\C:\\x", u"C:\\x"}, L""},
      {"print name past the end", {kSymbolicLinkTag, u"\\??\\C:\\t", u"C:\\t", 200}, L""},
      {"print length past the end", {kSymbolicLinkTag, u"\\??\\C:\\t", u"C:\\t", -1, 400}, L""},
      {"name cut short", {kJunctionTag, u"\\??\\D:\\f", u"D:\\f", -1, -1, 2}, L""},
      {"shorter than the head", {kSymbolicLinkTag, u"", u"", -1, -1, 10}, L""},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> data = Build(c.layout);
    EXPECT_EQ(ReparseTargetText(data.data(), data.size()), c.target) << c.what;
  }
}

}  // namespace
}  // namespace dw::platform::windows
