#include "scan/readers/document_magic.h"

#include <gtest/gtest.h>

namespace dw::scan {
namespace {

using namespace std::string_view_literals;

TEST(DocumentMagic, KnowsTheOwnersDocumentsByTheirFirstBytes) {
  const struct {
    std::string_view head;
    const char* kind;
  } cases[] = {
      {"%PDF-1.7\n"sv, "PDF document"},
      {"PK\x03\x04\x14\0\x06\0"sv, "ZIP archive or Office document"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"sv, "Office document"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"sv, "JPEG picture"},
      {"\x89PNG\r\n\x1A\n"sv, "PNG picture"},
      {"GIF89a"sv, "GIF picture"},
      {"ID3\x04\0"sv, "MP3 sound"},
      {"\xFF\xFB\x90\x64"sv, "MP3 sound"},  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz
      {"\xFF\xF3\x48\xC4"sv, "MP3 sound"},  // MPEG-2 layer III
      {"\0\0\0\x20"
       "ftypisom"sv,
       "MP4 video or sound"},
      {"RIFF\x24\x08\0\0WAVE"sv, "RIFF sound or video"},
      {"{\\rtf1\\ansi"sv, "RTF document"},
      {"Rar!\x1A\x07\x01\0"sv, "RAR archive"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(DocumentKind(c.head), nullptr) << c.kind;
    EXPECT_STREQ(DocumentKind(c.head), c.kind);
    EXPECT_FALSE(LooksLikeProgram(c.head)) << c.kind;
  }
}

TEST(DocumentMagic, TakesProgramsScriptsAndPlainTextForNoDocument) {
  const std::string_view heads[] = {
      "MZ\x90\0\x03\0\0\0"sv,
      "\x7F"
      "ELF\x02\x01"sv,
      "#!/bin/sh\n"sv,
      "\xFF\xFE"
      "O\0n\0 \0E\0"sv,  // a UTF-16 script: the byte-order mark is no MP3 frame
      "\xFF\xFF\xFF\xFF"sv,
      "\xFF\xFB\xF0\x00"sv,  // a frame header with a bit rate that does not exist
      "Set sh = CreateObject(\"WScript.Shell\")"sv,
      "\0\0\0\0ftyp"sv.substr(0, 7),  // cut short
      "%PD"sv,
      ""sv,
  };
  for (const std::string_view head : heads) {
    EXPECT_EQ(DocumentKind(head), nullptr) << testing::PrintToString(std::string(head));
  }
  for (const std::string_view head :
       {"MZ"sv, "\x7F\x45LF"sv, "#!/bin/sh"sv, "\xCA\xFE\xBA\xBE"sv}) {
    EXPECT_TRUE(LooksLikeProgram(head));
  }
  EXPECT_FALSE(LooksLikeProgram("M"sv));
  EXPECT_FALSE(LooksLikeProgram("%PDF"sv));
  // A phone's voice note begins with "#!" too, and is a sound.
  EXPECT_FALSE(LooksLikeProgram("#!AMR\n"sv));
  EXPECT_STREQ(DocumentKind("#!AMR\n"sv), "voice recording (AMR)");
}

}  // namespace
}  // namespace dw::scan
