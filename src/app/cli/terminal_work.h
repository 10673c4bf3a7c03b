#pragma once

#include <chrono>

#include "app/cli/terminal_text_io.h"
#include "platform/long_work.h"

namespace dw::app::cli {

// Runs file work where the terminal scanner waits for it, with one line on `err` (a terminal)
// that tells how far it is, rewritten in place at most ten times a second and wiped at the end.
// Nothing is shown for work that ends within `showAfter`. There is no Cancel: Ctrl+C ends the
// program, and the store never lists a copy that was not complete.
class TerminalWork : public platform::LongWork {
 public:
  explicit TerminalWork(TerminalOutput& err,
                        std::chrono::milliseconds showAfter = std::chrono::milliseconds(500),
                        std::chrono::milliseconds redrawEvery = std::chrono::milliseconds(100))
      : err_(err), showAfter_(showAfter), redrawEvery_(redrawEvery) {}

  void Run(const std::string& what, const std::string& name,
           const std::function<void(platform::WorkProgress&)>& work) override;

 private:
  TerminalOutput& err_;
  std::chrono::milliseconds showAfter_;
  std::chrono::milliseconds redrawEvery_;
};

}  // namespace dw::app::cli
