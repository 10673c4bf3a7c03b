#include "app/qt/qt_dialogs.h"

#include <QMessageBox>

namespace dw::app::qt {

namespace {
constexpr const char* kFailureTitle = "Application Error";

void PlainText(QMessageBox& box, const std::string& text) {
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
}
}  // namespace

QString QtDialogs::TitleOr(const std::string& title) const {
  return QString::fromStdString(title.empty() ? title_.text : title);
}

platform::Answer QtDialogs::Ask(const std::string& title, const std::string& text,
                                const std::string& details) {
  QMessageBox box(QMessageBox::NoIcon, TitleOr(title), QString(), QMessageBox::NoButton, parent_);
  PlainText(box, text);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::No);
  if (!details.empty()) box.setDetailedText(QString::fromStdString(details));
  return box.exec() == QMessageBox::Yes ? platform::Answer::kYes : platform::Answer::kNo;
}

platform::Answer QtDialogs::AskNoByDefault(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, TitleOr(title), QString(), QMessageBox::NoButton, parent_);
  PlainText(box, text);
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes ? platform::Answer::kYes : platform::Answer::kNo;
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
