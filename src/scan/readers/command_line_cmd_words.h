#pragma once

// cmd's words and where its statements, groups and "if" conditions end: how cmd cuts a line,
// before anything is read of what it runs.

#include <cstddef>
#include <optional>
#include <string_view>

#include "scan/readers/command_line_reader.h"

namespace dw::scan::command_line {

// The characters special to cmd.
inline constexpr std::string_view kSpecial = "&|<>^()\r\n";

struct StatementEnd {
  std::size_t end = 0;
  bool clean = true;  // no caret and no redirection outside quotes
  bool plain = true;  // no special character at all
};

// A word as cmd reads it: quotes group and vanish, "^" outside quotes takes the next character.
// `depth` > 0 makes an unquoted ")" end the word, as it closes a group.
std::optional<Word> CmdWord(std::string_view text, std::size_t pos, int depth);

// Where the statement from `pos` ends: at & | or a line end outside quotes, or at the ")" that
// closes an open group.
StatementEnd FindStatementEnd(std::string_view text, std::size_t pos, int depth);

// After the condition of "if": where its command begins.
std::size_t AfterCondition(std::string_view text, std::size_t pos);

// Where a group that opens at `pos` closes, just past its ")".
std::size_t GroupEnd(std::string_view text, std::size_t pos);

// Where a loop's command starting at `at` ends: a group, or a statement, or an "if" with its
// own command and any "else" part, groups and all.
std::size_t LoopCommandEnd(std::string_view text, std::size_t at, int depth);

}  // namespace dw::scan::command_line
