/*
 * Keeps captions and history lines unescaped for later reading, and prints an escaped copy at
 * once.
 */
#include "app/cli/terminal_controls.h"

#include "app/cli/terminal_text.h"

namespace dw::app::cli {

void TerminalCaption::SetCaption(const std::string& text) {
  text_ = text;
  out_ << TerminalSafe(text) << "\n" << flush;
}

void TerminalHistoryList::AddItem(const std::string& text) {
  ++count_;
  // Survives ClearItems, which resets only the count.
  last_ = text;
  out_ << TerminalSafe(text) << "\n" << flush;
}

}  // namespace dw::app::cli
