#include "scan/readers/name_folding.h"

#include <gtest/gtest.h>

namespace dw::scan {
namespace {

std::string Folded(std::string_view name) {
  std::string out;
  AppendFolded(out, name);
  return out;
}

TEST(NameFolding, FoldsNamesAsTheFileSystemsUpcaseTableDoes) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Report.DOCX", "report.docx", true},
      {"ä.vbs", "Ä.vbs", true},
      {"ÉTÉ été.js", "été ÉTÉ.JS", true},
      {"Ωμέγα", "ΩΜΈΓΑ", true},
      {"Москва.exe", "МОСКВА.EXE", true},
      {"ǆ", "Ǆ", true},            // a letter with three cases
      {"ı.vbs", "I.vbs", true},    // the dotless i upper-cases to I, as on NTFS
      {"ſ", "s", true},            // so does the long s to S
      {"ß.txt", "SS.txt", false},  // simple case only: no letter becomes two
      {"K", "\u212A", false},      // the Kelvin sign is its own upper case
      {"a.vbs", "ä.vbs", false},
      {"ä", "a\u0308", false},   // no normalisation: composed and decomposed differ
      {"x\xC3", "x\xC3", true},  // bytes that are no UTF-8 compare as they are
      {"x\xC3", "X\xC3", true},
      {"\xE4\xB8", "\xC4\xB8", false},
      {"\xFF", "\xFE", false},
      {"😀.vbs", "😀.VBS", true},  // beyond 16 bits: unchanged
      {"", "", true},
      {"a", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameNameIgnoringCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    // The folded forms are keys: equal exactly when the names are the same name.
    EXPECT_EQ(Folded(c.a) == Folded(c.b), c.same) << c.a << " / " << c.b;
  }
  // ASCII stays lower case so that folded names compare with lower-case literals, and no
  // folded name is longer than the name: indexes fold names into buffers of their size.
  EXPECT_EQ(Folded("Ɐ"), "ɐ");
  EXPECT_EQ(Folded("WScript.EXE"), "wscript.exe");
  EXPECT_EQ(Folded("ı"), "i");
  EXPECT_EQ(Folded("ä"), "Ä");
}

}  // namespace
}  // namespace dw::scan
