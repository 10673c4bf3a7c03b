/*
 * Pins down which names count as blank to the eye, how such a name is spelled out for a reader,
 * and how a free folder name is chosen.
 */
#include "scan/readers/blank_names.h"

#include <gtest/gtest.h>

#include <set>

namespace dw::scan {
namespace {

TEST(BlankNames, TellsNamesThatShowAsNothing) {
  for (const char* name :
       {"", " ", "   ", "\u00A0", "\u00A0\u00A0", "\u2007\u200B", "\u3000", "\uFEFF", "\u180E",
        "\u2028", "\u202F", "\u205F\u206F", "\u1680", "\u3164", "\u2800", " \u00A0\u200D"}) {
    EXPECT_TRUE(IsBlankLookingName(name)) << BlankNameText(name);
  }
  // One visible character is enough to fail, as are characters bordering on blank ones (U+2070,
  // U+3001) and broken UTF-8 such as a lone \xA0.
  for (const char* name : {"a", " a ", "\u00A0.", "_", "\u2070", "\u1FFF", "\u2030", "\u3001",
                           "\xA0", "\xC2", "\xE2\x80", "\t"}) {
    EXPECT_FALSE(IsBlankLookingName(name)) << BlankNameText(name);
  }
}

TEST(BlankNames, ShowsEachCharacterOfABlankName) {
  EXPECT_EQ(BlankNameText("\u00A0"), "U+00A0");
  EXPECT_EQ(BlankNameText(" \u3000\uFEFF"), "U+0020 U+3000 U+FEFF");
  // Beyond four hex digits the code point is padded to six.
  EXPECT_EQ(BlankNameText("\xF0\x9F\x98\x80"), "U+01F600");
  EXPECT_EQ(BlankNameText("\xA0"), "\\xA0");
  EXPECT_EQ(BlankNameText(""), "(empty)");
}

TEST(BlankNames, ProposesTheFirstFreeRecoveredName) {
  std::set<std::string> taken;
  const auto isTaken = [&](const std::string& name) { return taken.count(name) != 0; };
  EXPECT_EQ(RecoveredFolderName(isTaken), "Recovered files");
  // 2 and 4 are taken, so the gap at 3 wins over 5.
  taken = {"Recovered files", "Recovered files 2", "Recovered files 4"};
  EXPECT_EQ(RecoveredFolderName(isTaken), "Recovered files 3");
}

}  // namespace
}  // namespace dw::scan
