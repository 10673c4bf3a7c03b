/*
 * Pulls the commands out of a scheduled task's XML by plain text search, without an XML parser.
 * ReadTaskActions first brings the bytes to UTF-8, then cuts out one Exec block after another.
 * ElementText finds the command and arguments in a block, and Decoded resolves their entities
 * last, so a decoded < is never taken for markup.
 */
#include "computer/task_definition.h"

#include <cstdint>

#include "scan/readers/windows_text.h"

namespace dw::computer {

namespace {

// Works in one pass and does not look at its output again: &amp;lt; becomes &lt; and not <. What
// it cannot decode is copied as it stands.
std::string Decoded(std::string_view text) {
  static constexpr struct {
    std::string_view entity;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& e : kEntities) {
        if (text.substr(i).starts_with(e.entity)) {
          out += e.c;
          i += e.entity.size();
          replaced = true;
          break;
        }
      }
      if (!replaced && text.substr(i).starts_with("&#")) {
        const auto end = text.find(';', i);
        // The limit keeps a stray &# from reaching for a semicolon far away in the text.
        if (end != std::string_view::npos && end - i < 12) {
          const bool hex = i + 2 < end && (text[i + 2] == 'x' || text[i + 2] == 'X');
          std::uint32_t c = 0;
          // Needs at least one digit: &#; and &#x; stay as written. For &#x41; the loop goes 4,
          // then 4 * 16 + 1 = 65, the letter A.
          bool ok = end > i + (hex ? 3 : 2);
          for (std::size_t k = i + (hex ? 3 : 2); ok && k < end; ++k) {
            const char d = text[k];
            int v = -1;
            if (d >= '0' && d <= '9') v = d - '0';
            if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
            if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
            // Checking c before it is multiplied keeps the product within 32 bits.
            ok = v >= 0 && c < 0x110000;
            c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
          }
          if (ok && c < 0x110000) {
            scan::AppendUtf8(out, c);
            i = end + 1;
            replaced = true;
          }
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// The text of the first <tag> element in `block`, decoded and trimmed; empty when none.
std::string ElementText(std::string_view block, std::string_view tag) {
  const std::string open = "<" + std::string(tag);
  std::size_t at = 0;
  while ((at = block.find(open, at)) != std::string_view::npos) {
    const std::size_t after = at + open.size();
    // The name must end here, or a longer tag that merely begins with it would match.
    if (after < block.size() && (block[after] == '>' || block[after] == ' ')) break;
    at = after;
  }
  if (at == std::string_view::npos) return {};
  const auto start = block.find('>', at);
  // A self-closing element such as <Arguments /> has no text.
  if (start == std::string_view::npos || block[start - 1] == '/') return {};
  const auto end = block.find("</" + std::string(tag), start);
  if (end == std::string_view::npos) return {};
  std::string_view text = block.substr(start + 1, end - start - 1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' ||
                           text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return Decoded(text);
}

}  // namespace

std::vector<TaskAction> ReadTaskActions(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with("\xFF\xFE")) {
    text = scan::Utf16LeToUtf8(bytes.substr(2));
  } else if (bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') {
    text = scan::Utf16LeToUtf8(bytes);
  } else {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    text = std::string(bytes);
  }
  std::vector<TaskAction> actions;
  const std::string_view all = text;
  std::size_t at = 0;
  while ((at = all.find("<Exec", at)) != std::string_view::npos) {
    const auto end = all.find("</Exec>", at);
    if (end == std::string_view::npos) break;
    const std::string_view block = all.substr(at, end - at);
    TaskAction action{ElementText(block, "Command"), ElementText(block, "Arguments")};
    // An Exec block without a command starts nothing and is dropped.
    if (!action.command.empty()) actions.push_back(std::move(action));
    at = end;
  }
  return actions;
}

}  // namespace dw::computer
