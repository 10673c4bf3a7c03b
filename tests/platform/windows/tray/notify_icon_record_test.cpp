/*
 * Checks the byte layout that SerializeNotifyIconRecord produces for the tray icon record, and
 * that ParseNotifyIconRecord reads the texts back. The tests fill a NotifyIconRecord, serialize it
 * with a text encoding, then compare raw bytes at offsets fixed here. They cover little-endian
 * numbers, the NUL and blank padding of the texts, and the cutting of long texts. The encoding
 * passed in decides where a character ends, so the cut is tried both with UTF-8 and with a
 * double-byte encoding defined below.
 */
#include "platform/windows/tray/notify_icon_record.h"

#include <gtest/gtest.h>

#include <string>

namespace dw::platform::windows {
namespace {

namespace tray = platform::tray;

// Where the shell reads each field of the classic ANSI record (handles as 32 bits), written out
// here so that a wrong offset in the code cannot move the test with it.
constexpr std::size_t kTipAt = 24;
// A text field's end is its offset plus its width: 24 + 128 = 152, 160 + 256 = 416 and 420 + 64 =
// 484. The field starting there shows whether a text ran over.
constexpr std::size_t kStateAt = 152;
constexpr std::size_t kInfoAt = 160;
constexpr std::size_t kTimeoutAt = 416;
constexpr std::size_t kInfoTitleAt = 420;
constexpr std::size_t kInfoFlagsAt = 484;

// Takes the full width by explicit length, so the NUL and the padding after it stay in the result.
std::string Field(const platform::NotifyIconBytes& bytes, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), width);
}

