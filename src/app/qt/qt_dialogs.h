#pragma once

#include <QPointer>
#include <QWidget>

#include "app/qt/main_window_control.h"
#include "app/qt/question_box.h"
#include "platform/dialogs.h"

namespace dw::app::qt {

// A text as a Qt box shows it: plain, with CR LF and a bare CR as line breaks.
QString ShownText(const std::string& text);

// The modal boxes: questions as QuestionBox, messages as QMessageBox. Texts are shown as plain
// text, exactly as given.
class QtDialogs : public platform::Dialogs {
 public:
  // `parent` centres the boxes over the main window; `title` names boxes without a title.
  QtDialogs(QWidget* parent, const ApplicationTitle& title) : parent_(parent), title_(title) {}

  platform::Answer Ask(const std::string& title, const std::string& text,
                       const std::string& details) override;
  platform::Answer AskNoByDefault(const std::string& title, const std::string& text) override;
  void ShowMessage(const std::string& title, const std::string& text) override;
  void ShowFailureReport(const std::string& text) override;
  void CloseQuestion() override;

 private:
  platform::Answer AskIn(QuestionBox& box);

  QString TitleOr(const std::string& title) const;

  QWidget* parent_;
  const ApplicationTitle& title_;
  QPointer<QuestionBox> open_;  // the question waiting for its answer, if any
};

}  // namespace dw::app::qt
