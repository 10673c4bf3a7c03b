#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace dw::app::qt {

class WrappedText;

// A Yes/No question. Its details, once asked for, show whole: the box grows with them up to
// the screen's height, and it can be resized. Enter answers the default button also after the
// details were opened; Escape and the close box answer No.
class QuestionBox : public QDialog {
 public:
  QuestionBox(QWidget* parent, const QString& title, const QString& text, const QString& details,
              QDialogButtonBox::StandardButton defaultButton);

  // Shows the box until it is answered; Yes only when Yes was chosen.
  bool AskYes();

  QString Text() const;
  QString Details() const;
  QPushButton* Button(QDialogButtonBox::StandardButton which) const;
  QPushButton* DefaultButton() const { return default_; }
  // The button that opens and closes the details; none when there are none.
  QPushButton* DetailsButton() const { return detailsButton_; }
  QPlainTextEdit* DetailsView() const { return details_; }

 private:
  void ToggleDetails();
  // The least height that shows all of the question (and the details, when open) at `width`.
  int HeightFor(int width) const;
  // `withoutDetails`: the box's least height with the details hidden.
  void GrowToShowDetails(int withoutDetails);

  WrappedText* text_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QPushButton* detailsButton_ = nullptr;
  QPushButton* default_ = nullptr;
};

}  // namespace dw::app::qt
