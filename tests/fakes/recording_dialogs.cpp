/*
 * Records each box, runs the `onShow` hook as if the box were open, and answers questions from a
 * script. `asking_` must be raised before Record, so that a CloseQuestion made from the hook marks
 * the question as closed; Answered then turns that mark into No.
 */
#include "fakes/recording_dialogs.h"

namespace dw::fakes {

std::vector<RecordingDialogs::Box> RecordingDialogs::Of(Box::Kind kind) const {
  std::vector<Box> out;
  for (const Box& box : boxes) {
    if (box.kind == kind) out.push_back(box);
  }
  return out;
}

void RecordingDialogs::Record(Box box) {
  // Stored before the hook runs, so the hook finds it in `boxes`. The hook gets the local copy,
  // which stays valid if a nested box makes the vector grow.
  boxes.push_back(box);
  if (onShow) onShow(box);
}

platform::Answer RecordingDialogs::Ask(const std::string& title, const std::string& text,
                                       const std::string& details) {
  asking_ = true;
  Record({Box::Kind::kQuestion, title, text, details});
  return Answered();
}

platform::Answer RecordingDialogs::Answered() {
  // An answer is used up even when the question was closed, which keeps the script in step: with
  // Yes, Yes queued and the first question closed, the first gives No and the second Yes.
  const platform::Answer answer = NextAnswer();
  asking_ = false;
  if (closedWhileAsked_) {
    closedWhileAsked_ = false;
    return platform::Answer::kNo;  // closed before the user answered
  }
  return answer;
}

void RecordingDialogs::CloseQuestion() {
  ++closedQuestions;
  // A request made outside a question is only counted, so it does not close the next one.
  if (asking_) closedWhileAsked_ = true;
}

platform::Answer RecordingDialogs::AskNoByDefault(const std::string& title,
                                                  const std::string& text) {
  asking_ = true;
  Record({Box::Kind::kQuestion, title, text, {}, true});
  return Answered();
}

platform::Answer RecordingDialogs::NextAnswer() {
  if (answers.empty()) return whenScriptEnds;
  const platform::Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingDialogs::ShowMessage(const std::string& title, const std::string& text) {
  Record({Box::Kind::kMessage, title, text, {}, false});
}

void RecordingDialogs::ShowFailureReport(const std::string& text) {
  Record({Box::Kind::kFailureReport, "Application Error", text, {}, false});
}

}  // namespace dw::fakes
