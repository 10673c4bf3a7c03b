/*
 * Finds the words of a command line that could name files, recognises programs that run their
 * arguments, and cuts a path into the names below a drive's root. NamesInCommandLine splits the
 * text with CmdWords and passes each word to AddWithPieces, then repeats both for a quoted command
 * behind a switch. The functions share no state. PartsBelowRoot returns views into the caller's
 * text, which must outlive them.
 */
#include "scan/command_line_names.h"

#include "scan/name_folding.h"

namespace dw::scan {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

bool EndsWord(char c) {
  return kBlanks.find(c) != std::string_view::npos || c == '&' || c == '|' || c == '<' || c == '>';
}

std::string_view TrimBlanksAndQuotes(std::string_view text) {
  constexpr std::string_view kTrimmed = " \t\r\n\"";
  const auto first = text.find_first_not_of(kTrimmed);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

// Words as cmd splits a command line; quotes are dropped and keep separators inside the word.
std::vector<std::string> CmdWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '^' && i + 1 < text.size()) {
      // The escaped character skips the separator test, so a^&b stays one word, a&b. A caret at
      // the very end has nothing to take and is kept.
      word += text[++i];
    } else if (!quoted && EndsWord(c)) {
      // Runs of separators and a bare "" give no word; AddWithPieces relies on that when it calls
      // front().
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// After "/c", "/k" or "/r" (any case) followed by blanks and a quote, cmd strips the first and
// the last quote of the rest and runs what remains: "/c "start a.vbe & b.docx"" starts a.vbe.
// Returns that rest, or an empty view when there is no such switch.
std::string_view QuotedCommandAfterSwitch(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (quoted || text[i] != '/') continue;
    if (i > 0 && !EndsWord(text[i - 1])) continue;
    const char letter = FoldAscii(text[i + 1]);
    if (letter != 'c' && letter != 'k' && letter != 'r') continue;
    const auto next = text.find_first_not_of(kBlanks, i + 2);
    // At least one blank must follow the letter, so /cab "x" does not pass for /c.
    if (next == i + 2 || next == std::string_view::npos || text[next] != '"') continue;
    std::string_view rest = text.substr(next + 1);
    const auto last = rest.rfind('"');
    // Inner quotes stay for CmdWords to read: /c ""a b.vbs" x" leaves "a b.vbs" x.
    return last == std::string_view::npos ? rest : rest.substr(0, last);
  }
  return {};
}

void AddWithPieces(std::vector<std::string>& names, const std::string& word) {
  if (word.front() == '/') return;  // a switch
  names.push_back(word);
  // rundll32's "library,entry" and cmd's other argument separators.
  const auto cut = word.find_first_of(",;");
  if (cut != std::string::npos) {
    std::string_view rest = word;
    // "lib.dll,Run" was added whole above, as a comma may belong to a file name; here lib.dll and
    // Run follow.
    while (!rest.empty()) {
      const auto end = rest.find_first_of(",;");
      const std::string_view piece = rest.substr(0, end);
      if (!piece.empty()) names.emplace_back(piece);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }
  // Script hosts' own quoting: 'x.vbs', (x.vbs).
  const auto first = word.find_first_not_of("('");
  const auto last = word.find_last_not_of(")'");
  // For "()" first is 1 and last is 0; without the order test the length below would wrap around.
  // The final test avoids adding an unchanged word twice.
  if (first != std::string::npos && last != std::string::npos && first <= last &&
      (first > 0 || last + 1 < word.size())) {
    names.push_back(word.substr(first, last - first + 1));
  }
}

}  // namespace

bool IsCommandInterpreter(std::string_view path) {
  path = TrimBlanksAndQuotes(path);
  const auto slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (EndsWithIgnoringCase(name, ".exe")) name.remove_suffix(4);
  static constexpr std::string_view kInterpreters[] = {
      "cmd", "wscript", "cscript", "rundll32", "regsvr32", "msiexec", "mshta", "powershell", "pwsh",
  };
  for (const std::string_view interpreter : kInterpreters) {
    if (SameNameIgnoringCase(name, interpreter)) return true;
  }
  return false;
}

std::vector<std::string> NamesInCommandLine(std::string_view arguments) {
  std::vector<std::string> names;
  for (const std::string& word : CmdWords(arguments)) AddWithPieces(names, word);
  const std::string_view inner = QuotedCommandAfterSwitch(arguments);
  // The first pass reads /c "start a.vbe" as the single word "start a.vbe"; only this second pass
  // yields a.vbe by itself.
  if (!inner.empty()) {
    for (const std::string& word : CmdWords(inner)) AddWithPieces(names, word);
  }
  return names;
}

std::vector<std::string_view> PartsBelowRoot(std::string_view path) {
  path = TrimBlanksAndQuotes(path);
  if (path.find('%') != std::string_view::npos) return {};
  // This must come before the split, which drops empty parts and would turn \\server\share into
  // two ordinary folder names.
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/')) {
    return {};  // \\server\share, \\?\ and \\.\ device paths
  }
  const bool driveLetter =
      path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (driveLetter) path.remove_prefix(2);
  if (path.find(':') != std::string_view::npos) return {};  // URLs, streams, "vbscript:"
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find_first_of("\\/");
    const std::string_view part = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // a\..\b gives b, but a\..\..\b is refused as a whole.
      if (parts.empty()) return {};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

}  // namespace dw::scan
