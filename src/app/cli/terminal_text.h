#pragma once

#include <string>
#include <string_view>

namespace dw::app::cli {

// The text as one terminal line that shows every byte and steers nothing. Printable ASCII and
// valid UTF-8 stay as they are; control characters become C-style escapes (\a \b \t \n \v \f
// \r \e, others \xHH), DEL and C1 controls \x7f and \u0080..\u009f, characters that reorder or
// break lines (bidirectional controls, line and paragraph separators) \uXXXX, and each byte that
// is not part of valid UTF-8 \xHH. A name from a drive can then neither clear the line nor
// forge a second question.
std::string TerminalSafe(std::string_view text);

// The text as terminal lines: CR LF, a lone CR and a lone LF end a line (the line breaks of a
// message box), every line is made TerminalSafe, and lines are joined with "\n".
std::string TerminalLines(std::string_view text);

// Evidence whose lines end in "\n" as terminal lines, each after `indent` and made
// TerminalSafe (a CR is part of a name and shown escaped); "(no details)" when there is none.
std::string IndentedDetails(std::string_view details, std::string_view indent);

}  // namespace dw::app::cli
