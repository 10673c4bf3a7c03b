// The terminal escaping: whatever the bytes, what is printed holds no control character and no
// broken UTF-8, so escaping it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/cli/terminal_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dw::app::cli::TerminalLines;
  using dw::app::cli::TerminalSafe;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string safe = TerminalSafe(text);
  for (const char c : safe) {
    const auto u = static_cast<unsigned char>(c);
    DW_FUZZ_CHECK(u >= 0x20 && u != 0x7f);
  }
  DW_FUZZ_CHECK(TerminalSafe(safe) == safe);
  DW_FUZZ_CHECK(safe.size() >= size);

  const std::string lines = TerminalLines(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = lines.find('\n', start);
    const std::string line = lines.substr(start, end == std::string::npos ? end : end - start);
    DW_FUZZ_CHECK(TerminalSafe(line) == line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return 0;
}
