/*
 * Shows the program's questions and messages as modal boxes and turns the outcome of a question
 * into a platform answer. Both kinds of question go through AskIn, which records the open box so
 * that CloseQuestion can end it from code running in the box's event loop.
 */
#include "app/qt/qt_dialogs.h"

#include <QMessageBox>

#include "app/qt/question_box.h"

namespace dw::app::qt {

namespace {
constexpr const char* kFailureTitle = "Application Error";

void PlainText(QMessageBox& box, const std::string& text) {
  box.setTextFormat(Qt::PlainText);
  box.setText(ShownText(text));
}

platform::Answer AnswerOf(bool yes) {
  return yes ? platform::Answer::kYes : platform::Answer::kNo;
}
}  // namespace

QString ShownText(const std::string& text) {
  // Texts break lines the Windows way, and the failure report with a bare CR as well; a Qt
  // label breaks only at LF.
  QString shown = QString::fromStdString(text);
  // Pairs go first: with the bare CR replaced before them, "a\r\nb" would become "a\n\nb" and show
  // an empty line.
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QString QtDialogs::TitleOr(const std::string& title) const {
  // The shared title is read at each call, so a later change applies to the next box.
  return QString::fromStdString(title.empty() ? title_.text : title);
}

platform::Answer QtDialogs::Ask(const std::string& title, const std::string& text,
                                const std::string& details) {
  QuestionBox box(parent_, TitleOr(title), ShownText(text), ShownText(details),
                  QDialogButtonBox::Yes);
  return AskIn(box);
}

// Questions can nest, so the outer box is put back once the inner one is answered. The guarded
// pointer becomes null if that outer box is destroyed meanwhile.
platform::Answer QtDialogs::AskIn(QuestionBox& box) {
  QPointer<QuestionBox> outer = open_;  // a question asked while another waits
  open_ = &box;
  const bool yes = box.AskYes();
  open_ = outer;
  return AnswerOf(yes);
}

void QtDialogs::CloseQuestion() {
  // Rejects the innermost open question, whose AskYes then returns false and gives kNo; with none
  // open it does nothing.
  if (open_ != nullptr) open_->reject();
}

platform::Answer QtDialogs::AskNoByDefault(const std::string& title, const std::string& text) {
  QuestionBox box(parent_, TitleOr(title), ShownText(text), QString(), QDialogButtonBox::No);
  return AskIn(box);
}

void QtDialogs::ShowMessage(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, TitleOr(title), QString(), QMessageBox::Ok, parent_);
  PlainText(box, text);
  box.exec();
}

void QtDialogs::ShowFailureReport(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, kFailureTitle, QString(), QMessageBox::Ok, parent_);
  PlainText(box, text);
  box.exec();
}

}  // namespace dw::app::qt
