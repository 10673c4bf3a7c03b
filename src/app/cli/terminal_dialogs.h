#pragma once

#include <optional>
#include <string>

#include "app/cli/cli_arguments.h"
#include "app/cli/terminal_text.h"
#include "app/cli/terminal_text_io.h"
#include "platform/dialogs.h"

namespace dw::app::cli {

// Printed before a question is asked again after an answer that means nothing.
inline constexpr const char* kAnswerHint = "Answer y, n or ?";
// Said where --assume-yes or --assume-no meets a removal with no copy.
inline constexpr const char* kForGoodNotAssumed =
    "only a person at the terminal removes it for good; it stays on the drive";

// Questions on a terminal: "TITLE: QUESTION [Y/n] ", read from `in`. An empty answer is Yes
// (the default button), y/yes Yes, n/no No, anything else asks again after kAnswerHint; the end
// of the input answers No to this and every later question; "?" shows the question's details and
// asks again.
// Every text is shown terminal-safe. Failure reports go to `err`, messages to `out`.
class TerminalDialogs : public platform::Dialogs {
 public:
  // `echoAnswers`: print each answer read, for input that does not come from a terminal.
  // `showDetails`: print each question's details, indented, before its prompt.
  TerminalDialogs(TerminalInput& in, TerminalOutput& out, TerminalOutput& err, AnswerMode mode,
                  bool echoAnswers = false, bool showDetails = false);

  platform::Answer Ask(const std::string& title, const std::string& text,
                       const std::string& details) override;
  // As Ask, but "[y/N]": an empty answer is No.
  platform::Answer AskNoByDefault(const std::string& title, const std::string& text) override;
  // As AskNoByDefault, but read from the terminal only: --assume-yes (and --assume-no) answer it
  // No, and the entry stays where it is.
  platform::Answer AskForGood(const std::string& title, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ShowFailureReport(const std::string& text) override;

  // Questions and reviews put to the user so far.
  int QuestionsAsked() const { return questions_; }

  // For the review, which asks on the same terminal: how answers are given, and one more
  // question counted.
  AnswerMode Mode() const { return mode_; }
  void CountQuestion() { ++questions_; }
  // Prints `prompt` and reads one reply, trimmed and in lower case. Nothing once the input has
  // ended, for this and every later question; "n" is printed in its place then.
  std::optional<std::string> ReadReply(const std::string& prompt);

 private:
  platform::Answer Answered(const std::string& prompt, const std::string& details,
                            platform::Answer empty);
  platform::Answer ReadAnswer(const std::string& prompt, const std::string& details,
                              platform::Answer empty);

  TerminalInput& in_;
  TerminalOutput& out_;
  TerminalOutput& err_;
  AnswerMode mode_;
  bool echoAnswers_;
  bool showDetails_;
  bool inputEnded_ = false;
  int questions_ = 0;
};

}  // namespace dw::app::cli
