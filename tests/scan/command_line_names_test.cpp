/*
 * Checks that PartsBelowRoot splits a path into the names below its drive's root, and returns an
 * empty list for paths it cannot place there.
 */
#include "scan/readers/command_line_names.h"

#include <gtest/gtest.h>

namespace dw::scan {
namespace {

TEST(CommandLineNames, FindsThePathBelowTheRootWhateverTheDriveLetter) {
  using Parts = std::vector<std::string_view>;
  // In ".\a\.\b\..\c.exe" the ".." cancels b, leaving a and c.exe. "a\..\..\x.exe" climbs above
  // the start, so it yields nothing at all rather than x.exe.
  const struct {
    const char* path;
    Parts parts;
  } cases[] = {
      {R"(E:\rootdir\x817994.vbs)", {"rootdir", "x817994.vbs"}},
      {R"(z:rootdir\x.vbs)", {"rootdir", "x.vbs"}},
      {R"(\rootdir\x.vbs)", {"rootdir", "x.vbs"}},
      {R"(RECYCLER.BIN/files\\x.exe)", {"RECYCLER.BIN", "files", "x.exe"}},
      {R"(.\a\.\b\..\c.exe)", {"a", "c.exe"}},
      {R"("helper.vbe" )", {"helper.vbe"}},
      {"Report .docx", {"Report .docx"}},
      {R"(E:\)", {}},
      {R"(..\x.exe)", {}},
      {R"(a\..\..\x.exe)", {}},
      {R"(\\server\share\x.exe)", {}},
      {R"(\\?\E:\x.exe)", {}},
      {R"(//B)", {}},
      {R"(%TEMP%\x.exe)", {}},
      {"http://example.com/x", {}},
      {"vbscript:Execute", {}},
      {"x.txt:stream", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PartsBelowRoot(c.path), c.parts) << c.path;
}

}  // namespace
}  // namespace dw::scan
