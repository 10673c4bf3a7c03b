#pragma once

#include <string>

namespace dw::platform {

enum class Answer { kYes, kNo };

// Modal message boxes.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Yes/No question, Yes the default button, no icon. `details` is optional evidence a front end
  // may offer behind a "Show Details..." part of the box; it never changes the question's text.
  virtual Answer Ask(const std::string& title, const std::string& text,
                     const std::string& details) = 0;
  // Yes/No question with No the default button, for what cannot be undone. No details.
  virtual Answer AskNoByDefault(const std::string& title, const std::string& text) = 0;
  // As AskNoByDefault, for a Yes that loses the owner's data for good (a removal with no copy):
  // only a person answers it, never an answer given ahead for every question.
  virtual Answer AskForGood(const std::string& title, const std::string& text) {
    return AskNoByDefault(title, text);
  }
  // Message with an OK button and no icon. An empty title means the application title.
  virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
  // The failure report: OK button, exclamation icon, title "Application Error".
  virtual void ShowFailureReport(const std::string& text) = 0;
  // Closes the question open now, if any, as answered No: the drive it is about went away, so
  // no answer could act any more. Called from an event handled while the question waits.
  virtual void CloseQuestion() {}
};

}  // namespace dw::platform
