#include "app/cli/terminal_work.h"

#include <algorithm>
#include <exception>

#include "app/cli/terminal_text.h"
#include "scan/texts/progress_text.h"

namespace dw::app::cli {

namespace {

using Clock = std::chrono::steady_clock;

class LineProgress : public platform::SharedProgress {
 public:
  LineProgress(const std::string& what, const std::string& name, TerminalOutput& err,
               std::chrono::milliseconds showAfter, std::chrono::milliseconds redrawEvery)
      : SharedProgress(what),
        name_(TerminalSafe(name)),
        err_(err),
        start_(Clock::now()),
        showAfter_(showAfter),
        redrawEvery_(redrawEvery) {}

  // A new step always tells its total next, and is drawn then.
  void SetTotal(std::uint64_t total, Unit unit) override {
    SharedProgress::SetTotal(total, unit);
    Draw(true);
  }
  void Add(std::uint64_t done) override {
    SharedProgress::Add(done);
    Draw(false);
  }

  // Wipes the line, so that what comes next starts on a clean one.
  void Wipe() {
    if (width_ == 0) return;
    err_ << "\r" << std::string(width_, ' ') << "\r";
    err_.Flush();
    width_ = 0;
  }

 private:
  void Draw(bool now) {
    const Clock::time_point at = Clock::now();
    if (at - start_ < showAfter_) return;
    if (!now && width_ != 0 && at - drawn_ < redrawEvery_) return;
    drawn_ = at;
    const std::string line =
        What() + " " + name_ + ": " + scan::ProgressCountText(Done(), Total(), CountUnit());
    // Spaces rather than an erase sequence: every console understands them.
    const std::size_t pad = width_ > line.size() ? width_ - line.size() : 0;
    err_ << "\r" << line << std::string(pad, ' ');
    err_.Flush();
    width_ = std::max(width_, line.size());  // what the terminal shows, padding included
  }

  std::string name_;
  TerminalOutput& err_;
  Clock::time_point start_;
  Clock::time_point drawn_;
  std::chrono::milliseconds showAfter_;
  std::chrono::milliseconds redrawEvery_;
  std::size_t width_ = 0;  // of the line as the terminal shows it
};

}  // namespace

void TerminalWork::Run(const std::string& what, const std::string& name,
                       const std::function<void(platform::WorkProgress&)>& work) {
  LineProgress progress(what, name, err_, showAfter_, redrawEvery_);
  try {
    work(progress);
  } catch (...) {
    progress.Wipe();
    throw;
  }
  progress.Wipe();
}

}  // namespace dw::app::cli
