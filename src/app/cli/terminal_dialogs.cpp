/*
 * Puts the scan's questions and messages on a terminal and turns typed replies into answers. The
 * three kinds of question differ in what an empty reply means and in whether an assumed answer may
 * stand in for a person. They meet in Answered, which settles assumed modes at once and otherwise
 * lets ReadAnswer loop over ReadReply until a reply makes sense. Once the input has ended, that
 * state is kept and later reads give nothing.
 */
#include "app/cli/terminal_dialogs.h"

#include "app/cli/terminal_text.h"

namespace dw::app::cli {

namespace {

// Changes ASCII letters only, so the bytes of other UTF-8 characters pass through untouched.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// ReadLine leaves a '\r' before the '\n' in place, so a piped "y\r" must be trimmed to "y" to
// count as an answer.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

TerminalDialogs::TerminalDialogs(TerminalInput& in, TerminalOutput& out, TerminalOutput& err,
                                 AnswerMode mode, bool echoAnswers, bool showDetails)
    : in_(in),
      out_(out),
      err_(err),
      mode_(mode),
      echoAnswers_(echoAnswers),
      showDetails_(showDetails) {}

platform::Answer TerminalDialogs::Ask(const std::string& title, const std::string& text,
                                      const std::string& details) {
  // Names from the drive are inside the question: shown escaped, never as terminal commands.
  if (showDetails_) out_ << IndentedDetails(details, "    ");
  return Answered(TerminalSafe(title + ": " + text) + " [Y/n] ", details, platform::Answer::kYes);
}

platform::Answer TerminalDialogs::AskNoByDefault(const std::string& title,
                                                 const std::string& text) {
  return Answered(TerminalSafe(title + ": " + text) + " [y/N] ", {}, platform::Answer::kNo);
}

platform::Answer TerminalDialogs::AskForGood(const std::string& title, const std::string& text) {
  const std::string prompt = TerminalSafe(title + ": " + text) + " [y/N] ";
  if (mode_ == AnswerMode::kAsk) return Answered(prompt, {}, platform::Answer::kNo);
  // Counted here because this path bypasses Answered, which counts the question in the other mode.
  ++questions_;
  out_ << prompt << "n (" << kForGoodNotAssumed << ")\n" << flush;
  return platform::Answer::kNo;
}

platform::Answer TerminalDialogs::Answered(const std::string& prompt, const std::string& details,
                                           platform::Answer empty) {
  ++questions_;
  switch (mode_) {
    case AnswerMode::kAssumeYes:
      out_ << prompt << "y\n" << flush;
      return platform::Answer::kYes;
    case AnswerMode::kAssumeNo:
      out_ << prompt << "n\n" << flush;
      return platform::Answer::kNo;
    case AnswerMode::kAsk:
      break;
  }
  return ReadAnswer(prompt, details, empty);
}

platform::Answer TerminalDialogs::ReadAnswer(const std::string& prompt, const std::string& details,
                                             platform::Answer empty) {
  for (;;) {
    const std::optional<std::string> reply = ReadReply(prompt);
    // The end of the input is No even where an empty reply would mean Yes: silence must not
    // approve a removal.
    if (!reply) return platform::Answer::kNo;
    const std::string& answer = *reply;
    // "?" falls through the tests below and asks again without the hint. Questions that pass no
    // details show "(no details)".
    if (answer == "?") out_ << IndentedDetails(details, "    ");
    if (answer.empty()) return empty;
    if (answer == "y" || answer == "yes") return platform::Answer::kYes;
    if (answer == "n" || answer == "no") return platform::Answer::kNo;
    if (answer != "?") out_ << kAnswerHint << "\n";
  }
}

std::optional<std::string> TerminalDialogs::ReadReply(const std::string& prompt) {
  out_ << prompt << flush;
  std::string line;
  // The flag is tested first, so an input that has ended is not read again.
  if (inputEnded_ || !in_.ReadLine(line)) {
    inputEnded_ = true;
    out_ << "n\n" << flush;  // keeps the output readable when nobody typed
    return std::nullopt;
  }
  if (echoAnswers_) out_ << TerminalSafe(line) << "\n" << flush;
  return Lower(Trimmed(line));
}

void TerminalDialogs::ShowMessage(const std::string& title, const std::string& text) {
  // The title is kept to one line with its breaks escaped, while the text keeps its own line
  // breaks.
  out_ << (title.empty() ? std::string() : TerminalSafe(title) + ": ") << TerminalLines(text)
       << "\n"
       << flush;
}

void TerminalDialogs::ShowFailureReport(const std::string& text) {
  err_ << "Application Error: " << TerminalLines(text) << "\n" << flush;
}

}  // namespace dw::app::cli
