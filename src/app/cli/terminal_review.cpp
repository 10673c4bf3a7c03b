#include "app/cli/terminal_review.h"

#include "app/cli/terminal_text.h"
#include "scan/texts/review_texts.h"

namespace dw::app::cli {

namespace {
// A number's width in the list, so that names line up: "  9." and " 10.".
std::size_t Digits(std::size_t n) {
  // Starts at one so that 0 still has a digit; 9 gives 1, 10 gives 2 and 100 gives 3.
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}
}  // namespace

void TerminalReview::PrintList(const platform::ReviewRequest& request, bool details) {
  std::size_t rows = 0;
  for (const platform::ReviewGroup& group : request.groups) rows += group.rows.size();
  const std::size_t width = Digits(rows);
  std::size_t number = 0;
  for (const platform::ReviewGroup& group : request.groups) {
    out_ << TerminalSafe(group.heading) << "\n";
    for (const platform::ReviewRow& row : group.rows) {
      const std::string shown = std::to_string(++number);
      out_ << std::string(2 + width - shown.size(), ' ') << shown << ". " << TerminalSafe(row.name);
      if (!row.size.empty()) out_ << "  (" << TerminalSafe(row.size) << ")";
      if (!row.newName.empty()) out_ << "  -> " << TerminalSafe(row.newName);
      if (!row.ticked) out_ << "  [left as it is]";
      out_ << "\n";
      if (details) out_ << IndentedDetails(row.details, std::string(4 + width, ' '));
    }
  }
}

platform::ReviewAnswer TerminalReview::Show(const platform::ReviewRequest& request) {
  dialogs_.CountQuestion();
  // The title introduces the list; a title that ends with a drive root's colon gets no second.
  if (!request.title.empty()) {
    out_ << TerminalSafe(request.title) << (request.title.back() == ':' ? "\n" : ":\n");
  }
  // The intro speaks of tick boxes and buttons, which the terminal has not: the title and the
  // question say what there is to know.
  PrintList(request, showDetails_);
  out_ << TerminalSafe(scan::ReviewOutcomeText(request, platform::DefaultTicks(request))) << "\n";
  const platform::ReviewAnswer clean{platform::ReviewChoice::kClean,
                                     platform::DefaultTicks(request)};
  const platform::ReviewAnswer leave{platform::ReviewChoice::kLeaveAll, {}};
  switch (dialogs_.Mode()) {
    case AnswerMode::kAssumeYes:
      out_ << kReviewPrompt << "y\n" << flush;
      return clean;
    case AnswerMode::kAssumeNo:
      out_ << kReviewPrompt << "n\n" << flush;
      return leave;
    case AnswerMode::kAsk:
      break;
  }
  for (;;) {
    const std::optional<std::string> reply = dialogs_.ReadReply(kReviewPrompt);
    if (!reply) return leave;
    const std::string& answer = *reply;
    if (answer.empty() || answer == "y" || answer == "yes") return clean;
    if (answer == "n" || answer == "no") return leave;
    if (answer == "e" || answer == "each") return {platform::ReviewChoice::kOneByOne, {}};
    if (answer == "?") {
      PrintList(request, true);
    } else {
      out_ << kReviewHint << "\n";
    }
  }
}

}  // namespace dw::app::cli
