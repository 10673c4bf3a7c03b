#include "scan/readers/command_line_cmd_words.h"

namespace dw::scan::command_line {

namespace {

bool EndsCmdWord(char c) {
  return IsBlank(c) || c == '&' || c == '|' || c == '<' || c == '>';
}

}  // namespace

// A word as cmd reads it: quotes group and vanish, "^" outside quotes takes the next character.
// `depth` > 0 makes an unquoted ")" end the word, as it closes a group.
std::optional<Word> CmdWord(std::string_view text, std::size_t pos, int depth) {
  while (pos < text.size() &&
         (IsBlank(text[pos]) || text[pos] == ',' || text[pos] == ';' || text[pos] == '=')) {
    ++pos;
  }
  if (pos >= text.size() || EndsCmdWord(text[pos])) return std::nullopt;
  Word word;
  word.begin = pos;
  word.quoted = text[pos] == '"';
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted) {
      if (EndsCmdWord(c) || (c == ')' && depth > 0)) break;
      if (c == '^') {
        if (pos + 1 < text.size()) word.text += text[++pos];
        continue;
      }
    }
    word.text += c;
  }
  word.end = pos;
  return word;
}

// Where the statement from `pos` ends: at & | or a line end outside quotes, or at the ")" that
// closes an open group.
StatementEnd FindStatementEnd(std::string_view text, std::size_t pos, int depth) {
  StatementEnd found;
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') quoted = !quoted;
    if (found.plain && kSpecial.find(c) != std::string_view::npos) found.plain = false;
    if (quoted) continue;
    if (c == '^') {
      found.clean = false;
      ++pos;
    } else if (c == '<' || c == '>') {
      found.clean = false;
    } else if (c == '\n' || c == '\r' || c == '|' || (c == ')' && depth > 0)) {
      break;
    } else if (c == '&' && !(pos > 0 && text[pos - 1] == '>')) {  // "2>&1" is no separator
      break;
    }
  }
  found.end = std::min(pos, text.size());
  return found;
}

// After the condition of "if": where its command begins.
std::size_t AfterCondition(std::string_view text, std::size_t pos) {
  auto next = [&](std::size_t from) { return CmdWord(text, from, 0); };
  std::optional<Word> word = next(pos);
  if (word && Lower(word->text) == "/i") word = next(word->end);
  if (word && Lower(word->text) == "not") word = next(word->end);
  if (!word) return text.size();
  const std::string key = Lower(word->text);
  if (key == "exist" || key == "defined" || key == "errorlevel" || key == "cmdextversion") {
    const std::optional<Word> operand = next(word->end);
    return operand ? operand->end : text.size();
  }
  // A comparison: "a==b", "a == b", "a==" "b", "a EQU b".
  if (word->text.find("==") != std::string::npos && !word->text.ends_with("==")) return word->end;
  std::optional<Word> second = next(word->end);
  if (!second) return text.size();
  if (word->text.ends_with("==")) return second->end;
  if (second->text.starts_with("==") && second->text.size() > 2) return second->end;
  const std::optional<Word> third = next(second->end);
  return third ? third->end : text.size();
}

// Where a group that opens at `pos` closes, just past its ")".
std::size_t GroupEnd(std::string_view text, std::size_t pos) {
  int depth = 0;
  bool quoted = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '^') {
      ++pos;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return pos + 1;
    }
  }
  return text.size();
}

// Where a loop's command starting at `at` ends: a group, or a statement, or an "if" with its
// own command and any "else" part, groups and all, walked without recursion.
std::size_t LoopCommandEnd(std::string_view text, std::size_t at, int depth) {
  for (;;) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    std::size_t end = 0;
    if (at < text.size() && text[at] == '(') {
      end = GroupEnd(text, at);
    } else {
      const std::optional<Word> word = CmdWord(text, at, 0);
      if (word && ProgramName(word->text) == "if") {
        at = AfterCondition(text, word->end);
        continue;
      }
      end = FindStatementEnd(text, at, depth).end;
    }
    std::size_t next = end;
    const std::optional<Word> word = CmdWord(text, next, 0);
    if (!word || Lower(word->text) != "else") return end;
    at = word->end;
  }
}

}  // namespace dw::scan::command_line
