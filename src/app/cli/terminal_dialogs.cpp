#include "app/cli/terminal_dialogs.h"

#include <istream>
#include <ostream>

namespace dw::app::cli {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string TerminalLines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

TerminalDialogs::TerminalDialogs(std::istream& in, std::ostream& out, std::ostream& err,
                                 AnswerMode mode, bool echoAnswers)
    : in_(in), out_(out), err_(err), mode_(mode), echoAnswers_(echoAnswers) {}

platform::Answer TerminalDialogs::Ask(const std::string& title, const std::string& text,
                                      const std::string& /*details*/) {
  ++questions_;
  const std::string prompt = title + ": " + text + " [Y/n] ";
  switch (mode_) {
    case AnswerMode::kAssumeYes:
      out_ << prompt << "y\n" << std::flush;
      return platform::Answer::kYes;
    case AnswerMode::kAssumeNo:
      out_ << prompt << "n\n" << std::flush;
      return platform::Answer::kNo;
    case AnswerMode::kAsk:
      break;
  }
  return ReadAnswer(prompt);
}

platform::Answer TerminalDialogs::ReadAnswer(const std::string& prompt) {
  for (;;) {
    out_ << prompt << std::flush;
    std::string line;
    if (inputEnded_ || !std::getline(in_, line)) {
      inputEnded_ = true;
      out_ << "n\n" << std::flush;  // keeps the output readable when nobody typed
      return platform::Answer::kNo;
    }
    if (echoAnswers_) out_ << line << "\n" << std::flush;
    const std::string answer = Lower(Trimmed(line));
    if (answer.empty() || answer == "y" || answer == "yes") return platform::Answer::kYes;
    if (answer == "n" || answer == "no") return platform::Answer::kNo;
  }
}

void TerminalDialogs::ShowMessage(const std::string& title, const std::string& text) {
  out_ << (title.empty() ? std::string() : title + ": ") << TerminalLines(text) << "\n"
       << std::flush;
}

void TerminalDialogs::ShowFailureReport(const std::string& text) {
  err_ << "Application Error: " << TerminalLines(text) << "\n" << std::flush;
}

}  // namespace dw::app::cli
