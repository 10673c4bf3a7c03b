#include "platform/linux/dos_attributes_samba.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dw::platform::linux_backend {
namespace {

using namespace std::string_literals;

std::string Le16(std::uint16_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}
std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return s;
}

// A blob as Samba writes it: the hex text, NUL, padding to 2, version, padding to 4, the level,
// then the record. `record` starts at the version's first field.
std::string Blob(const std::string& hex, std::uint16_t version, const std::string& record) {
  std::string out = hex + '\0';
  if (out.size() % 2) out.push_back('\0');
  out += Le16(version);
  while (out.size() % 4) out.push_back('\0');
  return out + Le32(version) + record;
}

const std::string kCreateTime = "\x11\x22\x33\x44\x55\x66\x77\x08"s;

TEST(DosAttribTest, ReadsTheTextAndBinaryForms) {
  struct Case {
    const char* label;
    std::string value;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"text", "0x27", 0x27},
      {"text with NUL", "0x26\0"s, 0x26},
      {"capital X and digits", "0X2F", 0x2f},
      {"no prefix", "27", std::nullopt},
      {"prefix only", "0x", std::nullopt},
      {"not hex", "0xzz", std::nullopt},
      {"empty", "", std::nullopt},
      // The record's attribute field is what Samba itself believes.
      {"version 4", Blob("0x20", 4, Le32(0x11) + Le32(0x26) + kCreateTime + kCreateTime), 0x26},
      {"version 3", Blob("0x20", 3, Le32(0x1) + Le32(0x07) + kCreateTime), 0x07},
      {"version 5 with empty hex", Blob("", 5, Le32(0x1) + Le32(0x22) + kCreateTime), 0x22},
      {"version 4, attribute not valid: the hex text",
       Blob("0x06", 4, Le32(0x10) + Le32(0x26) + kCreateTime), 0x06},
      {"version 1", Blob("0x2", 1, Le32(0x27) + Le32(0) + kCreateTime), 0x27},
      {"truncated record: the hex text", Blob("0x3", 4, Le32(0x1)), 0x3},
      {"unknown version: the hex text", Blob("0x26", 9, Le32(0x1) + Le32(0x1)), 0x26},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDosAttrib(c.value), c.expected) << c.label;
}

// Every prefix of a well-formed blob, each in a heap block of exactly its length so the sanitizer
// sees a read past the end; a prefix that lost the attribute word falls back to the hex text.
TEST(DosAttribTest, TruncatedBlobsAreReadWithinTheirBounds) {
  struct Case {
    const char* label;
    std::string blob;
    std::size_t attributeAt;  // within the record
    std::uint32_t inRecord;
    std::optional<std::uint32_t> hexText;
  };
  const Case cases[] = {
      {"version 3", Blob("0x20", 3, Le32(0x1) + Le32(0x07) + kCreateTime), 4, 0x07, 0x20},
      {"version 4", Blob("0x26", 4, Le32(0x11) + Le32(0x27) + kCreateTime + kCreateTime), 4, 0x27,
       0x26},
      {"version 4, odd hex", Blob("0x6", 4, Le32(0x1) + Le32(0x2) + kCreateTime), 4, 0x2, 0x6},
      {"version 5, no hex", Blob("", 5, Le32(0x1) + Le32(0x22) + kCreateTime), 4, 0x22,
       std::nullopt},
      {"version 2", Blob("0x1", 2, Le32(0) + Le32(0x3)), 4, 0x3, 0x1},
      {"version 1", Blob("0x1", 1, Le32(0x3)), 0, 0x3, 0x1},
  };
  for (const Case& c : cases) {
    const std::size_t nul = c.blob.find('\0');
    const std::size_t recordStart = ((((nul + 2) / 2 * 2 + 2) + 3) / 4 * 4) + 4;
    const std::size_t attributeEnd = recordStart + c.attributeAt + 4;
    for (std::size_t length = 0; length <= c.blob.size(); ++length) {
      const auto bytes = std::make_unique<char[]>(length == 0 ? 1 : length);
      std::memcpy(bytes.get(), c.blob.data(), length);
      const std::string_view value(bytes.get(), length);
      const auto parsed = ParseDosAttrib(value);
      const std::string label = std::string(c.label) + " cut to " + std::to_string(length);
      if (length >= attributeEnd) {
        EXPECT_EQ(parsed, c.inRecord) << label;
      } else if (length >= recordStart) {
        EXPECT_EQ(parsed, c.hexText) << label;
      }
      // Rewriting a cut value gives a readable one that says what was written.
      EXPECT_EQ(ParseDosAttrib(ReplaceDosAttrib(value, 0x21)), 0x21u) << label;
    }
  }
}

TEST(DosAttribTest, ReplacingKeepsTheForm) {
  EXPECT_EQ(ReplaceDosAttrib("0x27", 0), "0x0");
  EXPECT_EQ(ReplaceDosAttrib("0x27\0"s, 0), "0x0\0"s);
  EXPECT_EQ(ReplaceDosAttrib("", 0x22), "0x22");

  const std::string blob = Blob("0x27", 4, Le32(0x11) + Le32(0x27) + kCreateTime + kCreateTime);
  const std::string cleared = ReplaceDosAttrib(blob, 0);
  EXPECT_EQ(ParseDosAttrib(cleared), 0u);
  EXPECT_EQ(cleared.size(), blob.size());
  EXPECT_EQ(cleared.substr(0, 5), "0x00\0"s);
  EXPECT_EQ(cleared.substr(cleared.size() - 16), kCreateTime + kCreateTime);
}

TEST(DosAttribTest, ReplacingWithAWiderValueKeepsTheRecordIntact) {
  const std::string blob = Blob("0x0", 4, Le32(0x10) + Le32(0) + kCreateTime + kCreateTime);
  const std::string set = ReplaceDosAttrib(blob, 0x12345);
  EXPECT_EQ(ParseDosAttrib(set), 0x12345u);
  EXPECT_EQ(set.substr(set.size() - 16), kCreateTime + kCreateTime);
  // The attribute field is marked valid now that it carries the value.
  const auto levelAt = set.size() - 16 - 8 - 4;
  EXPECT_EQ(set.substr(levelAt, 4), Le32(4));
  EXPECT_EQ(set.substr(levelAt + 4, 4), Le32(0x11));

  // Keeping the record's alignment can widen the hex text past ten characters; with the record
  // cut short, that text is all there is to read back.
  EXPECT_EQ(ParseDosAttrib(ReplaceDosAttrib(Blob("0x1234", 4, Le32(0x1)), 0x12345678)),
            0x12345678u);
}

}  // namespace
}  // namespace dw::platform::linux_backend
