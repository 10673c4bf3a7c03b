#include "app/cli/terminal_controls.h"

#include <ostream>

#include "app/cli/terminal_text.h"

namespace dw::app::cli {

void TerminalCaption::SetCaption(const std::string& text) {
  text_ = text;
  out_ << TerminalSafe(text) << "\n" << std::flush;
}

void TerminalHistoryList::AddItem(const std::string& text) {
  ++count_;
  out_ << TerminalSafe(text) << "\n" << std::flush;
}

}  // namespace dw::app::cli