TEST(NotifyIconRecordTest, WritesNumbersLittleEndianAtTheirOffsets) {
  NotifyIconRecord record;
  record.cbSize = 488;
  record.hWnd = 0x01020304;
  record.uID = -2;
  record.uFlags = tray::kNifMessage | tray::kNifIcon | tray::kNifTip;
  record.uCallbackMessage = 1125;
  record.hIcon = 0xA1B2C3D4;
  record.uTimeout = 5000;
  const auto bytes = SerializeNotifyIconRecord(record, platform::Utf8ShellText());

  // An assertion that stops the test, because the loops below index the bytes up to 487.
  ASSERT_EQ(bytes.size(), 488u);
  // 488 is 0x1E8, stored as E8 01 00 00; -2 is stored in two's complement as FE FF FF FF; the
  // three flags combine to 7; 1125 is 0x465.
  const std::uint8_t head[] = {0xE8, 0x01, 0, 0, 0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                               7,    0,    0, 0, 0x65, 0x04, 0,    0,    0xD4, 0xC3, 0xB2, 0xA1};
  for (std::size_t i = 0; i < sizeof head; ++i) EXPECT_EQ(bytes[i], head[i]) << "byte " << i;
  // 5000 is 0x1388, low byte first.
  EXPECT_EQ(bytes[416], 0x88);
  EXPECT_EQ(bytes[417], 0x13);
  // Texts never set stay zero, like every field not named.
  for (std::size_t i = 24; i < 416; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  // Starts at 420 to step over the four timeout bytes at 416, which are set here.
  for (std::size_t i = 420; i < 488; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(NotifyIconRecordTest, TextIsFollowedByNulThenBlanksToTheFieldWidth) {
  NotifyIconRecord record;
  record.szTip = "Tip";
  record.szInfo = "";
  record.szInfoTitle = "Title";
  const auto bytes = SerializeNotifyIconRecord(record, platform::Utf8ShellText());

  // The length 4 is given because a plain literal would stop at the NUL; 4 + 124 fills the 128
  // bytes.
  EXPECT_EQ(Field(bytes, kTipAt, 128), std::string("Tip\0", 4) + std::string(124, ' '));
  // An empty text that was set still gets its NUL and blanks, unlike a text that was not set,
  // which stays all zero.
  EXPECT_EQ(Field(bytes, kInfoAt, 256), std::string(1, '\0') + std::string(255, ' '));
  EXPECT_EQ(Field(bytes, kInfoTitleAt, 64), std::string("Title\0", 6) + std::string(58, ' '));
  // Blanks end at the field: the next field starts clean.
  EXPECT_EQ(bytes[kStateAt], 0);
  EXPECT_EQ(bytes[kTimeoutAt], 0);
  EXPECT_EQ(bytes[kInfoFlagsAt], 0);
}

// The offset also selects which text of the record is filled and read back, so it must be one of
// the three text offsets. The name becomes part of the test's name, where only letters, digits and
// underscores are valid.
struct CutCase {
  const char* name;
  std::size_t offset, width;
  std::string text;
  std::string kept;  // what the shell reads back
};

class NotifyIconRecordCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(NotifyIconRecordCutTest, LongTextIsCutBeforeTheNulOnACharacterBoundary) {
  const CutCase& c = GetParam();
  NotifyIconRecord record;
  if (c.offset == kTipAt) record.szTip = c.text;
  if (c.offset == kInfoAt) record.szInfo = c.text;
  if (c.offset == kInfoTitleAt) record.szInfoTitle = c.text;
  const auto bytes = SerializeNotifyIconRecord(record, platform::Utf8ShellText());

  const std::string field = Field(bytes, c.offset, c.width);
  EXPECT_EQ(field.substr(0, c.kept.size()), c.kept);
  // Stops before the unsigned subtraction below could wrap round when no room is left for the NUL.
  ASSERT_LT(c.kept.size(), c.width);
  EXPECT_EQ(field[c.kept.size()], '\0');
  EXPECT_EQ(field.substr(c.kept.size() + 1), std::string(c.width - c.kept.size() - 1, ' '));

  const NotifyIconRecord back = ParseNotifyIconRecord(bytes);
  const auto& read = c.offset == kTipAt    ? back.szTip
                     : c.offset == kInfoAt ? back.szInfo
                                           : back.szInfoTitle;
  // The fallback makes a text that was not read back fail as a mismatch instead of throwing.
  EXPECT_EQ(read.value_or("?"), c.kept);
}

const std::string kE = "\xC3\xA9";         // é, two bytes
const std::string kEuro = "\xE2\x82\xAC";  // €, three bytes
// A field of width w holds at most w - 1 text bytes. In a tip, 126 bytes plus a two-byte character
// need 128, so the whole character goes and 126 stay; 125 plus 2 make exactly 127 and fit.
INSTANTIATE_TEST_SUITE_P(
    Fields, NotifyIconRecordCutTest,
    ::testing::Values(
        CutCase{"tip127", kTipAt, 128, std::string(127, 'a'), std::string(127, 'a')},
        CutCase{"tip128", kTipAt, 128, std::string(128, 'b'), std::string(127, 'b')},
        CutCase{"tip300", kTipAt, 128, std::string(300, 'c'), std::string(127, 'c')},
        CutCase{"tipSplitsTwoByte", kTipAt, 128, std::string(126, 'd') + kE + "x",
                std::string(126, 'd')},
        CutCase{"tipTwoByteFitsExactly", kTipAt, 128, std::string(125, 'd') + kE + "x",
                std::string(125, 'd') + kE},
        CutCase{"info255", kInfoAt, 256, std::string(255, 'e'), std::string(255, 'e')},
        CutCase{"info256", kInfoAt, 256, std::string(256, 'f'), std::string(255, 'f')},
        CutCase{"infoSplitsThreeByte", kInfoAt, 256, std::string(254, 'g') + kEuro,
                std::string(254, 'g')},
        CutCase{"title63", kInfoTitleAt, 64, std::string(63, 'h'), std::string(63, 'h')},
        CutCase{"title64", kInfoTitleAt, 64, std::string(64, 'i'), std::string(63, 'i')},
        CutCase{"titleSplitsThreeByte", kInfoTitleAt, 64, std::string(61, 'j') + kEuro,
                std::string(61, 'j')}),
    [](const auto& info) { return std::string(info.param.name); });

// A double-byte code page: a lead byte above 0x80 takes the next byte with it.
class DoubleByteText : public platform::ShellTextEncoding {
 public:
  // One input byte can become two, so the width limit has to be applied to the converted text, not
  // to the UTF-8 given.
  std::string FromUtf8(std::string_view utf8) const override {
    std::string out;
    for (char ch : utf8) {
      if (ch == '#') {
        out += "\x82\xA0";  // a stand-in for one double-byte character
      } else {
        out += ch;
      }
    }
    return out;
  }
  // A lead byte with nothing after it counts as one byte, so a caller stepping through the text
  // does not pass its end.
  std::size_t CharLength(std::string_view text, std::size_t pos) const override {
    return static_cast<unsigned char>(text[pos]) >= 0x81 && pos + 1 < text.size() ? 2 : 1;
  }
};

TEST(NotifyIconRecordTest, CutFollowsTheShellsCodePageNotUtf8) {
  NotifyIconRecord record;
  record.szTip = std::string(126, 'k') + "#";  // 128 bytes once converted
  const auto bytes = SerializeNotifyIconRecord(record, DoubleByteText());
  EXPECT_EQ(ParseNotifyIconRecord(bytes).szTip.value(), std::string(126, 'k'));
  // The pair would take bytes 126 and 127 and leave no room for the NUL. It is dropped whole, so
  // the NUL lands at 126 and a blank at 127.
  EXPECT_EQ(bytes[kTipAt + 126], 0);
  EXPECT_EQ(bytes[kTipAt + 127], ' ');

  // One byte less, and 125 + 2 = 127 leaves the last byte for the NUL, so the pair is kept.
  record.szTip = std::string(125, 'k') + "#";
  const auto fits = SerializeNotifyIconRecord(record, DoubleByteText());
  EXPECT_EQ(ParseNotifyIconRecord(fits).szTip.value(), std::string(125, 'k') + "\x82\xA0");
}

}  // namespace
}  // namespace dw::platform::windows
