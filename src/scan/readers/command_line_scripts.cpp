// The script hosts and mshta, and the VBScript and JScript bodies mshta and rundll32 run inline:
// the strings such a body runs are read as command lines.
#include "scan/readers/command_line_launches.h"
#include "scan/readers/command_line_reader.h"

namespace dw::scan::command_line {

namespace {

// The dot counts as part of a name, so a member call such as sh.Run comes back from CalledName in
// one piece for EndsWithName to split.
bool IsIdentifier(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == ':';
}

// The name called with the literal at `quote`, looking back no further than `floor`.
std::string CalledName(std::string_view body, std::size_t quote, std::size_t floor) {
  // Walks backwards, first over blanks and opening brackets, then over the name. In
  // CreateObject("WScript.Shell").Run "calc" the second literal gives ".run", as the closing
  // bracket stops the walk. The result is empty when the literal follows something else, such as
  // "=" or a comma.
  std::size_t i = quote;
  while (i > floor && (IsBlank(body[i - 1]) || body[i - 1] == '(')) --i;
  const std::size_t end = i;
  while (i > floor && IsIdentifier(body[i - 1])) --i;
  return Lower(body.substr(i, end - i));
}

// The positions count in the body as written, end being one past the closing quote; text has its
// escapes undone.
struct Literal {
  std::string text;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A string literal at `pos`: VBScript's "..." with "" for a quote, JScript's '...' or "..." with
// backslash escapes.
Literal ReadLiteral(std::string_view body, std::size_t pos, bool vbscript) {
  Literal literal;
  literal.begin = pos;
  const char quote = body[pos++];
  while (pos < body.size()) {
    const char c = body[pos];
    if (c == quote) {
      // A doubled quote must be tested before the closing one: "say ""hi""" yields say "hi" rather
      // than ending after say.
      if (vbscript && pos + 1 < body.size() && body[pos + 1] == quote) {
        literal.text += quote;
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    // Taking the next character along with the backslash keeps \" from closing the literal. A
    // backslash that is the body's last byte stays as text.
    if (!vbscript && c == '\\' && pos + 1 < body.size()) {
      const char next = body[++pos];
      literal.text += next == 'n' ? '\n' : next == 't' ? '\t' : next;
      ++pos;
      continue;
    }
    literal.text += c;
    ++pos;
  }
  // An unclosed literal runs to the end of the body, so the caller's scan stops there.
  literal.end = pos;
  return literal;
}

// The name must match whole or follow a dot: "sh.run" ends with "run", but "shellexecute" does not
// count as "execute" and so reaches its own branch.
bool EndsWithName(const std::string& called, std::string_view name) {
  if (!called.ends_with(name)) return false;
  const std::size_t before = called.size() - name.size();
  return before == 0 || called[before - 1] == '.';
}

}  // namespace

// Scans for literals and acts on the name called with each; literals under other names are passed
// over. Nested bodies come back here and spend again from the same reader, each shorter than its
// parent by at least the opening quote, so the recursion ends.
void ReadScriptBody(Reader& reader, std::string_view body, bool vbscript, const Folder& folder) {
  if (!reader.Spend(body.size())) return;
  std::size_t floor = 0;
  std::size_t pos = 0;
  while (pos < body.size()) {
    const char c = body[pos];
    if (c != '"' && !(c == '\'' && !vbscript)) {
      // VBScript's comments begin with a quote too, outside a literal.
      ++pos;
      continue;
    }
    if (c == '\'' && vbscript) {
      ++pos;
      continue;
    }
    const Literal literal = ReadLiteral(body, pos, vbscript);
    const std::string called = CalledName(body, pos, floor);
    // Moved only after CalledName has used the old floor, the end of the previous literal.
    floor = pos = literal.end;
    if (EndsWithName(called, "execute") || EndsWithName(called, "executeglobal") ||
        EndsWithName(called, "eval")) {
      // The text is itself script, in the same language as the body around it.
      ReadScriptBody(reader, reader.Keep(literal.text), vbscript, folder);
    } else if (EndsWithName(called, "run")) {
      reader.CommandLine(reader.Keep(literal.text), folder, LaunchKind::kStart);
    } else if (EndsWithName(called, "exec") || EndsWithName(called, "create")) {
      reader.CommandLine(reader.Keep(literal.text), folder, LaunchKind::kRun);
    } else if (EndsWithName(called, "shellexecute")) {
      // ShellExecute("file", "arguments", ...)
      std::size_t at = pos;
      while (at < body.size() && (IsBlank(body[at]) || body[at] == ',')) ++at;
      // Stays empty when no literal follows directly, as when the arguments come from a variable;
      // the program is still reported.
      std::string arguments;
      if (at < body.size() && (body[at] == '"' || (!vbscript && body[at] == '\''))) {
        const Literal next = ReadLiteral(body, at, vbscript);
        arguments = next.text;
        // The second literal is used up here, so the loop does not examine it again.
        floor = pos = next.end;
      }
      reader.Program(reader.Keep(literal.text), reader.Keep(std::move(arguments)), folder,
                     LaunchKind::kStart);
    }
  }
}

void ReadScriptHost(Reader& reader, std::string_view arguments, const Folder& folder) {
  std::size_t pos = 0;
  while (std::optional<Word> word = NextWindowsWord(arguments, pos)) {
    reader.Spend(word->end - pos);
    pos = word->end;
    // Only an unquoted word can be an option: in //B "x.vbs" /a the script is x.vbs, and /a is not
    // reached.
    if (!word->quoted && !word->text.empty() && word->text[0] == '/') continue;  // //B, //E:vbs
    reader.Add(word->text, LaunchKind::kRun, folder);
    return;  // the rest are the script's own arguments
  }
}

void ReadMshta(Reader& reader, std::string_view arguments, const Folder& folder) {
  std::string_view text = arguments;
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // The quote may wrap the whole body, which holds blanks and quotes of its own, so it is not
  // split into words: "javascript:eval('x')" becomes eval('x').
  const bool quoted = !text.empty() && text.front() == '"';
  std::string_view inner = quoted ? text.substr(1) : text;
  for (const auto& [prefix, vbscript] :
       {std::pair<std::string_view, bool>("vbscript:", true), {"javascript:", false}}) {
    if (Lower(inner.substr(0, prefix.size())) != prefix) continue;
    inner.remove_prefix(prefix.size());
    if (quoted && !inner.empty() && inner.back() == '"') inner.remove_suffix(1);
    return ReadScriptBody(reader, inner, vbscript, folder);
  }
  // Without an inline prefix the first word is what mshta opens; an empty line adds nothing.
  if (const std::optional<Word> first = NextWindowsWord(arguments, 0)) {
    reader.Add(first->text, LaunchKind::kRun, folder);
  }
}

}  // namespace dw::scan::command_line
