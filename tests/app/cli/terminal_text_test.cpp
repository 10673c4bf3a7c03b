/*
 * Checks how text from outside is made fit for a terminal: readable characters stay, while bytes
 * that could move the cursor, reorder text or forge a line become visible escapes. TerminalSafe
 * escapes line ends too, for text that must stay on one line; TerminalLines keeps them as breaks,
 * for text of several lines.
 */
#include "app/cli/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dw::app::cli {
namespace {

using namespace std::string_literals;

TEST(TerminalTextTest, ShowsEveryByteAndSteersNothing) {
  struct Case {
    const char* label;
    // A std::string, since one case starts with a zero byte: as a C string it would end there and
    // test nothing.
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain ASCII and backslashes stay", "E:\\Recycler [x] ~", "E:\\Recycler [x] ~"},
      {"named C0 escapes", "\a\b\t\n\v\f\r\x1b", "\\a\\b\\t\\n\\v\\f\\r\\e"},
      {"other C0 bytes and DEL", "\0\x01\x1f\x7f"s, "\\x00\\x01\\x1f\\x7f"},
      {"a forged second question", "x.exe\rVIRUS FILE REMOVER : ok ?\x1b[2K",
       "x.exe\\rVIRUS FILE REMOVER : ok ?\\e[2K"},
      {"valid UTF-8 stays", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe",
       "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe"},
      {"C1 controls as characters", "\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0",
       "\\u0080\\u009b\\u009f\xc2\xa0"},
      {"C1 control as a raw byte",
       "a\x9b"
       "31m",
       "a\\x9b31m"},
      {"stray continuation and bad lead bytes", "\x80\xbf\xc0\xc1\xf5\xff",
       "\\x80\\xbf\\xc0\\xc1\\xf5\\xff"},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf",
       "\\xc0\\xaf\\xe0\\x80\\xaf\\xf0\\x80\\x80\\xaf"},
      {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"cut short at the end", "ok\xe2\x82", "ok\\xe2\\x82"},
      {"cut short by ASCII",
       "\xe2\x82"
       "a",
       "\\xe2\\x82a"},
      {"bidirectional override and isolates",
       "exe.\xe2\x80\xae"
       "fdp\xe2\x81\xa6",
       "exe.\\u202efdp\\u2066"},
      {"line separator",
       "a\xe2\x80\xa8"
       "b",
       "a\\u2028b"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.text), c.shown) << c.label;
}

// A CR LF pair gives one break, and a CR on its own gives one as well, so "\r\r" leaves an empty
// line. No break is added at the end when the text has none.
TEST(TerminalTextTest, LinesBreakAtLineEndsAndEscapeTheRest) {
  EXPECT_EQ(TerminalLines("Permission denied\r\nin X at line 232\r\rPlease email"),
            "Permission denied\nin X at line 232\n\nPlease email");
  EXPECT_EQ(TerminalLines("a\nb\r\n"), "a\nb\n");
  EXPECT_EQ(TerminalLines("bell\a \x1b]0;title\a"), "bell\\a \\e]0;title\\a");
  EXPECT_EQ(TerminalLines(""), "");
}

}  // namespace
}  // namespace dw::app::cli
