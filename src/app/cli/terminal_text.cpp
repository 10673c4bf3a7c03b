/*
 * Makes text fit to print on a terminal by cutting it into lines where breaks are allowed and
 * escaping each piece, so the breaks themselves are not escaped.
 */
#include "app/cli/terminal_text.h"

#include "scan/texts/escaped_text.h"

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
    // CR LF is skipped as a pair: in "a\r\nb" the break is at 1 and the next line starts at 3.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}

std::string IndentedDetails(std::string_view details, std::string_view indent) {
  while (!details.empty() && details.back() == '\n') details.remove_suffix(1);
  if (details.empty()) return std::string(indent) + "(no details)\n";
  std::string out;
  std::size_t start = 0;
  while (start <= details.size()) {
    std::size_t end = details.find('\n', start);
    if (end == std::string_view::npos) end = details.size();
    out += std::string(indent) + TerminalSafe(details.substr(start, end - start)) + "\n";
    // For "a\nb" start goes 0, 2, 4 and passes the size 3, which ends the loop.
    start = end + 1;
  }
  return out;
}

}  // namespace dw::app::cli
