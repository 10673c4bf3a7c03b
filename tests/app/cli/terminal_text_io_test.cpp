/*
 * Checks the text streams under the console dialogs: input split into lines, and output joined
 * from mixed types. The same cases go through StringInput and FileInput, so tests that type from
 * memory stand for what a real stdin would give.
 */
#include "app/cli/terminal_text_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dw::app::cli {
namespace {

std::vector<std::string> AllLines(TerminalInput& in) {
  std::vector<std::string> lines;
  // Starts with text in it, so the check after the loop shows that a failed ReadLine empties the
  // line and leaves no old answer behind.
  std::string line = "left over";
  while (in.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(line, "");
  return lines;
}

// The program reads its answers from stdin, the tests from memory: both split alike.
TEST(TerminalTextIoTest, StdinAndMemorySplitLinesAlike) {
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"y\nn\n", {"y", "n"}},
      {"\n\nyes", {"", "", "yes"}},
      {"a\r\n \n", {"a\r", " "}},
      {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
  };
  for (const Case& c : cases) {
    StringInput memory(c.input);
    EXPECT_EQ(AllLines(memory), c.lines) << ::testing::PrintToString(c.input);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    ASSERT_NE(file, nullptr);
    std::fwrite(c.input.data(), 1, c.input.size(), file.get());
    // The file was just written to its end; without going back, the reader would find no lines at
    // all.
    std::rewind(file.get());
    FileInput stdinLike(file.get());
    EXPECT_EQ(AllLines(stdinLike), c.lines) << ::testing::PrintToString(c.input);
  }
}

TEST(TerminalTextIoTest, WritesTextCharactersAndNumbersAsAStreamWould) {
  StringOutput out;
  const std::string name = "E:\\";
  // The number is the largest 64-bit unsigned value, which a signed conversion would print as -1.
  out << "ID" << '\t' << name << std::string_view("|") << std::uint64_t{18446744073709551615u}
      << ' ' << -3 << ' ' << std::size_t{0} << flush;
  EXPECT_EQ(out.str(), "ID\tE:\\|18446744073709551615 -3 0");
}

}  // namespace
}  // namespace dw::app::cli
