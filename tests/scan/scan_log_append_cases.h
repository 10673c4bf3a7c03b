#pragma once

// Whatever an earlier writer left at the end of scan.log, a new line starts on a line of its own
// and reads back as the last item. One table, run over the in-memory file system and the Linux
// and Windows backends.
#include <optional>
#include <string>
#include <vector>

namespace dw::testing {

struct ScanLogAppendCase {
  const char* label;
  std::optional<std::string> before;  // none: no file yet
  std::string after;                  // the file once "new" is appended
};

inline const std::vector<ScanLogAppendCase>& ScanLogAppendCases() {
  static const std::vector<ScanLogAppendCase> cases = {
      {"no file", std::nullopt, "new\r\n"},
      {"empty file", "", "new\r\n"},
      {"whole lines", "a\r\n", "a\r\nnew\r\n"},
      {"last line without its end", "ab", "ab\r\nnew\r\n"},
      {"one byte", "a", "a\r\nnew\r\n"},
      {"bare CR", "a\r", "a\r\r\nnew\r\n"},
      {"bare LF", "a\n", "a\n\r\nnew\r\n"},
      {"LF CR", "a\n\r", "a\n\r\r\nnew\r\n"},
      {"a blank line last", "a\r\n\r\n", "a\r\n\r\nnew\r\n"},
  };
  return cases;
}

}  // namespace dw::testing
