#pragma once

#include <string>

#include "app/cli/terminal_dialogs.h"
#include "app/cli/terminal_text_io.h"
#include "platform/worm_review.h"

namespace dw::app::cli {

inline constexpr const char* kReviewPrompt = "Clean all of this? [Y/n/e] ";
inline constexpr const char* kReviewHint = "Answer y, n, e or ?";

// The review on a terminal: after its title, the groups as one numbered list ("  3. Thesis.docx.lnk
// (3.1 MB)"; a row that starts unticked ends in "[left as it is]"), the line saying what cleaning
// does, then one question, kReviewPrompt. An empty answer or y cleans what the list does not leave,
// n leaves it all, e asks about each entry on its own, ? prints
// every entry's evidence and asks again; the end of the input leaves all. --assume-yes and
// --assume-no answer it as they answer the questions. Every text is shown terminal-safe.
class TerminalReview : public platform::WormReview {
 public:
  // Asks through `dialogs`, which keeps the answer mode, the end of the input and the count of
  // questions. `showDetails`: each entry's evidence, indented, under it in the list.
  TerminalReview(TerminalDialogs& dialogs, TerminalOutput& out, bool showDetails)
      : dialogs_(dialogs), out_(out), showDetails_(showDetails) {}

  platform::ReviewAnswer Show(const platform::ReviewRequest& request) override;

 private:
  void PrintList(const platform::ReviewRequest& request, bool details);

  TerminalDialogs& dialogs_;
  TerminalOutput& out_;
  bool showDetails_;
};

}  // namespace dw::app::cli
