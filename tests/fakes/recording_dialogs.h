#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace dw::fakes {

// Answers questions from a script and keeps every box it was asked to show.
class RecordingDialogs : public platform::Dialogs {
 public:
  struct Box {
    enum class Kind { kQuestion, kMessage, kFailureReport } kind;
    std::string title;
    std::string text;
    std::string details;
    bool noByDefault = false;  // a question whose default button is No
  };

  std::deque<platform::Answer> answers;  // taken in order
  platform::Answer whenScriptEnds = platform::Answer::kNo;
  std::function<void(const Box&)> onShow;  // runs while the box is "open"
  std::vector<Box> boxes;

  void AnswerAll(platform::Answer answer, int count) {
    for (int i = 0; i < count; ++i) answers.push_back(answer);
  }
  std::vector<Box> Of(Box::Kind kind) const;
  std::vector<Box> Questions() const { return Of(Box::Kind::kQuestion); }
  std::vector<Box> Reports() const { return Of(Box::Kind::kFailureReport); }
  std::vector<Box> Messages() const { return Of(Box::Kind::kMessage); }

  platform::Answer Ask(const std::string& title, const std::string& text,
                       const std::string& details) override;
  platform::Answer AskNoByDefault(const std::string& title, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ShowFailureReport(const std::string& text) override;
  // Counts the requests; one made while a question is "open" closes it as No.
  void CloseQuestion() override;
  int closedQuestions = 0;

 private:
  platform::Answer Answered();
  bool asking_ = false;
  bool closedWhileAsked_ = false;
  void Record(Box box);
  platform::Answer NextAnswer();
};

}  // namespace dw::fakes
