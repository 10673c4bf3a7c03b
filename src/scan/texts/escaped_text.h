#pragma once

#include <string>
#include <string_view>

namespace dw::scan {

// Text from a drive (names, shortcut arguments) as one line that shows every byte and can
// neither break the line nor reorder what follows, the same in a terminal and in a window.
// Printable ASCII and valid UTF-8 stay; control characters become C-style escapes (\a \b \t
// \n \v \f \r \e, others and DEL \xNN), bytes that are not valid UTF-8 \xNN, C1 controls and
// the characters that reorder or break lines (bidirectional controls, line and paragraph
// separators) \uNNNN.
std::string EscapedText(std::string_view text);

}  // namespace dw::scan
