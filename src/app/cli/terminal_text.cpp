#include "app/cli/terminal_text.h"

#include "scan/escaped_text.h"

namespace dw::app::cli {

std::string TerminalSafe(std::string_view text) {
  return scan::EscapedText(text);
}

std::string TerminalLines(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("\r\n", start);
    out += TerminalSafe(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    out += '\n';
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

}  // namespace dw::app::cli
