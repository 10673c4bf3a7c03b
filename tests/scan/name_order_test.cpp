#include "scan/texts/name_order.h"

#include <gtest/gtest.h>

#include <string>

namespace dw::scan {
namespace {

TEST(NameOrderTest, LettersIgnoreCaseAndDigitRunsCompareByValue) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {"Essay 8.docx", "Essay 43.docx"},   // not by the first digit
      {"Essay 003.docx", "Essay 8.docx"},  // leading zeros count for nothing
      {"essay 10.docx", "Essay 43.docx"},  // case does not matter
      {"Essay 43.docx", "Photo 012.jpg"},  // letters before numbers decide
      {"file", "file2"},                   // a prefix first
      {"a9", "a10b"},                      // the number decides before what follows
      {"ABC", "abc"},                      // equal but for case: by bytes, so the order is total
      {"x 07", "x 7"},                     // equal numbers: by bytes
      {"99999999999999999999998", "99999999999999999999999"},  // longer than any integer type
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(NameBefore(c.before, c.after)) << c.before << " < " << c.after;
    EXPECT_FALSE(NameBefore(c.after, c.before)) << c.after << " < " << c.before;
  }
  EXPECT_FALSE(NameBefore("same", "same"));
}

}  // namespace
}  // namespace dw::scan
