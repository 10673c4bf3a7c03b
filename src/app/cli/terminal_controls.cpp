#include "app/cli/terminal_controls.h"

#include <ostream>

namespace dw::app::cli {

void TerminalCaption::SetCaption(const std::string& text) {
  text_ = text;
  out_ << text << "\n" << std::flush;
}

void TerminalHistoryList::AddItem(const std::string& text) {
  ++count_;
  out_ << text << "\n" << std::flush;
}

}  // namespace dw::app::cli
